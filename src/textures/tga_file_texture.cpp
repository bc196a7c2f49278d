// tga_file_texture.cpp -- true-colour TGA files decoded a slice per Step.
#include <atomic>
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

TgaFileTexture::TgaFileTexture()
    : header{},
      imageId(nullptr),
      image(nullptr),
      file(nullptr),
      open(0),
      rowPixels(0),
      rowsDone(0),
      pixel(0),
      xStep(1),
      yStep(1),
      rowOffset(0),
      x(0),
      y(0),
      rowStartX(0),
      startY(0),
      steps(0),
      pixelsDone(0),
      runRowPixels(0) {}

TgaFileTexture::~TgaFileTexture() {
    if (file) std::fclose(file);
    delete[] imageId;
    if (image) gLivePixels.fetch_sub(static_cast<uint64_t>(image->width) * image->height);
    delete image;
}

bool TgaFileTexture::Open(const char* path) {
    file = std::fopen(path, "rb");
    if (!file) {
        open = 0;
        return false;
    }
    open = 1;
    bool ok = std::fread(header, 1, sizeof header, file) == sizeof header;
    if (ok && header[kIdLength] != 0) {
        // Set aside; a short ID only means the pixels read as missing bytes.
        imageId = new uint8_t[header[kIdLength]]();
        size_t got = std::fread(imageId, 1, header[kIdLength], file);
        (void)got;
    }

    uint16_t w = headerU16(header, kWidth);
    uint16_t h = headerU16(header, kHeight);
    uint8_t depth = header[kDepth];
    uint8_t type = header[kImageType];
    // A colour map would sit between the ID and the pixels; such files are
    // not supported and stay blank, like a missing file.
    ok = ok && (type == 2 || type == 10) && (depth == 24 || depth == 32) && header[kColorMapType] == 0;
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
        std::fclose(file);
        file = nullptr;
        open = 0;
        delete image;
        image = nullptr;
        return false;
    }

    uint8_t descriptor = header[kDescriptor];
    if (descriptor & 0x20) {
        yStep = 1;
        startY = 0;
    } else {
        yStep = -1;
        startY = h - 1;
    }
    if (descriptor & 0x10) {
        xStep = -1;
        rowStartX = w - 1;
    } else {
        xStep = 1;
        rowStartX = 0;
    }
    x = rowStartX;
    y = startY;
    rowOffset = static_cast<uint32_t>(w) * static_cast<uint32_t>(y);

    pixels = image->pixels;
    width = w;
    height = h;
    rowsDone = 0;
    steps = 0;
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
    if (!open) return 255;
    steps++;
    bool withAlpha = header[kDepth] == 32;
    uint8_t result = 255;

    if (header[kImageType] == 2) {
        if (rowsDone < height) {
            uint32_t budget = height / 10u + 1u;
            for (; budget > 0 && rowsDone < height; budget--) {
                rowPixels = 0;
                rowOffset = static_cast<uint32_t>(width) * static_cast<uint32_t>(y);
                x = rowStartX;
                // Past the file's end every pixel is the same fill: store it
                // without reading on.
                const bool ended = std::feof(file) != 0;
                if (ended) pixel = endOfFilePixel(withAlpha);
                for (uint32_t i = 0; i < width; i++) {
                    if (!ended) pixel = readPixel(file, withAlpha);
                    pixels[rowOffset + static_cast<uint32_t>(x)] = pixel;
                    x += xStep;
                    rowPixels++;
                }
                rowsDone++;
                y += yStep;
            }
            if (rowsDone < height) result = static_cast<uint8_t>(steps * 25);
        }
    } else {
        uint32_t total = static_cast<uint32_t>(width) * height;
        // A tenth of the image per call, but at least a pixel: with a budget
        // of 0 an image under ten pixels would never get past its first packet.
        uint32_t budget = total / 10u > 0 ? total / 10u : 1u;
        while (pixelsDone < total) {
            // A packet, once started, is finished: a slice may overshoot.
            if (pixelsDone > steps * budget) {
                result = static_cast<uint8_t>(steps * 25);
                break;
            }
            // Past the file's end: one run of the fill over all that is left
            // (what 128-pixel runs of it would give, without the reads).
            const bool ended = std::feof(file) != 0;
            int h = ended ? 0xFF : std::fgetc(file);
            uint32_t n = ended ? total - pixelsDone : (static_cast<uint32_t>(h) & 0x7Fu) + 1u;
            bool run = (static_cast<uint32_t>(h) & 0x80u) != 0;
            if (run) pixel = ended ? endOfFilePixel(withAlpha) : readPixel(file, withAlpha);
            for (uint32_t i = 0; i < n; i++) {
                if (!run) pixel = readPixel(file, withAlpha);
                // A stream that promises more pixels than the image holds:
                // read the rest of the packet, store nothing past the last.
                if (pixelsDone >= total) continue;
                if (runRowPixels == width) {
                    y += yStep;
                    rowOffset = static_cast<uint32_t>(width) * static_cast<uint32_t>(y);
                    runRowPixels = 0;
                    x = rowStartX;
                }
                pixels[rowOffset + static_cast<uint32_t>(x)] = pixel;
                pixelsDone++;
                runRowPixels++;
                x += xStep;
            }
        }
    }

    if (result == 255) {
        std::fclose(file);
        file = nullptr;
        open = 0;
    }
    return result;
}
