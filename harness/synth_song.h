// synth_song.h -- composes small synthetic songs for tests, tools and
// benchmarks; XmBuilder writes them.
#pragma once

#include "harness/xm_builder.h"

namespace synthsong {

// A deterministic song: `channels` voices of synthesised instruments
// (forward, ping-pong and unlooped samples, 8- and 16-bit) over `orders`
// patterns of `rows` rows, with volume-column volumes, arpeggio, vibrato
// and portamento. Bytes() or Blob() of the result give the XM file.
XmBuilder Compose(int channels, int orders, int rows, int speed, int bpm);

}  // namespace synthsong
