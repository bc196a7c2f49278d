// png_writer.cpp -- PNG chunks around zlib "stored" blocks: large files, no dependency.
#include "png_writer.h"

#include <cstdio>

namespace png {

// A reflected CRC-32 built from a table that is filled on the first call. The value is inverted on
// entry and exit, so passing a previous result as crc continues the checksum over more data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Adler-32: a starts at 1, and both sums are reduced modulo 65521 after every byte.
uint32_t Adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; i++) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

namespace {

// PNG stores numbers big-endian.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The CRC covers the chunk's type and data but not its length, so it starts after the length is
// written.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putU32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> EncodeRgb(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 2 (RGB), compression, filter and interlace methods 0.
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    putChunk(out, "IHDR", header);

    // Scanlines: filter byte 0, then RGB.
    std::vector<uint8_t> raw;
    // Each row is one filter byte plus 3 bytes per pixel: 640 pixels give 1921 bytes, and 480 rows
    // give 922080.
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        const uint8_t* row = rgba + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; x++) raw.insert(raw.end(), row + 4 * x, row + 4 * x + 3);
    }

    // zlib stream of stored blocks of at most 65535 bytes each.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // do-while writes at least one block, so empty image data still ends in a final block of
    // length 0.
    do {
        // Stored blocks hold at most 65535 bytes: 922080 bytes become 14 full blocks and a last
        // block of 4590.
        size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        bool last = pos + n == raw.size();
        // BFINAL is set on the last block, and BTYPE 00 means stored. Every header starts on a
        // byte boundary because stored data fills whole bytes.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // NLEN is the ones' complement of LEN, low byte first like LEN.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // The Adler-32 covers the uncompressed scanlines and is stored big-endian after the last
    // block.
    putU32(z, Adler32(raw.data(), raw.size()));
    putChunk(out, "IDAT", z);
    putChunk(out, "IEND", {});
    return out;
}

bool WriteRgb(const std::string& path, const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> bytes = EncodeRgb(rgba, width, height);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked too, because buffered write errors can show only when the file is closed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace png
