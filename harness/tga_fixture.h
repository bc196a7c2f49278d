// tga_fixture.h -- small TGA files built in code for the decoder and manager tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tgafix {

// An 18-byte header followed by `body` (image ID, pixels or packets).
std::vector<uint8_t> File(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                          const std::vector<uint8_t>& body, uint8_t idLength = 0, uint8_t colorMapType = 0);

// Bytes of one pixel as stored in a file (blue, green, red[, alpha]) for the
// memory value alpha << 24 | red << 16 | green << 8 | blue.
void Put(std::vector<uint8_t>& body, uint32_t pixel, uint8_t depth);

// Writes bytes to a fresh file under the test temporary folder; returns its path.
std::string Write(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace tgafix
