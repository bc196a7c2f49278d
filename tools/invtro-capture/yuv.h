// yuv.h -- RGBA frames to the encoder's 4:2:0 colour, done here so that the
// encoder's process spends its core on encoding alone.
#pragma once

#include <cstdint>

namespace capture {

// Converts a width x height RGBA frame (top row first, even sides) to the
// three planes of I420: Y at width x height, U and V at half of each side.
// BT.601 with the video range (Y 16 to 235, U and V 16 to 240); each U and V
// sample is the mean of its 2 x 2 pixels. Integer arithmetic only, so every
// machine writes the same bytes.
void RgbaToI420(const uint8_t* rgba, int width, int height, uint8_t* y, uint8_t* u, uint8_t* v);

}  // namespace capture
