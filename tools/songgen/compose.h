// compose.h -- the song itself: 18 orders composed on a row grid.
#pragma once

#include "xm_writer.h"

namespace songgen {

// The whole module: instruments, 21 patterns (18 in order, three spare), header.
Module ComposeSong();

}  // namespace songgen
