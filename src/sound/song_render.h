// song_render.h -- a song loaded, stepped tick by tick or rendered block by
// block outside the program, for tools and benchmarks: the program's own
// loader, player, mixer and output ring. Units as in sound_system.h.
#pragma once

#include <cstdint>

struct XmSong;

namespace platform {
struct AudioDevice;
}

// Loads a SongBlob (u32 little-endian byte count, then the XM bytes); null
// when it is not an XM file this player can load.
XmSong* LoadSongBlob(const uint8_t* blob);
// Stops the song if it plays and frees it.
bool FreeSong(XmSong* song);

// What the file says: its sizes and its start speed and tempo.
struct SongInfo {
    int32_t channels, orders, patterns, instruments;
    bool linearFrequencies;
    int32_t speed, bpm;
};
SongInfo GetSongInfo(const XmSong* song);

// ---------------------------------------------------------------------------
// Stepping: the player alone, no mixing.

// Resets playback at `rate` frames per second with fresh voices.
void StartStepping(XmSong* song, uint32_t rate);
// One player tick: a row on tick 0, effects on the others.
void StepTick(XmSong* song);

// Where the player is between two ticks.
struct SongState {
    int32_t order, row, tick, speed, bpm;
    int32_t nextOrder;  // the order the next row starts, -1 when none is pending
    uint32_t timeMs;    // song time mixed so far
    int32_t channelCount;
    bool loopCounting;  // a pattern loop is repeating on some channel
};
SongState GetSongState(const XmSong* song);

// A channel's period and volume as the voice gets them (with the vibrato,
// arpeggio and tremolo offsets of the last tick).
struct ChannelReading {
    int32_t period;
    int32_t volume;
};
ChannelReading GetChannelReading(int channel);

// Runs `watcher` before every tick of the song, wherever the ticks come
// from (stepping or rendering); null stops watching.
typedef void (*TickWatcher)(const XmSong* song);
void WatchTicks(XmSong* song, TickWatcher watcher);

// ---------------------------------------------------------------------------
// Rendering through the output ring.

// Opens the output at `rate`; on the virtual device (platform::
// SelectVirtualAudio) the caller moves the song on with RenderBlock.
bool OpenOutput(uint32_t rate);
void CloseOutput();
// When false, StartSong starts no output thread. True by default.
void SetOutputThreadEnabled(bool enabled);
bool StartSong(XmSong* song);
bool StopSong(XmSong* song);
// The open device (null when closed).
platform::AudioDevice* OutputDevice();
uint32_t OutputBlockFrames();

// With the output thread off and the virtual device: moves the play cursor
// to the start of block `block` (counted from the song's start, never
// backwards), refills what was played and returns the block's
// OutputBlockFrames() frames of 16-bit stereo. The queries below then
// describe that block.
const int16_t* RenderBlock(uint64_t block);

// The block now audible: order, row, (order << 16) | row from one record,
// and song time in ms; 0 without a song.
uint32_t GetSongOrder(XmSong* song);
uint32_t GetSongRow(XmSong* song);
uint32_t GetSongPositionOf(XmSong* song);
uint32_t GetSongTime(XmSong* song);
