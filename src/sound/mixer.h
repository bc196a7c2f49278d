// mixer.h -- resamples the voices into float frames and converts finished
// blocks to 16-bit PCM. Private to src/sound/ and its tests.
#pragma once

#include <cstdint>

#include "sound/voices.h"

// Adds voice slots 0..63 into `frames` interleaved stereo float frames.
void MixVoices(float* destination, int32_t frames);
// Turns the vector (AVX2) mixing loop on or off; it is on by default where
// the processor has it. Returns whether it is now in use. Both paths give
// the same bits; tests compare them.
bool SetVectorMixing(bool enable);
// Rounds half to even and clips to 16 bits.
void ConvertBlock(int16_t* pcm, const float* mix, int32_t frames);
