// bitmap_font.h -- turns strings of the program's own font into textures.
#pragma once

#include <cstdint>

class Image;
class MemoryTexture;

// The font's glyph order: glyph i is the picture of byte i. 49 bytes, the
// byte 0xF1 (n with tilde in ISO 8859-1) between "m" and "n".
extern const char fontCharset[];
constexpr int kFontGlyphCount = 49;

struct GlyphMetrics {
    uint8_t defined;   // 1 when the byte can be rendered
    uint32_t xOffset;  // first pixel column of the glyph in its font rows
    uint32_t width;    // width of the character's cell in a text image
};

class BitmapFont {
public:
    BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // The font strip (white pixels, coverage as alpha, glyphs stacked
    // vertically) and the height of one glyph; the image is not owned.
    bool SetFont(Image* image, uint16_t height);
    void BuildMetrics();
    // A new texture (owned by the caller, not yet uploaded) showing the
    // text; null when the text holds a byte the font lacks.
    MemoryTexture* RenderText(const char* text);

    // Index of the first byte c in the zero-terminated charset, or -1.
    static int8_t charsetIndex(const char* charset, uint8_t c);

    GlyphMetrics glyphs[256];
    Image* fontImage;
    uint16_t glyphHeight;

private:
    bool copyGlyph(uint8_t c, Image* target, uint32_t& cursor);
};
