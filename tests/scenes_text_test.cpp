// scenes_text_test.cpp -- the block wall scenes and the typed text: reveal
// timing, the greetings restart, the fade and title alphas, the emblem steps
// and the red panel of each block scene.
#include <gtest/gtest.h>

#include <cstring>

#include "data/texts.h"
#include "harness/gl_test_window.h"
#include "scenes/block_scenes.h"
#include "scenes/invitation_text_scene.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

TEST(TextRevealTest, OneCharacterAfterMoreThan75Ms) {
    struct Case {
        const char* text;
        uint16_t revealed;
        uint32_t last, t;
        bool placed;
        uint16_t revealedAfter;
    };
    const Case cases[] = {
        {"abc", 1, 1000, 1075, false, 1},    // exactly 75 ms: not yet
        {"abc", 1, 1000, 1076, true, 2},     // 76 ms: one character
        {"abc", 0, 0, 90000, true, 1},       // first frame of a block: one, not more
        {"ab\ncd", 1, 0, 100, true, 3},      // the line break goes with the 'b'
        {"a\n\n\nb", 0, 0, 100, true, 4},    // empty lines in a row pass at once
        {"ab", 2, 0, 5000, false, 2},        // complete: nothing more
        {"a\n", 0, 0, 100, true, 2},         // stops at the terminating zero
    };
    for (const Case& c : cases) {
        TextReveal reveal = {c.revealed, c.last};
        EXPECT_EQ(advanceReveal(reveal, c.text, c.t), c.placed) << c.text << " t=" << c.t;
        EXPECT_EQ(reveal.revealed, c.revealedAfter) << c.text << " t=" << c.t;
        EXPECT_EQ(reveal.lastRevealMs, c.placed ? c.t : c.last);
    }
}

TEST(TextRevealTest, WholeInvitationNeverPassesItsLength) {
    TextReveal reveal = {0, 0};
    const uint16_t n = static_cast<uint16_t>(std::strlen(invitationText));
    int steps = 0;
    for (uint32_t t = 100; t < 200000; t += 16) {
        if (advanceReveal(reveal, invitationText, t)) steps++;
        ASSERT_LE(reveal.revealed, n);
    }
    EXPECT_EQ(reveal.revealed, n);
    // Every visible character takes one step; line breaks ride along.
    int visible = 0;
    for (const char* c = invitationText; *c; c++) visible += *c != '\n';
    EXPECT_EQ(steps, visible);
}

TEST(ClosingAlphaTest, FadeAndTitlesAtTheirBoundaries) {
    struct Case {
        uint32_t T;
        int fade, titles;
    };
    const Case cases[] = {
        {0, 0, -1},
        {102999, 0, -1},
        {103000, 0, -1},
        {112000, 127, 34},
        {105000, 28, -1},  // titles only after 105 000
        {105001, 28, 0},       // drawn, but below zero and held at 0
        {109600, 93, 0},
        {115000, 170, 76},
        {121000, 255, 161},
        {127700, 255, 255},
        {200000, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fadeOutAlpha(c.T), c.fade) << c.T;
        EXPECT_EQ(closingTitlesAlpha(c.T), c.titles) << c.T;
    }
    EXPECT_FLOAT_EQ(flyScale(0), 10.0f);
    EXPECT_FLOAT_EQ(flyScale(75), 1.0f);
}

TEST(BlockSceneTest, EmblemStepsByRowAndOrder) {
    struct Case {
        const BlockSceneStyle* style;
        SongPosition position;
        float rowSteps, orderSteps;
    };
    const Case cases[] = {
        {&kInfoStyle, 0x70000, 0.0f, 0.0f},
        {&kInfoStyle, 0x7001F, 0.0f, 0.0f},
        {&kInfoStyle, 0x70020, 22.5f, 0.0f},
        {&kInfoStyle, 0x7007F, 67.5f, 0.0f},
        {&kInfoStyle, 0xA0060, 67.5f, 270.0f},
        {&kClosingStyle, 0xB0000, 0.0f, 4.0f * 655.3f},
        {&kClosingStyle, 0xB0040, 2.0f * 913.9f, 4.0f * 655.3f},
        {&kClosingStyle, 0x11005E, 2.0f * 913.9f, 10.0f * 655.3f},
    };
    for (const Case& c : cases) {
        EmblemSteps steps = emblemSteps(*c.style, c.position);
        EXPECT_FLOAT_EQ(steps.rowSteps, c.rowSteps) << std::hex << c.position;
        EXPECT_FLOAT_EQ(steps.orderSteps, c.orderSteps) << std::hex << c.position;
    }
}

class SceneGLTest : public ::testing::Test {
protected:
    void SetUp() override { window = testgl::OpenWindow(); }
    void TearDown() override { testgl::CloseWindow(window); }
    GLWindow* window = nullptr;
};

// RGB of a pixel, each channel compared within 3.
void expectColour(uint32_t pixel, int r, int g, int b, const char* what) {
    SCOPED_TRACE(testing::Message() << what << ": pixel " << std::hex << pixel);
    EXPECT_NEAR(int(pixel >> 24), r, 3) << what;
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), g, 3) << what;
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), b, 3) << what;
}

TEST_F(SceneGLTest, RedPanelReachesLowerBehindTheInvitation) {
    ASSERT_NE(window, nullptr);
    InfoScene info;
    ClosingScene closing;
    info.Init();
    closing.Init();
    gSongTimeMs = 60000;
    // (400, 390) lies on a blue-grey wall block (palette 1), inside the
    // invitation's taller panel and below the greetings' one.
    info.position = 0x80010;
    info.elapsedMs = gSongTimeMs;
    info.PreRender();
    info.Render();
    expectColour(testgl::ReadPixel(400, 390), (128 + 103) / 2, 132 / 2, 188 / 2, "info: panel over the wall");
    expectColour(testgl::ReadPixel(400, 120), (128 + 103) / 2, 107 / 2, 116 / 2, "info: panel over a grey block");

    closing.position = 0xC0010;
    closing.elapsedMs = gSongTimeMs;
    closing.PreRender();
    closing.Render();
    expectColour(testgl::ReadPixel(400, 390), 103, 132, 188, "closing: bare wall");
    // The dark overlay's widest vertical stripe darkens by half.
    uint32_t stripe = testgl::ReadPixel(620, 200);
    EXPECT_LT(int(stripe >> 24), 80);
}

TEST_F(SceneGLTest, TextSceneTypesRestartsForGreetingsAndFades) {
    ASSERT_NE(window, nullptr);
    InvitationTextScene scene;
    ASSERT_TRUE(scene.Init());
    ASSERT_NE(scene.glyphTextures['a'], nullptr);
    ASSERT_NE(scene.glyphTextures[' '], nullptr);
    ASSERT_NE(scene.glyphTextures[0xF1], nullptr);
    EXPECT_EQ(scene.glyphTextures['A'], nullptr);
    ASSERT_NE(scene.partyNameTexture, nullptr);
    ASSERT_NE(scene.mottoTexture, nullptr);
    EXPECT_EQ(scene.partyNameTexture->width, 294);
    EXPECT_EQ(scene.mottoTexture->width, 648);

    auto frame = [&](SongPosition p, uint32_t t, float clear = 0.0f) {
        scene.position = p;
        scene.elapsedMs = t;
        gSongTimeMs = t;
        glClearColor(clear, clear, clear, clear);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.Render();
    };
    frame(0x70000, 53800);
    EXPECT_EQ(scene.revealed, 1);
    frame(0x70001, 53875);
    EXPECT_EQ(scene.revealed, 1);
    frame(0x70002, 53876);
    EXPECT_EQ(scene.revealed, 2);
    for (uint32_t t = 53900; t < 80000; t += 16) frame(0xA0000, t);
    EXPECT_EQ(scene.revealed, std::strlen(invitationText));

    // The greetings block starts on its window's first position (the
    // invitation's end is exclusive) and restarts the layout once.
    frame(0xB0000, 80010);
    EXPECT_EQ(scene.greetingsStarted, 1);
    EXPECT_EQ(scene.revealed, 1);
    frame(0xB0001, 80100);
    EXPECT_EQ(scene.revealed, 2);
    frame(0xB0002, 80200);
    EXPECT_EQ(scene.revealed, 3);

    // Past both windows nothing at all is drawn: no fade over a white frame.
    frame(0x11005F, 130000, 1.0f);
    EXPECT_EQ(testgl::ReadPixel(20, 20) >> 8, 0xFFFFFFu);

    // Full fade and full titles over a white frame: the party's name shows
    // white on black.
    for (uint32_t t = 128000; t < 128100; t += 16) frame(0x100000, t, 1.0f);
    uint32_t centre = 0;
    for (int x = 240; x < 400; x++) {
        uint32_t p = testgl::ReadPixel(x, 180);
        if ((p >> 24) > (centre >> 24)) centre = p;
    }
    EXPECT_GT(int(centre >> 24), 200) << "title letters";
    EXPECT_EQ(testgl::ReadPixel(20, 20) >> 8, 0u) << "faded to black " << std::hex << testgl::ReadPixel(20, 20);
}

}  // namespace
