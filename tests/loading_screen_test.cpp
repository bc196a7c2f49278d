// loading_screen_test.cpp -- the loading screen drawn into a real GL context,
// the window's loading passes, and the matrix stacks around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/pictures.h"
#include "harness/gl_test_window.h"
#include "harness/tga_fixture.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"
#include "platform/gl.h"
#include "video/gl_window.h"
#include "video/loading_screen.h"

namespace {

struct Depths {
    GLint projection = 0, modelview = 0;
    bool operator==(const Depths& o) const { return projection == o.projection && modelview == o.modelview; }
};

Depths stackDepths() {
    Depths d;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &d.projection);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &d.modelview);
    return d;
}

// The bar spans x 96..544 and y 228..252 at full progress; the white frame
// 85.76..554.24 by 222.24..257.76.
constexpr int kBarLeft = 96, kBarRight = 544, kBarTop = 228, kBarBottom = 252;

bool isBlack(uint32_t rgba) { return (rgba & 0xFFFFFF00u) == 0; }

// Banner columns by their strongest alpha: clear (0), solid (200 or more)
// or in between (faint glow, not probed).
enum class Column { Clear, Solid, Faint };

std::vector<Column> bannerColumns() {
    std::vector<int> strongest(kBannerWidth, 0);
    const uint8_t* pixels = bannerData + 8;
    for (int y = 0; y < kBannerHeight; y++)
        for (int x = 0; x < kBannerWidth; x++) strongest[x] = std::max<int>(strongest[x], pixels[(y * kBannerWidth + x) * 4 + 3]);
    std::vector<Column> columns;
    for (int a : strongest) columns.push_back(a == 0 ? Column::Clear : a >= 200 ? Column::Solid : Column::Faint);
    return columns;
}

class LoadingScreenTest : public testing::Test {
protected:
    void SetUp() override {
        window = testgl::OpenWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { testgl::CloseWindow(window); }
    GLWindow* window = nullptr;
};

TEST_F(LoadingScreenTest, BarRevealsTheBannerAndTheLastFrameRestoresTheState) {
    std::vector<uint8_t> embedded(bannerData, bannerData + sizeof bannerData);
    Depths before = stackDepths();
    ASSERT_TRUE(window->loadingScreen->Init());
    Depths during = stackDepths();
    EXPECT_EQ(during.projection, before.projection + 1);
    EXPECT_EQ(during.modelview, before.modelview + 1);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // The embedded banner itself is never converted.
    EXPECT_EQ(std::memcmp(embedded.data(), bannerData, sizeof bannerData), 0);

    std::vector<Column> columns = bannerColumns();
    // Screen column of the middle of banner column c at full progress.
    auto screenX = [](int c) { return kBarLeft + static_cast<int>((c + 0.5) * 448.0 / 256.0); };

    struct Case {
        uint32_t progress;
        int revealedColumns;  // banner columns shown
    };
    for (const Case& c : {Case{0, 0}, Case{500, 128}, Case{1000, 256}}) {
        ASSERT_TRUE(window->loadingScreen->Draw(c.progress));
        // The white frame and the black inside, whatever the progress.
        EXPECT_EQ(testgl::ReadPixel(87, 240), 0xFFFFFFFFu) << c.progress;
        EXPECT_EQ(testgl::ReadPixel(320, 223), 0xFFFFFFFFu) << c.progress;
        EXPECT_EQ(testgl::ReadPixel(552, 256), 0xFFFFFFFFu) << c.progress;
        EXPECT_TRUE(isBlack(testgl::ReadPixel(93, 240))) << c.progress;
        EXPECT_TRUE(isBlack(testgl::ReadPixel(320, 226))) << c.progress;
        EXPECT_TRUE(isBlack(testgl::ReadPixel(320, 254))) << c.progress;
        // Outside the frame: the clear colour (black).
        EXPECT_TRUE(isBlack(testgl::ReadPixel(320, 200))) << c.progress;

        std::vector<uint8_t> frame = testgl::ReadFrame();
        auto lit = [&](int x) {
            for (int y = kBarTop + 1; y < kBarBottom - 1; y++) {
                const uint8_t* p = &frame[(static_cast<size_t>(y) * 640 + x) * 4];
                if (p[0] > 40 || p[1] > 40 || p[2] > 40) return true;
            }
            return false;
        };
        int shownLetters = 0;
        for (int col = 1; col < kBannerWidth - 1; col++) {
            // Only columns well inside a letter or a gap say something.
            if (columns[col - 1] != columns[col] || columns[col + 1] != columns[col] || columns[col] == Column::Faint)
                continue;
            int x = screenX(col);
            bool revealed = col < c.revealedColumns - 1;
            if (revealed && columns[col] == Column::Solid) {
                EXPECT_TRUE(lit(x)) << "progress " << c.progress << ", banner column " << col;
                shownLetters++;
            } else if (col > c.revealedColumns + 1 || columns[col] == Column::Clear) {
                EXPECT_FALSE(lit(x)) << "progress " << c.progress << ", banner column " << col;
            }
        }
        if (c.progress > 0) {
            EXPECT_GT(shownLetters, static_cast<int>(10 * c.progress / 1000)) << c.progress;
        }
    }

    EXPECT_EQ(stackDepths(), before);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(LoadingScreenTest, SecondInitShowsTheSameBanner) {
    // Every Init uploads from the pristine embedded bytes, so a second
    // loading screen is neither upside down nor red/blue exchanged.
    ASSERT_TRUE(window->loadingScreen->Init());
    window->loadingScreen->Draw(1000);
    std::vector<uint8_t> first = testgl::ReadFrame();
    ASSERT_TRUE(window->loadingScreen->Init());
    window->loadingScreen->Draw(1000);
    EXPECT_EQ(testgl::ReadFrame(), first);
}

TEST_F(LoadingScreenTest, LoadStepDrivesTheTexturesToCompletion) {
    std::vector<uint8_t> body;
    for (int i = 0; i < 4 * 30; i++) tgafix::Put(body, 0xFF00FF00u, 32);
    std::string path = tgafix::Write("loadstep", tgafix::File(2, 4, 30, 32, 0x28, body));
    const TextureEntry table[] = {{path.c_str(), kTextureTgaFile, "only"}, {nullptr, 0, nullptr}};
    window->textures->table = table;
    Depths before = stackDepths();
    ASSERT_TRUE(window->InitVideo());
    int passes = 1;
    while (!window->LoadStep()) {
        ASSERT_LT(++passes, 100);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
    EXPECT_EQ(passes, 8);  // 30 rows: 4 per slice
    EXPECT_EQ(stackDepths(), before);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(window->textures->Find("only")->pixels[0], 0xFF00FF00u);
    window->textures->table = TextureTable;
}

TEST_F(LoadingScreenTest, UnbalancedOrtho2DNeverPopsWhatWasNotPushed) {
    Depths before = stackDepths();
    window->EndOrtho2D();  // not in 2D: nothing happens
    EXPECT_EQ(stackDepths(), before);
    EXPECT_EQ(window->perspective, 1);
    window->BeginOrtho2D();
    window->BeginOrtho2D();
    window->EndOrtho2D();
    window->EndOrtho2D();
    window->EndOrtho2D();
    EXPECT_EQ(stackDepths(), before);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // After a resize the 2D space is still 640 x 480 over the whole window.
    window->Resize(320, 240);
    window->BeginOrtho2D();
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[0], 2.0 / 640.0, 1e-7);
    EXPECT_NEAR(projection[5], -2.0 / 480.0, 1e-7);
    window->EndOrtho2D();
}

// A window manager may resize the window by itself while the loading
// screen's matrices are pushed: the bar must stay, and the scenes after
// loading must get the new size's aspect, not the one from before loading.
TEST_F(LoadingScreenTest, ResizeDuringLoadingReachesTheScenesProjection) {
    std::vector<uint8_t> body;
    for (int i = 0; i < 4 * 30; i++) tgafix::Put(body, 0xFF00FF00u, 32);
    std::string path = tgafix::Write("resize", tgafix::File(2, 4, 30, 32, 0x28, body));
    const TextureEntry table[] = {{path.c_str(), kTextureTgaFile, "only"}, {nullptr, 0, nullptr}};
    window->textures->table = table;
    ASSERT_TRUE(window->InitVideo());
    ASSERT_FALSE(window->LoadStep());
    window->Resize(800, 400);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, &projection[0]);
    EXPECT_FLOAT_EQ(projection[0], 1.0f) << "the loading screen's projection was replaced";
    EXPECT_FLOAT_EQ(projection[5], -1.0f);
    int passes = 1;
    while (!window->LoadStep()) ASSERT_LT(++passes, 100);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 400);
    glGetFloatv(GL_PROJECTION_MATRIX, &projection[0]);
    // gluPerspective: [0] = f / aspect, [5] = f.
    EXPECT_NEAR(projection[5] / projection[0], 800.0 / 400.0, 1e-5);
    window->textures->table = TextureTable;
}

}  // namespace
