// tga_file_texture.cpp -- true-colour TGA files decoded a slice per Step.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "textures/texture.h"

namespace {

// Picture files can be replaced by the user: a size beyond this is treated
// as unsupported rather than allocated (the program's own pictures are at
// most 512 pixels a side).
constexpr uint32_t kMaxSide = 4096;
// All TGA pictures held at once, in pixels (256 MB): a set of replaced files
// that each claim the largest size is refused past this rather than
// committed. Four of the largest fit.
constexpr uint64_t kMaxLivePixels = 4ull * kMaxSide * kMaxSide;
std::atomic<uint64_t> gLivePixels{0};

constexpr int kIdLength = 0;
constexpr int kColorMapType = 1;
constexpr int kImageType = 2;
constexpr int kWidth = 12;
constexpr int kHeight = 14;
constexpr int kDepth = 16;
constexpr int kDescriptor = 17;

uint16_t headerU16(const uint8_t* header, int offset) {
    return static_cast<uint16_t>(header[offset] | header[offset + 1] << 8);
}

}  // namespace

struct TgaFileTexture::Decoder {
    uint8_t header[18] = {};
    uint8_t* imageId = nullptr;
    std::FILE* file = nullptr;
    uint8_t open = 0;
    uint32_t rowPixels = 0;
    uint32_t rowsDone = 0;
    uint32_t pixel = 0;
    int32_t xStep = 1;
    int32_t yStep = 1;
    uint32_t rowOffset = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t rowStartX = 0;
    int32_t startY = 0;
    uint8_t steps = 0;
    uint32_t pixelsDone = 0;
    uint32_t runRowPixels = 0;

    ~Decoder() {
        if (file) std::fclose(file);
        delete[] imageId;
    }
};

TgaFileTexture::TgaFileTexture() : decoder(new Decoder()), image(nullptr) {}

TgaFileTexture::~TgaFileTexture() {
    delete decoder;
    if (image) gLivePixels.fetch_sub(static_cast<uint64_t>(image->width) * image->height);
    delete image;
}

bool TgaFileTexture::FileOpen() const { return decoder->file != nullptr; }
uint32_t TgaFileTexture::PixelsStored() const { return decoder->pixelsDone; }

bool TgaFileTexture::Open(const char* path) {
    Decoder& d = *decoder;
    d.file = std::fopen(path, "rb");
    if (!d.file) {
        d.open = 0;
        return false;
    }
    d.open = 1;
    bool ok = std::fread(d.header, 1, sizeof d.header, d.file) == sizeof d.header;
    if (ok && d.header[kIdLength] != 0) {
        // Set aside; a short ID only means the pixels read as missing bytes.
        d.imageId = new uint8_t[d.header[kIdLength]]();
        size_t got = std::fread(d.imageId, 1, d.header[kIdLength], d.file);
        (void)got;
    }

    uint16_t w = headerU16(d.header, kWidth);
    uint16_t h = headerU16(d.header, kHeight);
    uint8_t depth = d.header[kDepth];
    uint8_t type = d.header[kImageType];
    // A colour map would sit between the ID and the pixels; such files are
    // not supported and stay blank, like a missing d.file.
    ok = ok && (type == 2 || type == 10) && (depth == 24 || depth == 32) && d.header[kColorMapType] == 0;
    ok = ok && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
    const uint64_t count = static_cast<uint64_t>(w) * h;
    if (ok && gLivePixels.fetch_add(count) + count > kMaxLivePixels) {
        gLivePixels.fetch_sub(count);
        ok = false;
    }
    if (ok) {
        image = new Image(w, h, false, nullptr);
        ok = image->pixels != nullptr;
        if (!ok) gLivePixels.fetch_sub(count);
    }
    if (!ok) {
        std::fclose(d.file);
        d.file = nullptr;
        d.open = 0;
        delete image;
        image = nullptr;
        return false;
    }

    uint8_t descriptor = d.header[kDescriptor];
    if (descriptor & 0x20) {
        d.yStep = 1;
        d.startY = 0;
    } else {
        d.yStep = -1;
        d.startY = h - 1;
    }
    if (descriptor & 0x10) {
        d.xStep = -1;
        d.rowStartX = w - 1;
    } else {
        d.xStep = 1;
        d.rowStartX = 0;
    }
    d.x = d.rowStartX;
    d.y = d.startY;
    d.rowOffset = static_cast<uint32_t>(w) * static_cast<uint32_t>(d.y);

    pixels = image->pixels;
    width = w;
    height = h;
    d.rowsDone = 0;
    d.steps = 0;
    return true;
}

namespace {

// One pixel from the stream; missing bytes read as 0xFF (EOF truncated).
uint32_t readPixel(std::FILE* file, bool withAlpha) {
    uint32_t b = static_cast<uint8_t>(std::fgetc(file));
    uint32_t g = static_cast<uint8_t>(std::fgetc(file));
    uint32_t r = static_cast<uint8_t>(std::fgetc(file));
    uint32_t a = withAlpha ? static_cast<uint8_t>(std::fgetc(file)) : 0u;
    return a << 24 | r << 16 | g << 8 | b;
}

// What readPixel returns once the file has ended.
uint32_t endOfFilePixel(bool withAlpha) { return withAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu; }

}  // namespace

uint8_t TgaFileTexture::Step() {
    Decoder& d = *decoder;
    if (!d.open) return 255;
    d.steps++;
    bool withAlpha = d.header[kDepth] == 32;
    uint8_t result = 255;

    if (d.header[kImageType] == 2) {
        if (d.rowsDone < height) {
            uint32_t budget = height / 10u + 1u;
            for (; budget > 0 && d.rowsDone < height; budget--) {
                d.rowPixels = 0;
                d.rowOffset = static_cast<uint32_t>(width) * static_cast<uint32_t>(d.y);
                d.x = d.rowStartX;
                // Past the d.file's end every d.pixel is the same fill: store it
                // without reading on.
                const bool ended = std::feof(d.file) != 0;
                if (ended) d.pixel = endOfFilePixel(withAlpha);
                for (uint32_t i = 0; i < width; i++) {
                    if (!ended) d.pixel = readPixel(d.file, withAlpha);
                    pixels[d.rowOffset + static_cast<uint32_t>(d.x)] = d.pixel;
                    d.x += d.xStep;
                    d.rowPixels++;
                }
                d.rowsDone++;
                d.y += d.yStep;
            }
            if (d.rowsDone < height) result = static_cast<uint8_t>(d.steps * 25);
        }
    } else {
        uint32_t total = static_cast<uint32_t>(width) * height;
        // A tenth of the image per call, but at least a d.pixel: with a budget
        // of 0 an image under ten pixels would never get past its first packet.
        uint32_t budget = total / 10u > 0 ? total / 10u : 1u;
        while (d.pixelsDone < total) {
            // A packet, once started, is finished: a slice may overshoot.
            if (d.pixelsDone > d.steps * budget) {
                result = static_cast<uint8_t>(d.steps * 25);
                break;
            }
            // Past the d.file's end: one run of the fill over all that is left
            // (what 128-d.pixel runs of it would give, without the reads).
            const bool ended = std::feof(d.file) != 0;
            int h = ended ? 0xFF : std::fgetc(d.file);
            uint32_t n = ended ? total - d.pixelsDone : (static_cast<uint32_t>(h) & 0x7Fu) + 1u;
            bool run = (static_cast<uint32_t>(h) & 0x80u) != 0;
            if (run) d.pixel = ended ? endOfFilePixel(withAlpha) : readPixel(d.file, withAlpha);
            for (uint32_t i = 0; i < n; i++) {
                if (!run) d.pixel = readPixel(d.file, withAlpha);
                // A stream that promises more pixels than the image holds:
                // read the rest of the packet, store nothing past the last.
                if (d.pixelsDone >= total) continue;
                if (d.runRowPixels == width) {
                    d.y += d.yStep;
                    d.rowOffset = static_cast<uint32_t>(width) * static_cast<uint32_t>(d.y);
                    d.runRowPixels = 0;
                    d.x = d.rowStartX;
                }
                pixels[d.rowOffset + static_cast<uint32_t>(d.x)] = d.pixel;
                d.pixelsDone++;
                d.runRowPixels++;
                d.x += d.xStep;
            }
        }
    }

    if (result == 255) {
        std::fclose(d.file);
        d.file = nullptr;
        d.open = 0;
    }
    return result;
}
