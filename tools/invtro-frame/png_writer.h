// png_writer.h -- writes RGB pictures as PNG files, without a compression library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

// Encodes width x height RGBA pixels (top row first) as an 8-bit RGB PNG;
// the alpha channel is dropped. The image data is stored, not compressed.
std::vector<uint8_t> EncodeRgb(const uint8_t* rgba, int width, int height);

// Encodes and writes to `path`; false when the file cannot be written.
bool WriteRgb(const std::string& path, const uint8_t* rgba, int width, int height);

// Checksums used by the format, exposed for tests.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t size);

}  // namespace png
