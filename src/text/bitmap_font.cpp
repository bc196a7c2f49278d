// bitmap_font.cpp -- glyph metrics and text images built from the font strip.
#include "text/bitmap_font.h"

#include <cassert>
#include <cstring>

#include "textures/texture.h"

// Glyph metrics and text images are built from one font strip whose glyphs are stacked vertically
// in charset order. SetFont stores the strip and glyph height, then calls BuildMetrics, which
// gives each charset byte and the space a cell. RenderText sums the cell widths of the text and
// makes one image that wide. copyGlyph then fills it cell by cell, advancing a shared cursor. A
// byte without metrics, or a cell that does not fit, yields no texture.
const char fontCharset[] = "abcdefghijklm\xF1nopqrstuvwxyz0123456789.,;:-_()!\"[]";
static_assert(sizeof fontCharset == kFontGlyphCount + 1, "49 glyphs and the terminator");

namespace {

// White with zero alpha. The strip's pixels are white with coverage as alpha, so padding and
// spaces match them in colour and differ only in being fully clear.
constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;
constexpr uint32_t kSpaceWidth = 30;

}  // namespace

BitmapFont::BitmapFont() : glyphs{}, fontImage(nullptr), glyphHeight(0) {}

bool BitmapFont::SetFont(Image* image, uint16_t height) {
    fontImage = image;
    glyphHeight = height;
    BuildMetrics();
    return true;
}

void BitmapFont::BuildMetrics() {
    // Without a strip the metrics stay as they were; RenderText also needs the strip, so it
    // returns null.
    if (!fontImage) return;
    // One transparent column after each glyph keeps neighbours apart.
    for (const char* p = fontCharset; *p; p++)
        glyphs[static_cast<uint8_t>(*p)] = GlyphMetrics{1, 0, fontImage->width + 1u};
    // The space has no picture in the strip; copyGlyph fills its cell with clear pixels instead.
    glyphs[static_cast<uint8_t>(' ')] = GlyphMetrics{1, 0, kSpaceWidth};
}

int8_t BitmapFont::charsetIndex(const char* charset, uint8_t c) {
    for (int i = 0; charset[i]; i++)
        if (static_cast<uint8_t>(charset[i]) == c) return static_cast<int8_t>(i);
    return -1;
}

MemoryTexture* BitmapFont::RenderText(const char* text) {
    assert(text);
    if (!fontImage) return nullptr;
    uint8_t n = static_cast<uint8_t>(std::strlen(text));
    uint32_t total = 0;
    for (uint32_t i = 0; i < n; i++) {
        const GlyphMetrics& m = glyphs[static_cast<uint8_t>(text[i])];
        if (!m.defined) return nullptr;
        total += m.width;
    }
    // At most 255 cells of 33 pixels: the width fits an image's 16 bits.
    Image* image = new Image(static_cast<uint16_t>(total), glyphHeight, false, nullptr);
    uint32_t cursor = 0;
    for (uint32_t i = 0; i < n; i++) {
        if (!copyGlyph(static_cast<uint8_t>(text[i]), image, cursor)) {
            delete image;
            return nullptr;
        }
    }
    MemoryTexture* texture = new MemoryTexture();
    texture->Attach(image);
    return texture;
}

bool BitmapFont::copyGlyph(uint8_t c, Image* target, uint32_t& cursor) {
    const GlyphMetrics& m = glyphs[c];
    if (target->width < m.width || target->height < glyphHeight) return false;
    // RenderText sizes the target so that every cell fits; check anyway so
    // that no other caller can write past a row.
    if (cursor + m.width > target->width) return false;

    if (c == ' ') {
        for (uint32_t r = 0; r < glyphHeight; r++) {
            uint32_t* row = target->pixels + r * target->width + cursor;
            for (uint32_t k = 0; k < m.width; k++) row[k] = kTransparentWhite;
        }
        cursor += m.width;
        return true;
    }

    int8_t index = charsetIndex(fontCharset, c);
    if (index < 0) return false;
    uint32_t fontRows = fontImage->height;
    for (uint32_t r = 0; r < glyphHeight; r++) {
        // Glyph i starts i glyph heights down the strip: with height 16, row 3 of glyph 2 is strip
        // row 35.
        uint32_t sourceRow = static_cast<uint32_t>(index) * glyphHeight + r;
        const uint32_t* source = fontImage->pixels + sourceRow * fontImage->width;
        uint32_t* row = target->pixels + r * target->width + cursor;
        for (uint32_t k = 0; k < m.width; k++) {
            uint32_t column = m.xOffset + k;
            // Each cell is one column wider than the strip, so its last column always reads as
            // clear here. That column is what separates neighbours. Rows past the strip's end also
            // read as clear.
            bool inside = column < fontImage->width && sourceRow < fontRows;
            row[k] = inside ? source[column] : kTransparentWhite;
        }
    }
    cursor += m.width;
    return true;
}
