// output.h -- streams the current song into the device's looping ring, block
// by block, and answers where the audible block was. Private to src/sound/
// and its tests; tools use song_render.h, the program sound_system.h.
#pragma once

#include <cstdint>

#include "sound/song.h"

namespace platform {
struct AudioDevice;
}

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
