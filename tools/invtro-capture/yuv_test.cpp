// yuv_test.cpp -- the capture's RGBA to I420 conversion: the BT.601 video
// range values of the primaries, the 2 x 2 mean of the colour, and where
// each plane's samples land.
#include "yuv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Yuv {
    int y, u, v;
};

// Converts a frame and returns the planes, Y then U then V.
std::vector<uint8_t> convert(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3 / 2, 0xEE);
    const size_t luma = static_cast<size_t>(width) * height;
    capture::RgbaToI420(rgba.data(), width, height, out.data(), out.data() + luma, out.data() + luma + luma / 4);
    return out;
}

TEST(RgbaToI420, FlatColoursTakeTheVideoRangeValues) {
    struct Case {
        uint8_t r, g, b;
        Yuv want;
    };
    // The usual 8-bit BT.601 values: black and white at the range's ends,
    // every grey without colour, the primaries and secondaries.
    const Case cases[] = {
        {0, 0, 0, {16, 128, 128}},       {255, 255, 255, {235, 128, 128}}, {128, 128, 128, {126, 128, 128}},
        {1, 1, 1, {17, 128, 128}},       {255, 0, 0, {81, 90, 240}},       {0, 255, 0, {145, 54, 34}},
        {0, 0, 255, {41, 240, 110}},     {255, 255, 0, {210, 16, 146}},    {0, 255, 255, {170, 166, 16}},
        {255, 0, 255, {106, 202, 222}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 4; i++) rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        const std::vector<uint8_t> out = convert(rgba, 2, 2);
        SCOPED_TRACE(testing::Message() << "rgb " << int(c.r) << "," << int(c.g) << "," << int(c.b));
        for (int i = 0; i < 4; i++) EXPECT_EQ(out[i], c.want.y);
        EXPECT_EQ(out[4], c.want.u);
        EXPECT_EQ(out[5], c.want.v);
    }
}

TEST(RgbaToI420, EachPixelKeepsItsLumaAndEachBlockTakesItsMeanColour) {
    // 4 x 4: the left 2 x 2 block black and white in a checkerboard (a grey
    // mean), the others flat red, green and blue; alpha is ignored.
    const int w = 4, h = 4;
    std::vector<uint8_t> rgba(w * h * 4);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &rgba[(y * w + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = static_cast<uint8_t>(x * 50 + y);
    };
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            if (y < 2 && x < 2) {
                const uint8_t level = (x + y) % 2 ? 255 : 0;
                set(x, y, level, level, level);
            } else if (y < 2) {
                set(x, y, 255, 0, 0);
            } else if (x < 2) {
                set(x, y, 0, 255, 0);
            } else {
                set(x, y, 0, 0, 255);
            }
        }
    }
    const std::vector<uint8_t> out = convert(rgba, w, h);
    const std::vector<uint8_t> wantY = {16, 235, 81, 81, 235, 16, 81, 81, 145, 145, 41, 41, 145, 145, 41, 41};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16), wantY);
    // U then V, a row of two blocks per plane row.
    const std::vector<uint8_t> wantU = {128, 90, 54, 240}, wantV = {128, 240, 34, 110};
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.begin() + 20), wantU);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 20, out.begin() + 24), wantV);
}

}  // namespace
