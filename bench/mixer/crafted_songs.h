// crafted_songs.h -- small songs made to stress the player and mixer or to
// show one behaviour each, for the benchmark's worst cases and for
// comparing our render with other players by ear and by level.
#pragma once

#include <string>
#include <vector>

#include "harness/xm_builder.h"

namespace crafted {

struct CraftedSong {
    std::string name;     // also the file name, without .xm
    std::string purpose;  // one line
    XmBuilder xm;
    double seconds;       // how much of it the benchmark mixes
};

// The worst cases for mixing time: wrapped notes on tiny ping-pong loops
// retriggered on all 32 channels, a fine slide up to the top pitch, and
// a slide down that never stops.
std::vector<CraftedSong> WorstCases();

// One behaviour each, laid out in rows of 120 ms so that levels can be
// read per row band: one-point envelopes, low volumes, delayed key-off,
// EC0, T00, padded pattern headers, a 16-bit sample of an odd byte length,
// padding after a pattern's packed cells.
std::vector<CraftedSong> BehaviourSongs();

}  // namespace crafted
