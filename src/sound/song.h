// song.h -- the XM song as the loader builds it and the player reads it:
// patterns, instruments, samples and the song's playback fields. Private to
// src/sound/ and its tests.
#pragma once

#include <cstdint>

constexpr int kMaxChannels = 32;
constexpr int kMaxSamplesPerInstrument = 16;

struct NoteCell {
    uint8_t note;        // 0 none, 1..96 C-0..B-7, 0xFF key-off
    uint8_t instrument;  // 0 none, 1..128
    uint8_t volume;      // volume column
    uint8_t effect;      // 0..35, XM numbering
    uint8_t parameter;
};

struct XmPattern {
    uint32_t rows;
    NoteCell* cells;  // rows x channelCount, row-major
};

struct EnvelopePoint {
    uint16_t tick;
    uint16_t value;
};

struct XmSample {
    int16_t* data;          // length frames + 8 frames of zero padding
    uint32_t length;        // frames
    uint32_t loopStart;     // frames
    uint32_t loopLength;    // frames; = length for an unlooped sample
    uint8_t volume;         // 0..64
    int8_t finetune;
    uint32_t panning;       // 0..255
    uint8_t bits;           // 16 after loading
    uint8_t loopType;       // 1 none, 2 forward, 4 ping-pong
    int8_t relativeNote;
};

struct XmInstrument {
    uint32_t sampleCount;
    XmSample* samples[kMaxSamplesPerInstrument];
    uint8_t keymap[96];
    EnvelopePoint volumeEnvelope[12];
    EnvelopePoint panningEnvelope[12];
    uint8_t volumePointCount, panningPointCount;
    uint8_t volumeSustain, volumeLoopStart, volumeLoopEnd;
    uint8_t panningSustain, panningLoopStart, panningLoopEnd;
    uint8_t volumeType, panningType;  // bit 0 on, bit 1 sustain, bit 2 loop
    uint8_t vibratoType, vibratoSweep, vibratoDepth, vibratoRate;
    uint16_t fadeout;  // twice the file's value
};

struct XmSong;
typedef void (*TickHandler)(XmSong* song);
typedef bool (*StopHandler)(XmSong* song);

struct XmSong {
    XmPattern* patterns;
    XmInstrument* instruments;
    int32_t samplesLeftInTick;
    int32_t samplesPerTick;
    int16_t songLength;
    int16_t restartPosition;
    int16_t channelCount;
    int32_t usedPatterns;
    int32_t patternSlots;
    int16_t instrumentCount;
    uint16_t flags;  // bit 0: linear frequency table
    int16_t defaultSpeed;
    int16_t defaultBpm;
    uint8_t orderTable[256];
    uint8_t initialGlobalVolume;
    int32_t globalVolume;
    uint8_t globalVolumeSlideMemory;
    int32_t tick;
    int32_t speed;
    int32_t bpm;
    int32_t row;
    int32_t order;
    int32_t patternDelayTicks;
    int32_t nextRow;    // -1 when none is pending
    int32_t nextOrder;  // -1 when none is pending
    uint32_t timeMs;
    // What the output runs once per tick: PlayerTick, or a tool's watcher
    // that calls it.
    TickHandler tickHandler;
    // What FreeSong runs before it frees the song: the output's StopSong
    // while the output plays this song, null otherwise. The player library
    // frees songs without linking the output.
    StopHandler stopHandler;
};

// Stand-ins for missing data; never written, never freed.
extern XmSample gEmptySample;
extern XmInstrument gEmptyInstrument;

// Parses an XM read through the song file interface; null on failure.
XmSong* LoadSong(const void* source);
// Frees a song and everything it owns (not the shared empty records);
// FreeSong (song_step.h) stops the output first when it plays the song.
void DestroySong(XmSong* song);
