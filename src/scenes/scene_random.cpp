// scene_random.cpp -- a linear congruential generator with 15-bit results.
#include "scenes/scene_random.h"

namespace scenes {

namespace {
// The state before any srand: a seed of 1, as the C library starts.
uint32_t gState = 1;
}  // namespace

void srand(uint32_t seed) { gState = seed; }

int32_t rand() {
    // Unsigned arithmetic wraps modulo 2^32 on every platform; the high bits
    // of the state are the well-mixed ones, so the result is taken from them.
    gState = gState * 214013u + 2531011u;
    return static_cast<int32_t>((gState >> 16) & 0x7FFFu);
}

}  // namespace scenes
