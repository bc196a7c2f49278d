// song_clocks.h -- song clocks for tests, tools and benchmarks: one whose
// readings are set by hand, one steered by song time alone.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "scenes/timeline.h"

// Position and time as the caller sets them. Each position reading can
// move the position on by `positionStep`, to model the sound moving on
// between two reads; the reads are counted.
struct ManualClock : SongClock {
    SongPosition position = 0;
    uint32_t time = 0;
    uint32_t positionStep = 0;
    int positionReads = 0;
    int timeReads = 0;
    uint32_t GetSongPosition() override {
        positionReads++;
        const SongPosition p = position;
        position += positionStep;
        return p;
    }
    uint32_t GetTime() override {
        timeReads++;
        return time;
    }
};

namespace frames {

// Position and time set directly, for runs without the sound output: the
// position follows the song time at the song's pace.
struct SteeredClock : SongClock {
    uint32_t ms = 0;
    uint32_t GetSongPosition() override { return timeline::PositionAtSongMs(ms); }
    uint32_t GetTime() override { return ms; }
};

}  // namespace frames
