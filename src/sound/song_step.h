// song_step.h -- a song loaded and stepped tick by tick outside the program,
// for tools, tests and benchmarks: the program's own loader and player, with
// no output and no device (the player library alone). Rendering through the
// output ring is in song_render.h. Units as in sound_system.h.
#pragma once

#include <cstdint>

struct XmSong;

// Loads a SongBlob (u32 little-endian byte count, then the XM bytes); null
// when it is not an XM file this player can load.
XmSong* LoadSongBlob(const uint8_t* blob);
// Stops the song if the output plays it, then frees it; false for null.
bool FreeSong(XmSong* song);

// What the file says: its sizes and its start speed and tempo.
struct SongInfo {
    int32_t channels, orders, patterns, instruments;
    bool linearFrequencies;
    int32_t speed, bpm;
};
SongInfo GetSongInfo(const XmSong* song);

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
