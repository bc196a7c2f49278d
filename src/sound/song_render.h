// song_render.h -- a song rendered block by block through the program's own
// output ring, for tools and benchmarks (loading and stepping are in
// song_step.h). Needs the sound library and a platform audio part; a tool
// that only renders takes the headless one, whose virtual device the
// caller moves. Units as in sound_system.h.
#pragma once

#include <cstdint>

#include "sound/song_step.h"

namespace platform {
struct AudioDevice;
}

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
