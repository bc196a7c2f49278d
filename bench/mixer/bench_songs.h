// bench_songs.h -- the benchmark's songs: ordinary music of 4, 12 and 32
// channels, made here so that every figure can be regenerated.
#pragma once

#include <string>
#include <vector>

#include "harness/xm_builder.h"

namespace benchsongs {

struct BenchSong {
    std::string name;  // also the file name, without .xm
    XmBuilder xm;
};

// A song of `channels` channels and `orders` patterns of 64 rows: drums on
// one-shot samples, bass, leads, pads, plucks and strings on looped and
// ping-pong samples (8- and 16-bit), with volume and panning envelopes,
// fadeouts, auto-vibrato, volume and panning slides, portamento, tone
// portamento, vibrato, arpeggio and key-offs. The same seed gives the same
// song.
XmBuilder Compose(int channels, int orders, uint32_t seed);

// The three songs the speed aim is measured on: 4, 12 and 32 channels.
std::vector<BenchSong> Songs();

}  // namespace benchsongs
