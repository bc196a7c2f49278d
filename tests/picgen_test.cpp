// picgen_test.cpp -- the committed pictures are exactly what the generator
// writes, and they fit the way the scenes draw them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "textures/texture.h"
#include "textures/texture_manager.h"

namespace {

// Reads the whole file in binary mode. A file that cannot be opened yields a marker string that
// includes its path, so a missing generated file and a missing committed file never compare equal,
// since their paths differ.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing: " + path + ">";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The files the generator writes, relative to the project root.
std::vector<std::string> generatedFiles() {
    std::vector<std::string> files = {"Data/LICENSE-DejaVu.txt", "src/data/LICENSE-DejaVu.txt",
                                      "src/data/banner_data.cpp", "src/data/font_data.cpp",
                                      "src/data/icon_data.cpp", "src/data/ui_font_data.cpp"};
    // TextureTable ends at the first row with a null key; every texture path before it is also a
    // file the generator must reproduce.
    for (const TextureEntry* row = TextureTable; row->key; row++) files.push_back(row->path);
    return files;
}

TEST(PicgenTest, RegeneratesTheCommittedFilesByteForByte) {
#ifndef PICGEN_PATH
    GTEST_SKIP() << "the picture generator was not built (no FreeType)";
#else
    // Each process writes into its own directory under the test temp dir, named by its process id,
    // so parallel runs do not overwrite each other's output.
    std::string out = testing::TempDir() + "picgen_" + std::to_string(getpid());
    // Both paths are wrapped in single quotes for the shell, so spaces in them survive.
    std::string command = std::string("'") + PICGEN_PATH + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& file : generatedFiles()) {
        std::string fresh = readFile(out + "/" + file);
        std::string committed = readFile(std::string(INVTRO_SOURCE_DIR) + "/" + file);
        // The sizes are compared first to give a readable failure; the contents are then compared
        // as a plain boolean, so a mismatch does not print two binary files.
        EXPECT_EQ(fresh.size(), committed.size()) << file;
        EXPECT_TRUE(fresh == committed) << file << " differs from what the generator writes";
        // Each fresh file is removed once compared, and the whole output directory is removed
        // after the loop.
        std::remove((out + "/" + file).c_str());
    }
    std::system(("rm -rf '" + out + "'").c_str());
#endif
}

// Header facts of a committed picture.
struct TgaInfo {
    int type = 0, width = 0, height = 0, depth = 0, descriptor = 0;
};

// Reads the 18-byte TGA header: byte 2 is the image type, bytes 12–15 are little-endian width and
// height, byte 16 is bits per pixel and byte 17 is the descriptor. For example, bytes 12 and 13 of
// 0x00 and 0x01 give a width of 256. A file shorter than 18 bytes leaves every field 0, so the
// depth check fails.
TgaInfo info(const std::string& relative) {
    std::string bytes = readFile(std::string(INVTRO_SOURCE_DIR) + "/" + relative);
    TgaInfo i;
    if (bytes.size() < 18) return i;
    auto b = [&](int k) { return static_cast<uint8_t>(bytes[k]); };
    i.type = b(2);
    i.width = b(12) | b(13) << 8;
    i.height = b(14) | b(15) << 8;
    i.depth = b(16);
    i.descriptor = b(17);
    return i;
}

TEST(PicgenTest, PicturesFitTheirScenes) {
    // Type 10 (run-length) or otherwise raw, and descriptor bit 0x20 (top-down) or otherwise
    // bottom-up, are tallied. The checks after the loop require the set to contain each kind at
    // least once, so the loader is run on all four.
    int runLength = 0, raw = 0, topDown = 0, bottomUp = 0;
    for (const TextureEntry* row = TextureTable; row->key; row++) {
        TgaInfo i = info(row->path);
        // 32-bit with a real alpha channel: a 24-bit file would be invisible
        // under alpha blending.
        EXPECT_EQ(i.depth, 32) << row->path;
        // The low four descriptor bits count alpha bits per pixel; 8 means a full alpha byte.
        EXPECT_EQ(i.descriptor & 0x0F, 8) << row->path;
        (i.type == 10 ? runLength : raw)++;
        (i.descriptor & 0x20 ? topDown : bottomUp)++;

        TgaFileTexture texture;
        ASSERT_TRUE(texture.Open((std::string(INVTRO_SOURCE_DIR) + "/" + row->path).c_str())) << row->path;
        // The texture is decoded step by step until Step returns 255, which ends the decode.
        while (texture.Step() != 255) {
        }
        size_t count = static_cast<size_t>(texture.width) * texture.height;
        size_t opaque = 0, clear = 0;
        for (size_t k = 0; k < count; k++) {
            // Alpha is the top byte of each 32-bit pixel.
            uint8_t a = static_cast<uint8_t>(texture.pixels[k] >> 24);
            opaque += a == 255;
            clear += a == 0;
        }
        std::string key = row->key;
        if (key == "Korvan10InitGFX") {
            EXPECT_EQ(opaque, count) << "the opening picture covers the screen";
        } else if (key == "GridTGA") {
            EXPECT_EQ(i.width, 256);
            EXPECT_EQ(i.height, 256);
            EXPECT_GT(opaque, 0u);
        } else {
            // Shapes on a transparent background.
            EXPECT_GT(opaque, count / 20) << row->path;
            // Besides the shapes, more than a tenth of the pixels must be fully clear and more
            // than a twentieth fully opaque.
            EXPECT_GT(clear, count / 10) << row->path;
        }
        // Power-of-two sides: GLU would rescale anything else.
        EXPECT_EQ(i.width & (i.width - 1), 0) << row->path;
        // x & (x - 1) is zero only for a power of two (or zero): 256 & 255 = 0, but 200 & 199 =
        // 192.
        EXPECT_EQ(i.height & (i.height - 1), 0) << row->path;
    }
    EXPECT_GT(runLength, 0);
    EXPECT_GT(raw, 0);
    EXPECT_GT(topDown, 0);
    EXPECT_GT(bottomUp, 0);

    // Credits are drawn at twice their size around (210, 100) and
    // (430, 380): at most 210 x 100 pixels or they leave the screen.
    for (const char* file : {"Data/code.tga", "Data/gfx.tga", "Data/music.tga", "Data/vorlane.tga",
                             "Data/quellart.tga", "Data/pim.tga", "Data/orvel.tga", "Data/rostik.tga",
                             "Data/mavo.tga", "Data/korvan.tga", "Data/invtro.tga"}) {
        TgaInfo i = info(file);
        EXPECT_LE(i.width, 210) << file;
        EXPECT_LE(i.height, 100) << file;
    }
}

}  // namespace
