// texture.cpp -- the texture base class, pixel arrays, in-memory textures and upload.
#include "textures/texture.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "platform/gl.h"

Image::Image(uint16_t w, uint16_t h, bool isBorrowed, uint32_t* given)
    : width(w), height(h), borrowed(isBorrowed ? 1 : 0), pixels(given) {
    assert(!isBorrowed || given);  // borrowing needs pixels to borrow
    if (borrowed || pixels) return;
    size_t count = static_cast<size_t>(w) * h;
    // Zeroed by the system: every pixel starts as 0 (transparent black), and
    // pages a picture never writes cost nothing.
    pixels = static_cast<uint32_t*>(std::calloc(count > 0 ? count : 1, sizeof(uint32_t)));
}

Image::~Image() {
    if (!borrowed) std::free(pixels);
}

Texture::Texture() : glName(0), pixels(nullptr), width(0), height(0) {}

Texture::~Texture() = default;

void Texture::GenName() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glName = name;
}

void Texture::Bind() const { glBindTexture(GL_TEXTURE_2D, glName); }

void SwapRedBlue(uint32_t* pixels, size_t count) {
    // A plain loop over every pixel, odd counts included; the compiler
    // vectorises it.
    for (size_t i = 0; i < count; i++) {
        uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0x000000FFu) | ((p & 0x000000FFu) << 16);
    }
}

void ReverseRows(uint32_t* pixels, uint16_t width, uint16_t height) {
    if (height < 2 || width == 0) return;
    for (size_t top = 0, bottom = height - 1u; top < bottom; top++, bottom--) {
        uint32_t* a = pixels + top * width;
        uint32_t* b = pixels + bottom * width;
        for (size_t x = 0; x < width; x++) {
            uint32_t t = a[x];
            a[x] = b[x];
            b[x] = t;
        }
    }
}

bool Texture::Upload(bool convert) {
    if (!pixels) return false;
    Bind();
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_REPEAT));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_REPEAT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (convert) {
        SwapRedBlue(pixels, static_cast<size_t>(width) * height);
        ReverseRows(pixels, width, height);
    }
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return true;
}

MemoryTexture::MemoryTexture() : imageBorrowed(0), image(nullptr) {}

MemoryTexture::~MemoryTexture() { releaseImage(); }

void MemoryTexture::releaseImage() {
    if (!imageBorrowed || madeImage) delete image;
    image = nullptr;
    madeImage = false;
}

namespace {

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool MemoryTexture::LoadFromMemory(const uint8_t* data, bool borrow) {
    releaseImage();
    imageBorrowed = borrow ? 1 : 0;
    madeImage = true;
    uint16_t w = static_cast<uint16_t>(readU32(data));
    uint16_t h = static_cast<uint16_t>(readU32(data + 4));
    if (borrow) {
        // Borrowed pixels are converted in place by Upload(true): the caller
        // hands over writable memory.
        uint32_t* raw = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(data + 8));
        image = new Image(w, h, true, raw);
    } else {
        // An owned image must own memory it can free: take a copy rather than
        // adopting a pointer into the caller's block.
        image = new Image(w, h, false, nullptr);
        if (image->pixels) std::memcpy(image->pixels, data + 8, static_cast<size_t>(w) * h * 4);
    }
    pixels = image->pixels;
    width = image->width;
    height = image->height;
    return true;
}

void MemoryTexture::Attach(Image* newImage) {
    if (image != newImage) releaseImage();
    image = newImage;
    pixels = image ? image->pixels : nullptr;
    width = image ? image->width : 0;
    height = image ? image->height : 0;
    imageBorrowed = image ? image->borrowed : 1;
}

bool MemoryTexture::LoadAlpha(const uint8_t* data, bool hasHeader, uint16_t w, uint16_t h) {
    const uint8_t* alpha = data;
    if (hasHeader) {
        w = static_cast<uint16_t>(data[0] + 256 * data[1]);
        h = static_cast<uint16_t>(data[2] + 256 * data[3]);
        alpha = data + 4;
    }
    Attach(new Image(w, h, false, nullptr));
    if (!pixels) return true;
    size_t count = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < count; i++) pixels[i] = (uint32_t(alpha[i]) << 24) | 0x00FFFFFFu;
    return true;
}
