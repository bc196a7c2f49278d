// song_clocks.cpp -- the song's timing as the steered clock reads it.
#include "harness/song_clocks.h"

namespace frames {

uint32_t TimeOfPosition(SongPosition position) {
    return ((position >> 16) * kRowsPerOrder + (position & 0xFFFF)) * kMsPerRow;
}

SongPosition PositionOfTime(uint32_t ms) {
    const uint32_t rows = ms / kMsPerRow;
    return ((rows / kRowsPerOrder) << 16) | (rows % kRowsPerOrder);
}

}  // namespace frames
