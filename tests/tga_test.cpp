// tga_test.cpp -- TGA decoding: layouts, slices and progress, bad files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/tga_fixture.h"
#include "textures/texture.h"

namespace {

using Pixels = std::vector<uint32_t>;

// Opens and steps a file to completion; the progress values seen go to
// `progress` when given.
Pixels decode(const std::string& path, bool* opened = nullptr, std::vector<int>* progress = nullptr,
              uint16_t* w = nullptr, uint16_t* h = nullptr) {
    TgaFileTexture texture;
    bool ok = texture.Open(path.c_str());
    if (opened) *opened = ok;
    for (int calls = 0; calls < 10000; calls++) {
        uint8_t p = texture.Step();
        if (progress) progress->push_back(p);
        if (p == 255) break;
    }
    EXPECT_FALSE(texture.FileOpen()) << "file left open after decoding";
    if (w) *w = texture.width;
    if (h) *h = texture.height;
    if (!texture.pixels) return {};
    return Pixels(texture.pixels, texture.pixels + static_cast<size_t>(texture.width) * texture.height);
}

// A 3 x 2 picture, top row first: A B C / D E F.
const uint32_t A = 0x11223344, B = 0x55667788, C = 0x99AABBCC, D = 0xFF000001, E = 0x80FEDCBA, F = 0x00010203;

std::vector<uint8_t> rawBody(std::initializer_list<uint32_t> stored, uint8_t depth) {
    std::vector<uint8_t> body;
    for (uint32_t p : stored) tgafix::Put(body, p, depth);
    return body;
}

TEST(TgaDecoderTest, LayoutsDecodeToTopRowFirstLeftToRight) {
    const uint32_t P = 0xC0102030, Q = 0x01020304, R = 0xFFFFFF00;
    auto rle = [](uint8_t depth) {
        // A run of 4 that crosses the end of the first row, then 2 raw pixels.
        std::vector<uint8_t> body = {0x83};
        tgafix::Put(body, P, depth);
        body.push_back(0x01);
        tgafix::Put(body, Q, depth);
        tgafix::Put(body, R, depth);
        return body;
    };
    auto noAlpha = [](uint32_t p) { return p & 0x00FFFFFFu; };
    struct Case {
        const char* name;
        uint8_t type, depth, descriptor;
        std::vector<uint8_t> body;
        Pixels expected;
    };
    const Case cases[] = {
        {"raw32_bottom_up", 2, 32, 0x08, rawBody({D, E, F, A, B, C}, 32), {A, B, C, D, E, F}},
        {"raw32_top_down", 2, 32, 0x28, rawBody({A, B, C, D, E, F}, 32), {A, B, C, D, E, F}},
        {"raw32_right_to_left", 2, 32, 0x18, rawBody({F, E, D, C, B, A}, 32), {A, B, C, D, E, F}},
        {"raw32_top_down_right_to_left", 2, 32, 0x38, rawBody({C, B, A, F, E, D}, 32), {A, B, C, D, E, F}},
        {"raw24_alpha_zero", 2, 24, 0x20, rawBody({A, B, C, D, E, F}, 24),
         {noAlpha(A), noAlpha(B), noAlpha(C), noAlpha(D), noAlpha(E), noAlpha(F)}},
        {"rle32_top_down_run_crosses_row", 10, 32, 0x28, rle(32), {P, P, P, P, Q, R}},
        {"rle32_bottom_up_run_crosses_row", 10, 32, 0x08, rle(32), {P, Q, R, P, P, P}},
        {"rle32_right_to_left", 10, 32, 0x38, rle(32), {P, P, P, R, Q, P}},
        {"rle24_alpha_zero", 10, 24, 0x20, rle(24), {noAlpha(P), noAlpha(P), noAlpha(P), noAlpha(P), noAlpha(Q), noAlpha(R)}},
    };
    for (const Case& c : cases) {
        std::string path = tgafix::Write(c.name, tgafix::File(c.type, 3, 2, c.depth, c.descriptor, c.body));
        bool opened = false;
        EXPECT_EQ(decode(path, &opened), c.expected) << c.name;
        EXPECT_TRUE(opened) << c.name;
    }
}

TEST(TgaDecoderTest, ImageIdIsSkipped) {
    std::vector<uint8_t> body = {'i', 'd', '!'};
    std::vector<uint8_t> pixels = rawBody({A, B, C, D, E, F}, 32);
    body.insert(body.end(), pixels.begin(), pixels.end());
    std::string path = tgafix::Write("image_id", tgafix::File(2, 3, 2, 32, 0x28, body, 3));
    EXPECT_EQ(decode(path), (Pixels{A, B, C, D, E, F}));
}

// Progress values of successive Step calls: 25 per call, 255 on the call
// that completes the image.
TEST(TgaDecoderTest, SlicesAndProgress) {
    struct Case {
        const char* name;
        uint8_t type;
        uint16_t width, height;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {"one_row", 2, 4, 1, {255}},
        {"nine_rows", 2, 4, 9, {25, 50, 75, 100, 125, 150, 175, 200, 255}},
        // 20 rows: 3 rows per call.
        {"twenty_rows", 2, 4, 20, {25, 50, 75, 100, 125, 150, 255}},
        // 100 one-pixel raw packets over 100 pixels: budget 10 pixels per call.
        {"rle_small_packets", 10, 10, 10, {25, 50, 75, 100, 125, 150, 175, 200, 225, 255}},
        // Under ten pixels: at least one pixel of budget per call, so that
        // decoding moves on packet by packet.
        {"rle_tiny", 10, 2, 2, {25, 50, 255}},
        // 200 rows: 21 per call, never 255 before the last.
        {"two_hundred_rows", 2, 1, 200, {25, 50, 75, 100, 125, 150, 175, 200, 225, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body;
        uint32_t count = static_cast<uint32_t>(c.width) * c.height;
        Pixels expected;
        for (uint32_t i = 0; i < count; i++) {
            uint32_t p = 0xFF000000u | i;
            if (c.type == 10) body.push_back(0x00);
            tgafix::Put(body, p, 32);
            expected.push_back(p);
        }
        std::string path = tgafix::Write(c.name, tgafix::File(c.type, c.width, c.height, 32, 0x28, body));
        std::vector<int> progress;
        EXPECT_EQ(decode(path, nullptr, &progress), expected) << c.name;
        EXPECT_EQ(progress, c.progress) << c.name;
    }
}

TEST(TgaDecoderTest, RunLengthSliceFinishesItsPacket) {
    // 1000 pixels, budget 100 per call: a run of 128 from pixel 0 overshoots
    // the first slice, and the next slice starts after it.
    std::vector<uint8_t> body;
    for (int i = 0; i < 7; i++) {
        body.push_back(0xFF);
        tgafix::Put(body, 0xFF000000u | static_cast<uint32_t>(i), 32);
    }
    body.push_back(0x80 | 103);  // 7 x 128 + 104 = 1000
    tgafix::Put(body, 0xFF0000FFu, 32);
    std::string path = tgafix::Write("rle_overshoot", tgafix::File(10, 100, 10, 32, 0x28, body));
    TgaFileTexture texture;
    ASSERT_TRUE(texture.Open(path.c_str()));
    EXPECT_EQ(texture.Step(), 25);
    EXPECT_EQ(texture.PixelsStored(), 128u);  // one packet: 0 is not above the budget of 100
    EXPECT_EQ(texture.Step(), 50);
    EXPECT_EQ(texture.PixelsStored(), 256u);
    int calls = 2;
    while (texture.Step() != 255) calls++;
    EXPECT_LE(calls, 11);
    EXPECT_EQ(texture.pixels[999], 0xFF0000FFu);
    EXPECT_EQ(texture.pixels[0], 0xFF000000u);
}

TEST(TgaDecoderTest, ShortFileReadsMissingBytesAsFF) {
    // Raw: 2 x 2 with one pixel and a half present.
    std::vector<uint8_t> raw = rawBody({A}, 32);
    raw.push_back(0x01);
    raw.push_back(0x02);
    EXPECT_EQ(decode(tgafix::Write("short_raw", tgafix::File(2, 2, 2, 32, 0x28, raw))),
              (Pixels{A, 0xFFFF0201u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    // Run-length: the stream stops after one packet; the rest decodes as runs
    // of 0xFF bytes and decoding still completes.
    std::vector<uint8_t> rle = {0x80};
    tgafix::Put(rle, A, 32);
    Pixels expected(300, 0xFFFFFFFFu);
    expected[0] = A;
    EXPECT_EQ(decode(tgafix::Write("short_rle", tgafix::File(10, 30, 10, 32, 0x28, rle))), expected);
    // A file that ends inside the header is not a picture.
    bool opened = true;
    EXPECT_TRUE(decode(tgafix::Write("short_header", {0, 0, 2, 0, 0}), &opened).empty());
    EXPECT_FALSE(opened);
}

TEST(TgaDecoderTest, RunLengthNeverStoresPastTheLastPixel) {
    // A 2 x 1 image whose stream promises 128 + 3 pixels. Heap-checking
    // builds catch a write past the end; every build checks the contents.
    std::vector<uint8_t> body = {0xFF};
    tgafix::Put(body, B, 32);
    body.push_back(0x02);
    for (int i = 0; i < 3; i++) tgafix::Put(body, C, 32);
    EXPECT_EQ(decode(tgafix::Write("rle_overflow", tgafix::File(10, 2, 1, 32, 0x28, body))), (Pixels{B, B}));
}

TEST(TgaDecoderTest, UnsupportedFilesStayBlank) {
    std::vector<uint8_t> body = rawBody({A, B}, 32);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"colour_mapped_type", tgafix::File(1, 2, 1, 8, 0x20, {0, 1})},
        {"grey_type", tgafix::File(3, 2, 1, 8, 0x20, {0, 1})},
        {"rle_colour_mapped", tgafix::File(9, 2, 1, 8, 0x20, {0x81, 0})},
        {"true_colour_with_colour_map", tgafix::File(2, 2, 1, 32, 0x20, body, 0, 1)},
        {"depth_16", tgafix::File(2, 2, 1, 16, 0x20, {1, 2, 3, 4})},
        {"depth_8", tgafix::File(10, 2, 1, 8, 0x20, {0x81, 5})},
        {"zero_width", tgafix::File(2, 0, 5, 32, 0x20, body)},
        {"zero_height", tgafix::File(10, 5, 0, 32, 0x20, body)},
        // 65535 x 65535 would ask for 16 GiB.
        {"huge", tgafix::File(2, 0xFFFF, 0xFFFF, 32, 0x20, body)},
        {"wide", tgafix::File(10, 0xFFFF, 1, 32, 0x20, body)},
    };
    for (const Case& c : cases) {
        std::string path = tgafix::Write(c.name, c.bytes);
        TgaFileTexture texture;
        EXPECT_FALSE(texture.Open(path.c_str())) << c.name;
        EXPECT_FALSE(texture.FileOpen()) << c.name;
        EXPECT_EQ(texture.pixels, nullptr) << c.name;
        EXPECT_EQ(texture.Step(), 255) << c.name;
        EXPECT_FALSE(texture.Upload(true)) << c.name;
    }
    TgaFileTexture missing;
    EXPECT_FALSE(missing.Open("Data/no-such-picture.tga"));
    EXPECT_EQ(missing.Step(), 255);
    EXPECT_EQ(missing.pixels, nullptr);
}

}  // namespace

TEST(TgaDecoderTest, PicturesPastTheirDataKeepTheFill) {
    // Header-only files: the missing data is the end-of-file fill, stored
    // without reading on.
    struct Case {
        uint8_t type, depth;
        uint32_t fill;
    };
    const Case cases[] = {{2, 24, 0x00FFFFFFu}, {10, 32, 0xFFFFFFFFu}, {2, 32, 0xFFFFFFFFu}, {10, 24, 0x00FFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 100 + c.depth);
        const std::string path = tgafix::Write("claims_300", tgafix::File(c.type, 300, 200, c.depth, 0x20, {}));
        TgaFileTexture t;
        ASSERT_TRUE(t.Open(path.c_str()));
        int calls = 0;
        while (t.Step() != 255 && calls < 100) calls++;
        ASSERT_LT(calls, 100);
        const size_t last = static_cast<size_t>(300) * 200 - 1;
        EXPECT_EQ(t.pixels[0], c.fill);
        EXPECT_EQ(t.pixels[last / 2 + 17], c.fill);
        EXPECT_EQ(t.pixels[last], c.fill);
    }
}

TEST(TgaDecoderTest, PicturesOfTheLargestSizeAreBoundedInTotal) {
    // At most four pictures of the largest size are held at once; one freed
    // makes room again.
    const std::string path = tgafix::Write("claims_4096", tgafix::File(2, 4096, 4096, 32, 0x20, {}));
    std::vector<std::unique_ptr<TgaFileTexture>> held;
    for (int i = 0; i < 4; i++) {
        held.push_back(std::make_unique<TgaFileTexture>());
        ASSERT_TRUE(held.back()->Open(path.c_str())) << i;
    }
    TgaFileTexture refused;
    EXPECT_FALSE(refused.Open(path.c_str()));
    EXPECT_EQ(refused.pixels, nullptr);
    held.pop_back();
    TgaFileTexture again;
    EXPECT_TRUE(again.Open(path.c_str()));
}
