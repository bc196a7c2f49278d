// scenes_text_test.cpp -- the block wall scenes and the typed text: reveal
// timing, the greetings restart, the fade and title alphas, the emblem steps
// and the red panel of each block scene.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/texts.h"
#include "harness/gl_test_window.h"
#include "scenes/block_scenes.h"
#include "scenes/invitation_text_scene.h"
#include "scenes/timeline.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

TEST(TextRevealTest, CharactersFallDueEvery76MsFromTheBlockStart) {
    // The block starts at song time 1000 in every case.
    struct Case {
        const char* text;
        uint16_t revealed;
        uint32_t last, t;
        int placed;
        uint16_t revealedAfter;
        uint32_t lastAfter;
    };
    const Case cases[] = {
        {"abc", 0, 0, 999, 0, 0, 0},             // before the block's start
        {"abc", 0, 0, 1000, 1, 1, 1000},         // the first is due at the start
        {"abc", 1, 1000, 1075, 0, 1, 1000},      // 75 ms later: not yet
        {"abc", 1, 1000, 1076, 1, 2, 1076},      // 76 ms: the next one
        {"abcd", 0, 0, 1162, 3, 3, 1152},        // a late frame places all that are due,
                                                 // the last at its own due time
        {"ab\ncd", 1, 1000, 1076, 1, 3, 1076},  // the line break goes with the 'b'
        {"a\n\n\nb", 0, 0, 1000, 1, 4, 1000}, // empty lines in a row pass at once
        {"ab", 2, 1076, 5000, 0, 2, 1076},       // complete: nothing more
        {"a\n", 0, 0, 5000, 1, 2, 1000},        // stops at the terminating zero
    };
    for (const Case& c : cases) {
        TextReveal reveal = {c.revealed, c.last};
        EXPECT_EQ(advanceReveal(reveal, c.text, c.t, 1000), c.placed) << c.text << " t=" << c.t;
        EXPECT_EQ(reveal.revealed, c.revealedAfter) << c.text << " t=" << c.t;
        EXPECT_EQ(reveal.lastRevealMs, c.lastAfter) << c.text << " t=" << c.t;
    }
}

// Frames at the song times a program drawing `fps` frames a second reads:
// the audible block's end, 19 ms of song time per 20 ms of audio.
std::vector<uint32_t> frameTimes(double fps, uint32_t fromMs, uint32_t toMs) {
    std::vector<uint32_t> times;
    const double audioStep = 1000.0 / fps;
    for (double audio = fromMs * 20.0 / 19.0; ; audio += audioStep) {
        const uint32_t t = (static_cast<uint32_t>(audio) / 20 + 1) * timeline::kSongMsPerTick;
        if (t >= toMs) break;
        times.push_back(t);
    }
    return times;
}

TEST(TextRevealTest, SameTextAtEveryFrameRate) {
    struct Block {
        const char* text;
        timeline::Window window;  // the end is exclusive
    };
    const Block blocks[] = {{invitationText, timeline::kInvitationBlock}, {greetingsText, timeline::kGreetingsBlock}};
    for (const Block& block : blocks) {
        const uint16_t n = static_cast<uint16_t>(std::strlen(block.text));
        const uint32_t start = timeline::SongMsAt(block.window.start);
        const uint32_t end = timeline::SongMsAt(block.window.end);
        for (double fps : {60.0, 30.0, 16.0, 5.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << block.text[0] << block.text[1] << "... at " << fps << " fps");
            TextReveal reveal = {0, 0};
            // What frames drawn at every millisecond show.
            TextReveal dense = {0, 0};
            uint32_t denseMs = start;
            const std::vector<uint32_t> times = frameTimes(fps, start, end);
            ASSERT_FALSE(times.empty());
            for (uint32_t t : times) {
                advanceReveal(reveal, block.text, t, start);
                for (; denseMs <= t; denseMs++) advanceReveal(dense, block.text, denseMs, start);
                ASSERT_EQ(reveal.revealed, dense.revealed) << "t=" << t;
                ASSERT_EQ(reveal.lastRevealMs, dense.lastRevealMs) << "t=" << t;
                // The flying character is never one that is due to have landed.
                if (reveal.revealed < n) {
                    ASSERT_LT(t - reveal.lastRevealMs, kRevealPaceMs) << "t=" << t;
                }
                ASSERT_LE(reveal.revealed, n);
            }
            // Complete on the window's last frame, however few frames it had.
            EXPECT_EQ(reveal.revealed, n);
        }
    }
}

TEST(ClosingAlphaTest, FadeAndTitlesAtTheirBoundaries) {
    struct Case {
        int32_t since;  // ms after the start
        int alpha;
    };
    // The black rises over 18 s from the fade's start.
    const Case fades[] = {{-103000, 0}, {-1, 0}, {0, 0}, {2000, 28}, {9000, 127}, {12000, 170},
                          {18000, 255}, {97000, 255}};
    for (const Case& c : fades) EXPECT_EQ(fadeOutAlpha(timeline::kFadeOutStartMs + c.since), c.alpha) << c.since;
    // The titles only after their start, held at 0 for the first 4.5 s, then
    // up by 255 over 18.1 s.
    const Case titles[] = {{-105000, -1}, {0, -1}, {1, 0}, {4600, 0}, {7000, 34}, {10000, 76}, {16000, 161},
                           {22700, 255}, {95000, 255}};
    for (const Case& c : titles)
        EXPECT_EQ(closingTitlesAlpha(timeline::kClosingTitlesStartMs + c.since), c.alpha) << c.since;
    EXPECT_FLOAT_EQ(flyScale(0), 10.0f);
    EXPECT_FLOAT_EQ(flyScale(75), 1.0f);
}

TEST(BlockSceneTest, EmblemStepsByRowAndOrder) {
    struct Case {
        const BlockSceneStyle* style;
        SongPosition position;
        float rowSteps, orderSteps;
    };
    // A step a bar (32 rows) and a step an order since the info scene's
    // first order.
    using timeline::At;
    const uint32_t first = timeline::kEmblemFirstOrder;
    const uint32_t closing = timeline::OrderOf(timeline::kClosing.start) - first;
    const Case cases[] = {
        {&kInfoStyle, At(first, 0), 0.0f, 0.0f},
        {&kInfoStyle, At(first, 31), 0.0f, 0.0f},
        {&kInfoStyle, At(first, 32), 22.5f, 0.0f},
        {&kInfoStyle, At(first, 127), 67.5f, 0.0f},
        {&kInfoStyle, At(first + 3, 96), 67.5f, 270.0f},
        {&kClosingStyle, At(first + closing, 0), 0.0f, closing * 655.3f},
        {&kClosingStyle, At(first + closing, 64), 2.0f * 913.9f, closing * 655.3f},
        {&kClosingStyle, At(first + closing + 6, 94), 2.0f * 913.9f, (closing + 6) * 655.3f},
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
    info.position = timeline::kInfo.start + 16;
    info.elapsedMs = gSongTimeMs;
    info.PreRender();
    info.Render();
    expectColour(testgl::ReadPixel(400, 390), (128 + 103) / 2, 132 / 2, 188 / 2, "info: panel over the wall");
    expectColour(testgl::ReadPixel(400, 120), (128 + 103) / 2, 107 / 2, 116 / 2, "info: panel over a grey block");

    closing.position = timeline::kClosing.start + 16;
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
    const SongPosition invitation = timeline::kInvitationBlock.start;
    const uint32_t typingStart = timeline::SongMsAt(invitation);
    frame(invitation, typingStart + timeline::kSongMsPerTick);
    EXPECT_EQ(scene.revealed, 1);
    frame(invitation + 1, typingStart + kRevealPaceMs - 1);
    EXPECT_EQ(scene.revealed, 1);
    frame(invitation + 2, typingStart + kRevealPaceMs);
    EXPECT_EQ(scene.revealed, 2);
    const SongPosition greetings = timeline::kGreetingsBlock.start;
    const uint32_t greetingsStart = timeline::SongMsAt(greetings);
    // One frame at the block's end finds the whole invitation placed, however
    // few frames came between (the pace by frame rate is unit-tested).
    frame(timeline::AtRow(timeline::RowIndex(greetings) - 1), greetingsStart - 1);
    EXPECT_EQ(scene.revealed, std::strlen(invitationText));

    // The greetings block starts on its window's first position (the
    // invitation's end is exclusive) and restarts the layout once.
    frame(greetings, greetingsStart + timeline::kSongMsPerTick);
    EXPECT_EQ(scene.greetingsStarted, 1);
    EXPECT_EQ(scene.revealed, 1);
    frame(greetings + 1, greetingsStart + kRevealPaceMs);
    EXPECT_EQ(scene.revealed, 2);
    frame(greetings + 2, greetingsStart + 2 * kRevealPaceMs);
    EXPECT_EQ(scene.revealed, 3);

    // Past both windows nothing at all is drawn: no fade over a white frame.
    frame(timeline::kShowEnd, 130000, 1.0f);
    EXPECT_EQ(testgl::ReadPixel(20, 20) >> 8, 0xFFFFFFu);

    // Full fade and full titles over a white frame: the party's name shows
    // white on black.
    for (uint32_t t = 128000; t < 128100; t += 16) frame(timeline::kShowEnd - 1, t, 1.0f);
    uint32_t centre = 0;
    for (int x = 240; x < 400; x++) {
        uint32_t p = testgl::ReadPixel(x, 180);
        if ((p >> 24) > (centre >> 24)) centre = p;
    }
    EXPECT_GT(int(centre >> 24), 200) << "title letters";
    EXPECT_EQ(testgl::ReadPixel(20, 20) >> 8, 0u) << "faded to black " << std::hex << testgl::ReadPixel(20, 20);
}

}  // namespace
