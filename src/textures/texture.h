// texture.h -- pictures as 32-bit pixels, their decoders and their upload.
//
// A pixel is one u32: alpha << 24 | red << 16 | green << 8 | blue (bytes
// blue, green, red, alpha in memory), rows top first. Upload(true) turns
// them into red, green, blue, alpha and flips the rows for OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>

// A pixel array, owned unless borrowed.
class Image {
public:
    // Uses `pixels` when given (or when borrowed); otherwise allocates
    // width x height zeroed pixels. Owned pixels are released with std::free.
    Image(uint16_t width, uint16_t height, bool borrowed, uint32_t* pixels);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    uint16_t width;
    uint16_t height;
    uint8_t borrowed;
    uint32_t* pixels;
};

class Texture {
public:
    Texture();
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes the next slice; 0..254 progress, 255 when complete.
    virtual uint8_t Step() = 0;

    void GenName();
    void Bind() const;
    // Sends the pixels to GL (with blue/red exchange and row reversal when
    // convert is true); false when there are no pixels.
    bool Upload(bool convert);

    uint32_t glName;
    uint32_t* pixels;  // not owned by the base class
    uint16_t width;
    uint16_t height;
};

// Exchanges blue and red of every pixel in place.
void SwapRedBlue(uint32_t* pixels, size_t count);
// Reverses the row order in place.
void ReverseRows(uint32_t* pixels, uint16_t width, uint16_t height);

class MemoryTexture : public Texture {
public:
    MemoryTexture();
    ~MemoryTexture() override;

    // Wraps a raw image (u32 width, u32 height, then BGRA pixels).
    bool LoadFromMemory(const uint8_t* data, bool borrow);
    // Takes an existing image as the pixels.
    void Attach(Image* image);
    // A white image whose alpha comes from a byte array (optionally behind a
    // u16 width, u16 height header).
    bool LoadAlpha(const uint8_t* data, bool hasHeader, uint16_t width, uint16_t height);
    uint8_t Step() override { return 255; }

    uint8_t imageBorrowed;
    Image* image;

private:
    // Deletes the image object when this texture owns it: when it is not
    // borrowed, or when LoadFromMemory made it (a wrapper around borrowed
    // pixels, which the image itself never frees).
    void releaseImage();
    bool madeImage = false;
};

// A TGA file decoded incrementally, one slice per Step.
class TgaFileTexture : public Texture {
public:
    TgaFileTexture();
    ~TgaFileTexture() override;

    bool Open(const char* path);
    uint8_t Step() override;

    // Whether the file is open: from a successful Open to the last slice.
    bool FileOpen() const;
    // Pixels a run-length picture has stored so far.
    uint32_t PixelsStored() const;

private:
    struct Decoder;  // the file and where decoding stands
    Decoder* decoder;
    Image* image;
};
