// gl_capture.h -- what a GL test, tool or benchmark reads back of a frame.
#pragma once

#include <cstdint>
#include <vector>

namespace testgl {

// Reads the pixel at (x, y), origin top left, from the buffer being drawn
// (the back buffer, or the only one of a single-buffered context), as
// 0xRRGGBBAA.
uint32_t ReadPixel(int x, int y);
// Reads the whole 640 x 480 frame as RGBA bytes, top row first.
std::vector<uint8_t> ReadFrame(int width = 640, int height = 480);
// The same into *frame, resized to fit (no allocation once it has the size).
void ReadFrame(std::vector<uint8_t>* frame, int width, int height);

}  // namespace testgl
