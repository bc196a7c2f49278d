// bitmap_font_test.cpp -- text images from the embedded font strip, and the
// strip's own shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "data/pictures.h"
#include "text/bitmap_font.h"
#include "textures/texture.h"

namespace {

constexpr uint32_t kClear = 0x00FFFFFFu;

class BitmapFontTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(strip.LoadAlpha(fontData, true, 0, 0));
        ASSERT_EQ(strip.width, 32);
        ASSERT_EQ(strip.height, 1568);
        ASSERT_TRUE(font.SetFont(strip.image, 32));
    }
    // Font pixel (x, y) of glyph g.
    uint32_t glyphPixel(int g, int x, int y) const { return strip.pixels[(g * 32 + y) * 32 + x]; }

    MemoryTexture strip;
    BitmapFont font;
};

TEST_F(BitmapFontTest, ImageSizes) {
    struct Case {
        std::string text;
        int width;  // 33 per glyph, 30 per space
    };
    const Case cases[] = {
        {"a", 33},
        {" ", 30},
        {"\xF1", 33},
        {"korvan 10", 294},
        {"abc defg hijk lmno p", 648},  // 16 glyphs, 4 spaces
        {"", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MemoryTexture> texture(font.RenderText(c.text.c_str()));
        ASSERT_NE(texture, nullptr) << c.text;
        EXPECT_EQ(texture->width, c.width) << c.text;
        EXPECT_EQ(texture->height, 32) << c.text;
        EXPECT_EQ(texture->imageBorrowed, 0) << c.text;
        // Every pixel is written: white, with the glyph's coverage as alpha.
        for (int i = 0; i < c.width * 32; i++) ASSERT_EQ(texture->pixels[i] & kClear, kClear) << c.text << " " << i;
    }
}

TEST_F(BitmapFontTest, GlyphCellsCopyTheStrip) {
    struct Case {
        const char* text;
        int glyph;  // index in the charset
    };
    for (const Case& c : {Case{"a", 0}, Case{"\xF1", 13}, Case{"n", 14}, Case{"]", 48}, Case{"\"", 46}}) {
        std::unique_ptr<MemoryTexture> texture(font.RenderText(c.text));
        ASSERT_NE(texture, nullptr) << c.glyph;
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) ASSERT_EQ(texture->pixels[y * 33 + x], glyphPixel(c.glyph, x, y)) << c.glyph;
            ASSERT_EQ(texture->pixels[y * 33 + 32], kClear) << c.glyph;
        }
    }
    // A space is transparent white; the glyph after it starts at column 30.
    std::unique_ptr<MemoryTexture> texture(font.RenderText(" b"));
    ASSERT_NE(texture, nullptr);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 30; x++) ASSERT_EQ(texture->pixels[y * 63 + x], kClear);
        for (int x = 0; x < 32; x++) ASSERT_EQ(texture->pixels[y * 63 + 30 + x], glyphPixel(1, x, y));
    }
}

TEST_F(BitmapFontTest, UndefinedBytesGiveNoTexture) {
    for (const char* text : {"A", "korvan 1O", "abc\n", "tab\there", "\xF2", "ok~"})
        EXPECT_EQ(font.RenderText(text), nullptr) << text;
    BitmapFont unset;
    EXPECT_EQ(unset.RenderText("a"), nullptr);
}

TEST(BitmapFontCharsetTest, CharsetIndex) {
    struct Case {
        uint8_t c;
        int index;
    };
    for (const Case& c : {Case{'a', 0}, Case{'m', 12}, Case{0xF1, 13}, Case{'n', 14}, Case{'z', 26}, Case{'0', 27},
                          Case{'.', 37}, Case{'!', 45}, Case{'"', 46}, Case{']', 48}, Case{'A', -1}, Case{' ', -1},
                          Case{0, -1}})
        EXPECT_EQ(BitmapFont::charsetIndex(fontCharset, c.c), c.index) << int(c.c);
    EXPECT_EQ(std::strlen(fontCharset), 49u);
}

// The glyphs are shown about 12 pixels high, minified 2.7 times without
// mipmaps: they need empty side columns and strokes several pixels thick.
TEST(FontStripTest, GlyphsHaveEmptySidesAndThickStrokes) {
    EXPECT_EQ(fontData[0] | fontData[1] << 8, 32);
    EXPECT_EQ(fontData[2] | fontData[3] << 8, 1568);
    const uint8_t* cov = fontData + 4;
    for (int g = 0; g < 49; g++) {
        char c = fontCharset[g];
        int ink = 0, longestRun = 0;
        for (int y = 0; y < 32; y++) {
            EXPECT_EQ(cov[(g * 32 + y) * 32 + 0], 0) << "glyph " << g << " row " << y;
            EXPECT_EQ(cov[(g * 32 + y) * 32 + 31], 0) << "glyph " << g << " row " << y;
            int run = 0;
            for (int x = 0; x < 32; x++) {
                bool solid = cov[(g * 32 + y) * 32 + x] >= 128;
                ink += solid;
                run = solid ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
            }
        }
        EXPECT_GT(ink, 12) << "glyph " << g << " '" << c << "' is nearly empty";
        // Every letter and digit has a stroke at least 4 pixels across.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<uint8_t>(c) == 0xF1) {
            EXPECT_GE(longestRun, 4) << "glyph " << g << " '" << c << "'";
        }
    }
}

}  // namespace
