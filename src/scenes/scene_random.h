// scene_random.h -- the scenes' own random numbers, the same on every platform.
#pragma once

#include <cstdint>

namespace scenes {

// Largest value rand() returns; the logo rules are written for 0..32767.
constexpr int32_t kRandMax = 32767;

// Seeds the generator.
void srand(uint32_t seed);
// The next value, uniform over 0..32767.
int32_t rand();

}  // namespace scenes
