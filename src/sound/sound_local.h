// sound_local.h -- the XM player's data model and module-level operations.
// Only src/sound/, its tools and its tests include this header; the rest of
// the program goes through sound_system.h.
//
// Glossary
//   frame          one stereo sample pair at the output rate (44 000 Hz here)
//   block          20 ms of output: 880 frames at 44 000 Hz, the unit the
//                  output thread refills and records positions for
//   ring           the looping device buffer: 100 blocks, 2 s
//   tick           the player's time step: samplesPerTick frames
//                  (880 at 125 BPM)
//   row            speed ticks (plus pattern delay) of one pattern line
//   order          index into the song's order table; names a pattern
//   song position  (order << 16) | row of the block now audible
//   song time      ms of music mixed up to the end of the block now audible;
//                  19 ms per 20 ms block, so it runs about 5 % behind the clock
#pragma once

#include <cstdint>

namespace platform {
struct AudioDevice;
}

// ===========================================================================
// Song file interface (memory implementation over a SongBlob)
// ===========================================================================

typedef void* (*SongOpenFn)(const void* source);
typedef void (*SongCloseFn)(void* handle);
typedef uint32_t (*SongReadFn)(void* destination, uint32_t count, void* handle);
typedef void (*SongSeekFn)(void* handle, int32_t offset, int origin);
typedef uint32_t (*SongTellFn)(void* handle);

// Stores all five when every one is non-null; clears all five otherwise.
void SetFileCallbacks(SongOpenFn open, SongCloseFn close, SongReadFn read, SongSeekFn seek, SongTellFn tell);
bool FileCallbacksSet();

struct MemoryFile {
    uint32_t size;
    uint32_t position;
    const uint8_t* data;
};

// source: a SongBlob (u32 little-endian byte count, then the bytes).
void* MemoryFileOpen(const void* source);
void MemoryFileClose(void* handle);
uint32_t MemoryFileRead(void* destination, uint32_t count, void* handle);
// origin 0: from the start, 1: from the position, 2: to the end.
void MemoryFileSeek(void* handle, int32_t offset, int origin);
uint32_t MemoryFileTell(void* handle);
// Installs the five memory callbacks.
void UseMemoryFileCallbacks();

// The loader's file object over the installed callbacks; every operation
// does nothing on a null file (tell then returns 0).
struct SongFile;
SongFile* SongFileOpen(const void* source);
void SongFileClose(SongFile* file);
uint32_t SongFileRead(SongFile* file, void* destination, uint32_t count);
void SongFileSeek(SongFile* file, int32_t offset, int origin);
uint32_t SongFileTell(SongFile* file);

// ===========================================================================
// Song data
// ===========================================================================

constexpr int kMaxChannels = 32;
constexpr int kMaxSamplesPerInstrument = 16;
constexpr int kVoiceSlots = 256;    // slots 0..63 are used (c and c + 32)
constexpr int kMixedVoiceSlots = 64;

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
    TickHandler tickHandler;
};

// Stand-ins for missing data; never freed.
extern XmSample gEmptySample;
extern XmInstrument gEmptyInstrument;

// Parses an XM read through the song file interface; null on failure.
XmSong* LoadSong(const void* source);
// Frees a song and everything it owns (not the shared empty records).
// FreeSong stops playback first and then calls this.
void DestroySong(XmSong* song);

// ===========================================================================
// Voices (written by the player, read by the mixer)
// ===========================================================================

struct MixVoice {
    uint32_t index;
    int32_t volumeCopy;
    int32_t frequency;
    int32_t panCopy;
    int32_t volume;       // 0..127
    int32_t pan;          // 0..255
    uint32_t startOffset; // frame to start at on the next trigger
    XmSample* sample;     // null when idle
    int32_t leftTarget;   // volume x (255 - pan) / 255
    int32_t rightTarget;  // volume x pan / 255
    uint32_t position;
    uint32_t positionFraction;  // units of 2^-32 frame
    uint32_t stepFraction;
    uint32_t stepInteger;
    int32_t direction;    // 1 forward, 2 backward
    int32_t rampLeftTarget, rampRightTarget;
    int32_t leftLevel, rightLevel;  // 24.8
    float leftRampStep, rightRampStep;  // per frame, 1.0 = side volume 255
    int32_t rampFramesLeft;
};

extern MixVoice gVoices[kVoiceSlots];

// ===========================================================================
// Player
// ===========================================================================

struct EnvelopeState {
    int32_t tick;
    int32_t point;
    int32_t value;  // 16.16
    int32_t level;  // 0..64
    int32_t slope;  // 16.16 per tick
    uint8_t done;
};

enum UpdateFlag : uint8_t {
    kUpdateFrequency = 1 << 0,
    kUpdateVolume = 1 << 1,
    kUpdatePanning = 1 << 2,
    kUpdateTrigger = 1 << 3,
    kUpdateRewind = 1 << 5,
};

struct ChannelState {
    uint8_t note;         // 0-based
    uint8_t updateFlags;  // UpdateFlag bits
    MixVoice* voice;
    XmSample* sample;
    int32_t period;
    int32_t volume;       // 0..64
    int32_t panning;      // 0..255
    int32_t volumeDelta;
    int32_t periodDelta;
    EnvelopeState volumeEnvelope;
    EnvelopeState panningEnvelope;  // level 32 = centre
    int32_t fadeoutLevel;           // 65536 = full
    int32_t autoVibratoPos;
    int32_t autoVibratoSweep;
    uint8_t keyOff;
    uint8_t instrument;   // 0-based
    uint8_t realNote;
    int32_t targetPeriod;
    uint8_t lastEffect;
    // Effect memories and oscillators.
    uint32_t sampleOffsetMemory;
    uint8_t portaDownMemory, portaUpMemory;
    uint8_t extraFinePortaDownMemory, extraFinePortaUpMemory;
    uint8_t volumeSlideMemory;
    uint8_t panningSlideMemory;
    uint8_t retrigVolumeMode, retrigInterval;
    int32_t portaTarget;
    uint8_t portaSpeed;
    int8_t vibratoPos;
    uint8_t vibratoSpeed, vibratoDepth;
    int8_t tremoloPos;
    uint8_t tremoloSpeed, tremoloDepth;
    uint8_t tremorCounter, tremorOn, tremorOff;
    int32_t patternLoopRow, patternLoopCount;
    uint8_t waveControl;
    uint8_t fineVolumeSlideMemory;
    uint8_t finePortaUpMemory, finePortaDownMemory;
};

extern ChannelState gChannels[kMaxChannels];

// Resets the song's playback fields (speed, tempo, positions, time), zeroes
// its channels and binds channel i to voice slot i.
void ResetPlayback(XmSong* song);
// One tick: a row on tick 0, effects on the others.
void PlayerTick(XmSong* song);
void ProcessRow(XmSong* song);
void ProcessTick(XmSong* song);
void SetTempo(XmSong* song, int32_t bpm);
void UpdateVoice(ChannelState* channel, XmSample* sample, XmSong* song);
int32_t AmigaPeriod(int32_t note, int32_t finetune);

// What ProcessRow shares with the commands while it walks one row.
struct RowContext {
    XmInstrument* instrument;  // the channel's instrument, the empty one when none
    XmSample* sample;          // the sample the channel's note selects
    int32_t savedPeriod, savedVolume, savedPanning;  // before this row (note delay)
    bool jumped;               // a position jump ran earlier in this row
    int32_t loopRow;           // pattern-loop target set in this row, -1 when none
};

// Instrument reset: volume and panning from the sample, envelopes, fadeout
// and oscillators restarted.
void InstrumentReset(ChannelState* channel, const XmSample* sample);
// Volume-column and effect commands: the row form on a row's first tick,
// the tick form on every later tick.
void VolumeColumnRow(ChannelState* channel, uint8_t volume);
void VolumeColumnTick(ChannelState* channel, uint8_t volume);
void EffectRow(XmSong* song, ChannelState* channel, const NoteCell& cell, RowContext* context);
void EffectTick(XmSong* song, ChannelState* channel, const NoteCell& cell, RowContext* context);
// Envelope slope between two points in 16.16 per tick (0 for equal ticks).
int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to);

// ===========================================================================
// Mixer
// ===========================================================================

// Sets the output rate the player and mixer work at (derived ramp length
// and reciprocals). OpenOutput calls it; tests may call it directly.
void SetMixRate(uint32_t rate);
uint32_t MixRate();
int32_t RampFrames();
// Zeroes all voice slots, each with its index and integer step 1.
void ResetVoices();
// step = max(frequency, 100) / rate as 32.32.
void SetVoiceStep(MixVoice* voice, int32_t frequency);
// Adds voice slots 0..63 into `frames` interleaved stereo float frames.
void MixVoices(float* destination, int32_t frames);
// Turns the vector (AVX2) mixing loop on or off; it is on by default where
// the processor has it. Returns whether it is now in use. Both paths give
// the same bits; tests compare them.
bool SetVectorMixing(bool enable);
// Rounds half to even and clips to 16 bits.
void ConvertBlock(int16_t* pcm, const float* mix, int32_t frames);

// ===========================================================================
// Audio output
// ===========================================================================

struct PositionRecord {
    uint8_t order;
    uint8_t row;
    uint32_t timeMs;
};

bool OpenOutput(uint32_t rate);
void CloseOutput();
bool StartSong(XmSong* song);
bool StopSong(XmSong* song);
bool FreeSong(XmSong* song);
// Mixes and converts the block at the fill index, then advances it.
void FillBlock();
// One pass of the output thread's catch-up loop: refills every block behind
// the device's play cursor. Tests and tools call it with the virtual device
// (and SetOutputThreadEnabled(false): never while the thread runs).
void OutputCatchUp();
int OutputThread(void* unused);
uint32_t GetSongOrder(XmSong* song);
uint32_t GetSongRow(XmSong* song);
uint32_t GetSongTime(XmSong* song);
// (order << 16) | row of the block now audible, both from the same record:
// two separate queries can straddle a refill and pair one block's order with
// the next one's row, a whole pattern off at an order change.
uint32_t GetSongPositionOf(XmSong* song);

uint32_t OutputBlockFrames();
uint32_t OutputTotalFrames();
uint32_t OutputBlockCount();
// The 16-bit stereo ring the device loops over (null while no song plays).
const int16_t* OutputBuffer();
// The open device (null when closed); tests and tools move a virtual one
// with platform::SetVirtualAudioPosition.
platform::AudioDevice* OutputDevice();
// When false, StartSong starts no output thread and the caller drives the
// ring with OutputCatchUp. True by default.
void SetOutputThreadEnabled(bool enabled);
// The next block to fill and the block the queries read.
int32_t OutputFillIndex();
int32_t OutputPositionIndex();
