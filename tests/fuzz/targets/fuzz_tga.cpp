// fuzz_tga.cpp -- libFuzzer target: an input is a TGA file; it is opened,
// decoded slice by slice to the end, and its pixels converted as the upload
// converts them (no GL context is needed for that).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "textures/texture.h"

namespace {

// The decoder reads files by path: one scratch file in the working folder.
const std::string& scratchPath() {
    static const std::string path = "fuzz_tga_input." + std::to_string(getpid()) + ".tga";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
    if (!f) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return 0;
    TgaFileTexture texture;
    if (!texture.Open(scratchPath().c_str())) return 0;
    // Progress is 0..254 per slice and 255 at the end; a decoder that never
    // gets there is a fault.
    int calls = 0;
    while (texture.Step() != 255) {
        if (++calls > 1000) {
            std::fprintf(stderr, "fuzz_tga: no end after %d slices\n", calls);
            std::abort();
        }
    }
    if (texture.pixels) {
        SwapRedBlue(texture.pixels, static_cast<size_t>(texture.width) * texture.height);
        ReverseRows(texture.pixels, texture.width, texture.height);
    }
    return 0;
}
