// tga_fixture.cpp -- writes small TGA files for the decoder and manager tests.
#include "harness/tga_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace tgafix {

std::vector<uint8_t> File(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                          const std::vector<uint8_t>& body, uint8_t idLength, uint8_t colorMapType) {
    // Header bytes 3 to 11 (colour map spec and origin) stay zero. Width and height are
    // little-endian; for example, width 300 gives bytes 0x2C, 0x01.
    std::vector<uint8_t> out(18 + body.size(), 0);
    out[0] = idLength;
    out[1] = colorMapType;
    out[2] = type;
    out[12] = static_cast<uint8_t>(width & 0xFF);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height & 0xFF);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = depth;
    out[17] = descriptor;
    // The body follows the header unchanged. With idLength set, the caller's body must begin with
    // those ID bytes.
    for (size_t i = 0; i < body.size(); i++) out[18 + i] = body[i];
    return out;
}

// Low byte first, so 0xAARRGGBB goes out as B, G, R, A. Any depth other than 32 writes three
// bytes.
void Put(std::vector<uint8_t>& body, uint32_t pixel, uint8_t depth) {
    body.push_back(static_cast<uint8_t>(pixel));
    body.push_back(static_cast<uint8_t>(pixel >> 8));
    body.push_back(static_cast<uint8_t>(pixel >> 16));
    if (depth == 32) body.push_back(static_cast<uint8_t>(pixel >> 24));
}

std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The pid in the name keeps concurrent test processes apart. The same name within one process
    // overwrites the earlier file.
    std::string path = testing::TempDir() + "tga_" + std::to_string(getpid()) + "_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    // On an open failure the expectation records the path, and the path is still returned.
    if (!f) return path;
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return path;
}

}  // namespace tgafix
