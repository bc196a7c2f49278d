// texture_manager_test.cpp -- loading progress, lookups, upload conversion,
// and the in-memory textures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness/gl_test_window.h"
#include "harness/tga_fixture.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

// A top-down 32-bit raw file whose pixel i is 0xFF000000 | i.
std::string rawFixture(const std::string& name, uint16_t w, uint16_t h) {
    std::vector<uint8_t> body;
    for (uint32_t i = 0; i < static_cast<uint32_t>(w) * h; i++) tgafix::Put(body, 0xFF000000u | i, 32);
    return tgafix::Write(name, tgafix::File(2, w, h, 32, 0x28, body));
}

// The texture's level 0 as GL holds it, RGBA bytes, bottom row first.
std::vector<uint8_t> glImage(const Texture& texture) {
    texture.Bind();
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

class TextureManagerTest : public testing::Test {
protected:
    void SetUp() override {
        window = testgl::OpenWindow();
        ASSERT_NE(window, nullptr);
        testgl::ClearMessages();
    }
    void TearDown() override { testgl::CloseWindow(window); }
    GLWindow* window = nullptr;
};

TEST_F(TextureManagerTest, ProgressCountsSlicesAndMissingFilesAtOnce) {
    // Power-of-two sides, so that GL keeps the pixels as they are.
    std::string big = rawFixture("progress_big", 4, 32);  // 8 slices of 4 rows
    std::string small = rawFixture("progress_small", 2, 1);
    const TextureEntry table[] = {
        {big.c_str(), kTextureTgaFile, "big"},
        {"Data/not-there.tga", kTextureTgaFile, "missing"},
        {small.c_str(), kTextureTgaFile, "small"},
        {nullptr, 0, nullptr},
    };
    TextureManager manager;
    manager.table = table;
    ASSERT_TRUE(manager.Init());
    EXPECT_EQ(manager.count, 3);
    EXPECT_EQ(manager.totalUnits, 765u);
    std::vector<uint32_t> progress;
    for (int pass = 0; pass < 11; pass++) progress.push_back(manager.LoadStep());
    // 25, 50, ... of 765 units; the missing file's 255 in one pass; then 1000 for good.
    EXPECT_EQ(progress, (std::vector<uint32_t>{32, 65, 98, 130, 163, 196, 228, 333, 666, 1000, 1000}));

    // The finished texture was uploaded converted: GL holds the original
    // picture with its top row at the top (t = 1).
    Texture* texture = manager.Find("BIG");
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> image = glImage(*texture);
    ASSERT_EQ(image.size(), 4u * 32 * 4);
    // GL row 0 is the bottom row: row 31 of the file, first pixel 124 = 0x7C.
    EXPECT_EQ(image[0], 0x00);  // red
    EXPECT_EQ(image[2], 0x7C);  // blue
    EXPECT_EQ(image[3], 0xFF);
    EXPECT_TRUE(testgl::Messages().empty());
}

TEST_F(TextureManagerTest, TheProgramsTableLoadsEveryPicture) {
    // The table's paths are relative to the folder that holds Data/.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(INVTRO_SOURCE_DIR), 0);
    TextureManager manager;
    bool initialised = manager.Init();
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(initialised);
    ASSERT_EQ(manager.count, 20);
    EXPECT_EQ(manager.totalUnits, 5100u);
    // Files of more than ten rows take several slices: 25 * 1000 / 5100.
    EXPECT_EQ(manager.LoadStep(), 4u);
    int passes = 1;
    while (manager.LoadStep() != 1000 && passes < 1000) passes++;
    EXPECT_LT(passes, 300);
    for (int i = 0; i < 20; i++) {
        ASSERT_NE(manager.entries[i], nullptr);
        EXPECT_NE(manager.entries[i]->pixels, nullptr) << TextureTable[i].path;
        EXPECT_NE(manager.entries[i]->glName, 0u);
    }

    // Keys compare without regard to case.
    Texture* grid = manager.Find("GridTGA");
    EXPECT_NE(grid, nullptr);
    EXPECT_EQ(manager.Find("gridtga"), grid);
    EXPECT_EQ(manager.Find("GRIDTGA"), grid);
    EXPECT_EQ(manager.Find("korvan10TGA"), manager.entries[18]);
    EXPECT_TRUE(testgl::Messages().empty());
    EXPECT_EQ(manager.Find("GridTGAx"), nullptr);
    EXPECT_EQ(manager.Find("Grid"), nullptr);
    ASSERT_EQ(testgl::Messages().size(), 2u);
    EXPECT_EQ(testgl::Messages()[0], "Texture not found|GridTGAx");
    EXPECT_EQ(testgl::Messages()[1], "Texture not found|Grid");
}

TEST_F(TextureManagerTest, UnknownKindFailsInitAndStopsLoading) {
    std::string first = rawFixture("kind_first", 2, 1);
    const TextureEntry table[] = {
        {first.c_str(), kTextureTgaFile, "first"},
        {"whatever", 7, "strange"},
        {"Data/logo5.tga", kTextureTgaFile, "after"},
        {nullptr, 0, nullptr},
    };
    TextureManager manager;
    manager.table = table;
    EXPECT_FALSE(manager.Init());
    ASSERT_EQ(testgl::Messages().size(), 1u);
    EXPECT_EQ(testgl::Messages()[0], "Could not load this texture!|strange");
    EXPECT_NE(manager.entries[0], nullptr);
    EXPECT_EQ(manager.entries[1], nullptr);
    EXPECT_EQ(manager.entries[2], nullptr);
    EXPECT_EQ(manager.LoadStep(), 333u);  // the first texture, whole
    EXPECT_EQ(manager.LoadStep(), 1000u);  // the bad row ends loading
}

TEST_F(TextureManagerTest, MemoryRowsAndEmptyTables) {
    // u32 width 2, u32 height 1, then two BGRA pixels.
    uint8_t raw[8 + 8] = {2, 0, 0, 0, 1, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    const TextureEntry table[] = {
        {reinterpret_cast<const char*>(raw), kTextureMemory, "inMemory"},
        {nullptr, 0, nullptr},
    };
    TextureManager manager;
    manager.table = table;
    ASSERT_TRUE(manager.Init());
    EXPECT_EQ(manager.LoadStep(), 1000u);
    // Borrowed pixels: the upload converted the table's own memory.
    const uint8_t converted[8] = {0x30, 0x20, 0x10, 0x40, 0x70, 0x60, 0x50, 0x80};
    EXPECT_EQ(std::memcmp(raw + 8, converted, 8), 0);

    const TextureEntry empty[] = {{nullptr, 0, nullptr}};
    TextureManager none;
    none.table = empty;
    ASSERT_TRUE(none.Init());
    EXPECT_EQ(none.LoadStep(), 1000u);
    EXPECT_EQ(none.Find("anything"), nullptr);
}

TEST(TextureConversionTest, SwapRedBlueConvertsEveryPixelOddCountsIncluded) {
    for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(17), size_t(33)}) {
        std::vector<uint32_t> pixels(count + 1);
        for (size_t i = 0; i < count; i++) pixels[i] = 0x80000000u | static_cast<uint32_t>(i) << 16 | 0x5500u | 0xAAu;
        pixels[count] = 0x12345678u;  // past the end: untouched
        SwapRedBlue(pixels.data(), count);
        for (size_t i = 0; i < count; i++)
            EXPECT_EQ(pixels[i], 0x80AA5500u | static_cast<uint32_t>(i)) << "pixel " << i << " of " << count;
        EXPECT_EQ(pixels[count], 0x12345678u) << count;
    }
}

TEST_F(TextureManagerTest, ConvertingTwiceIsIdentity) {
    // 3 x 3: an odd pixel count and a middle row that stays in place.
    Image* image = new Image(3, 3, false, nullptr);
    for (uint32_t i = 0; i < 9; i++) image->pixels[i] = 0xA0000000u | (i << 16) | (0x10u * i) << 8 | (0xF0u - i);
    std::vector<uint32_t> original(image->pixels, image->pixels + 9);
    MemoryTexture texture;
    texture.Attach(image);
    EXPECT_EQ(texture.imageBorrowed, 0);
    texture.GenName();

    ASSERT_TRUE(texture.Upload(true));
    // The bottom row first, red and blue exchanged (0xAARRGGBB in memory as
    // B, G, R, A becomes R, G, B, A).
    const uint32_t converted[9] = {0xA0EA6006u, 0xA0E97007u, 0xA0E88008u, 0xA0ED3003u, 0xA0EC4004u,
                                   0xA0EB5005u, 0xA0F00000u, 0xA0EF1001u, 0xA0EE2002u};
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(texture.pixels[i], converted[i]) << "pixel " << i;
    ASSERT_TRUE(texture.Upload(true));
    EXPECT_EQ(std::vector<uint32_t>(texture.pixels, texture.pixels + 9), original);
    // Without conversion the pixels are sent as they are.
    ASSERT_TRUE(texture.Upload(false));
    EXPECT_EQ(std::vector<uint32_t>(texture.pixels, texture.pixels + 9), original);

    MemoryTexture blank;
    EXPECT_FALSE(blank.Upload(true));
}

TEST(MemoryTextureTest, LoadFromMemoryAndLoadAlpha) {
    // Width and height use their low 16 bits only.
    uint8_t raw[8 + 8] = {1, 0, 1, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    MemoryTexture borrowed;
    ASSERT_TRUE(borrowed.LoadFromMemory(raw, true));
    EXPECT_EQ(borrowed.width, 1);
    EXPECT_EQ(borrowed.height, 2);
    EXPECT_EQ(static_cast<void*>(borrowed.pixels), static_cast<void*>(raw + 8));
    EXPECT_EQ(borrowed.imageBorrowed, 1);
    EXPECT_EQ(borrowed.Step(), 255);

    {
        // Not borrowed: the texture owns a copy it can free.
        MemoryTexture owned;
        ASSERT_TRUE(owned.LoadFromMemory(raw, false));
        EXPECT_NE(static_cast<void*>(owned.pixels), static_cast<void*>(raw + 8));
        EXPECT_EQ(owned.pixels[0], 0x04030201u);
        EXPECT_EQ(owned.pixels[1], 0x08070605u);
    }

    const uint8_t alpha[4 + 6] = {3, 0, 2, 0, 0, 1, 2, 128, 254, 255};
    MemoryTexture withHeader;
    ASSERT_TRUE(withHeader.LoadAlpha(alpha, true, 99, 99));
    EXPECT_EQ(withHeader.width, 3);
    EXPECT_EQ(withHeader.height, 2);
    EXPECT_EQ(withHeader.imageBorrowed, 0);
    const uint32_t expected[6] = {0x00FFFFFF, 0x01FFFFFF, 0x02FFFFFF, 0x80FFFFFF, 0xFEFFFFFF, 0xFFFFFFFF};
    for (int i = 0; i < 6; i++) EXPECT_EQ(withHeader.pixels[i], expected[i]) << i;

    MemoryTexture noHeader;
    ASSERT_TRUE(noHeader.LoadAlpha(alpha + 4, false, 2, 3));
    EXPECT_EQ(noHeader.width, 2);
    EXPECT_EQ(noHeader.height, 3);
    for (int i = 0; i < 6; i++) EXPECT_EQ(noHeader.pixels[i], expected[i]) << i;
}

}  // namespace
