// output.h -- streams the current song into the device's looping ring, block
// by block, and answers where the audible block was. Private to src/sound/
// and its tests; the rest of the output's interface, the part tools use, is
// in song_render.h.
#pragma once

#include <cstdint>

#include "sound/song.h"
#include "sound/song_render.h"

struct PositionRecord {
    uint8_t order;
    uint8_t row;
    uint32_t timeMs;
};

// Mixes and converts the block at the fill index, then advances it.
void FillBlock();
// One pass of the output thread's catch-up loop: refills every block behind
// the device's play cursor. Tests and tools call it with the virtual device
// (and SetOutputThreadEnabled(false): never while the thread runs).
void OutputCatchUp();
int OutputThread(void* unused);
// Whether StopSong has asked the output thread to end (for tests that
// check how much is mixed after the request).
bool OutputStopRequested();

uint32_t OutputTotalFrames();
uint32_t OutputBlockCount();
// The 16-bit stereo ring the device loops over (null while no song plays).
const int16_t* OutputBuffer();
// The next block to fill and the block the queries read.
int32_t OutputFillIndex();
int32_t OutputPositionIndex();
