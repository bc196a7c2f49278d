// scenes_gl_test.cpp -- rendered frames of the scenes, probed where the show fixes the pixels.
#include <gtest/gtest.h>

#include <vector>

#include "effects/effect.h"
#include "harness/gl_test_window.h"
#include "harness/song_clocks.h"
#include "scenes/credits_scene.h"
#include "scenes/grid_scene.h"
#include "scenes/logo_scene.h"
#include "scenes/timeline.h"
#include "scenes/opening_scene.h"
#include "scenes/scene_shared.h"
#include "scenes/title_text_scene.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

// A small opaque white picture: what a scene shows of it is its alpha and
// blending alone.
class WhiteTexture : public Texture {
public:
    WhiteTexture() : storage(16, 0xFFFFFFFFu) {
        pixels = storage.data();
        width = 4;
        height = 4;
        GenName();
        Upload(false);
    }
    uint8_t Step() override { return 255; }
    std::vector<uint32_t> storage;
};

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(int x, int y) {
    uint32_t p = testgl::ReadPixel(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF)};
}

#define EXPECT_RGB_NEAR(actual, expected, tolerance, what)       \
    do {                                                         \
        Rgb a_ = (actual);                                       \
        Rgb e_ = (expected);                                     \
        EXPECT_NEAR(a_.r, e_.r, tolerance) << what << " (red)";   \
        EXPECT_NEAR(a_.g, e_.g, tolerance) << what << " (green)"; \
        EXPECT_NEAR(a_.b, e_.b, tolerance) << what << " (blue)";  \
    } while (0)

const Rgb kClearBlue = {2, 50, 146};

class SceneFrameTest : public ::testing::Test {
protected:
    // One window for the suite; each test starts from the window's initial
    // GL state.
    static void SetUpTestSuite() { window = testgl::OpenWindow(); }
    static void TearDownTestSuite() {
        testgl::CloseWindow(window);
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        // The state the window starts the show with.
        window->Resize(640, 480);
        window->InitGL();
        system = new EffectSystem();
        system->clock = &clock;
    }
    void TearDown() override {
        delete system;
        system = nullptr;
    }
    bool frame(SongPosition position, uint32_t time) {
        clock.position = position;
        clock.time = time;
        return system->Frame();
    }
    // Stands for whatever an earlier frame left in the buffer.
    static void fillWhite() {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    static GLWindow* window;
    EffectSystem* system = nullptr;
    ManualClock clock;
};

GLWindow* SceneFrameTest::window = nullptr;

TEST_F(SceneFrameTest, OpeningFadesInFromBlackAndOutIntoBlue) {
    OpeningScene* opening = new OpeningScene();
    system->Init();
    WhiteTexture white;
    struct Case {
        const char* what;
        bool picture;
        SongPosition position;
        uint32_t t;
        Rgb expected;
    };
    const SongPosition fadeOut = timeline::kOpeningFadeOut;
    const float a = (timeline::kOpeningBlueMs - 4800) / 2800.0f;
    const Case cases[] = {
        {"song start: black, not the clear colour", true, 0, 0, {0, 0, 0}},
        {"half way in", true, 25, 1500, {128, 128, 128}},
        {"full strength until the fade-out row", true, fadeOut - 1, 4740, {255, 255, 255}},
        {"the fade-out row mixes over the blue", true, fadeOut, 4800,
         {int(255 * a + 2 * (1 - a) + 0.5f), int(255 * a + 50 * (1 - a) + 0.5f), int(255 * a + 146 * (1 - a) + 0.5f)}},
        {"gone from the blue's time", true, fadeOut + 20, timeline::kOpeningBlueMs, kClearBlue},
        {"gone for the rest of the window", true, timeline::kOpening.end - 1, timeline::kOpeningBlueMs + 350,
         kClearBlue},
        {"no picture: only the clear colour", false, 0, 0, kClearBlue},
    };
    for (const Case& c : cases) {
        opening->texture = c.picture ? &white : nullptr;
        fillWhite();
        ASSERT_TRUE(frame(c.position, c.t));
        EXPECT_RGB_NEAR(pixelAt(320, 240), c.expected, 2, c.what);
        EXPECT_RGB_NEAR(pixelAt(0, 0), c.expected, 2, c.what);
        EXPECT_RGB_NEAR(pixelAt(639, 479), c.expected, 2, c.what);
    }
    // Back in the 3D projection with the depth test on for the next scene.
    EXPECT_EQ(window->perspective, 1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(SceneFrameTest, GridClearHidesTheOpeningAtTheSharedRow) {
    OpeningScene* opening = new OpeningScene();
    GridScene* grid = new GridScene();
    system->Init();
    WhiteTexture white;
    opening->texture = &white;
    grid->texture = &white;
    // On the row they share both run; with a song time of 5000 ms the
    // opening would still show its picture at alpha 0.82.
    struct Case {
        bool gridEnabled;
        bool openingVisible;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        grid->enabled = c.gridEnabled ? 1 : 0;
        ASSERT_TRUE(frame(timeline::kGrid.start, 5000));
        for (int y = 0; y < 480; y += 60) {
            for (int x = 0; x < 640; x += 80) {
                Rgb p = pixelAt(x, y);
                if (c.openingVisible) {
                    EXPECT_GT(p.r, 150) << x << "," << y;
                } else {
                    // Only the clear colour or the grid's pure blue.
                    EXPECT_LE(p.r, 3) << x << "," << y;
                }
            }
        }
    }
    // The grid's middle is modulated to blue alone.
    EXPECT_RGB_NEAR(pixelAt(320, 240), (Rgb{0, 0, 255}), 2, "grid centre");
}

TEST_F(SceneFrameTest, TitleClearHidesTheGridAtTheSharedRow) {
    GridScene* grid = new GridScene();
    new TitleTextScene();
    system->Init();
    WhiteTexture white;
    grid->texture = &white;
    // The grid's pure blue shows only when the title scene does not clear.
    auto gridPixels = [] {
        int count = 0;
        for (int y = 0; y < 480; y += 20)
            for (int x = 0; x < 640; x += 20) {
                Rgb p = pixelAt(x, y);
                if (p.r <= 3 && p.g <= 3 && p.b >= 250) count++;
            }
        return count;
    };
    const SongPosition shared = timeline::kTitleText.start;
    const SongPosition before = timeline::AtRow(timeline::RowIndex(shared) - 1);
    ASSERT_TRUE(frame(before, timeline::SongMsAt(before) + timeline::kSongMsPerTick));
    EXPECT_GT(gridPixels(), 100);
    ASSERT_TRUE(frame(shared, timeline::SongMsAt(shared) + timeline::kSongMsPerTick));
    EXPECT_EQ(gridPixels(), 0);
}

TEST_F(SceneFrameTest, CornerOverlayStripes) {
    struct Case {
        scenes::CornerOverlay variant;
        int x, y;
        int value;  // grey level; the background is white for the dark variant, black for the light one
    };
    const auto D = scenes::CornerOverlay::Dark;
    const auto L = scenes::CornerOverlay::Light;
    const Case cases[] = {
        {D, 592, 10, 127}, {D, 596, 10, 255}, {D, 602, 10, 127}, {D, 608, 10, 255}, {D, 620, 10, 127},
        {D, 635, 10, 255}, {D, 10, 432, 127}, {D, 10, 436, 255}, {D, 10, 460, 127}, {D, 10, 475, 255},
        {D, 592, 432, 63},  // two stripes cross
        {D, 320, 240, 255}, {L, 20, 300, 128}, {L, 32, 300, 0},  {L, 38, 300, 128}, {L, 47, 300, 128},
        {L, 52, 300, 0},    {L, 300, 20, 128}, {L, 300, 44, 0},  {L, 300, 47, 128}, {L, 47, 47, 192},
        {L, 320, 240, 0},
    };
    for (scenes::CornerOverlay variant : {D, L}) {
        const float background = variant == D ? 1.0f : 0.0f;
        glClearColor(background, background, background, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scenes::drawCornerOverlay(variant, 0);
        for (const Case& c : cases) {
            if (c.variant != variant) continue;
            EXPECT_RGB_NEAR(pixelAt(c.x, c.y), (Rgb{c.value, c.value, c.value}), 2,
                            (variant == D ? "dark " : "light ") << c.x << "," << c.y);
        }
        // The state the next drawing step can rely on.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLfloat lineWidth = 0;
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        EXPECT_EQ(lineWidth, 1.0f);
        EXPECT_EQ(window->perspective, 1);
    }
}

TEST_F(SceneFrameTest, VeilOverThePreviousPicture) {
    LogoScene* logos = new LogoScene();
    system->Init();
    const uint32_t start = timeline::SongMsAt(timeline::kLogos.start) + timeline::kSongMsPerTick;
    ASSERT_TRUE(frame(timeline::kLogos.start, start));
    EXPECT_EQ(logos->sceneStartMs, start);
    struct Case {
        uint32_t d;
        int value;  // what is left of a white picture
    };
    const Case cases[] = {{5000, 0}, {5020, 1}, {7000, 100}, {9900, 245}, {20000, 245}};
    for (const Case& c : cases) {
        for (LogoSlot& slot : logos->logos) slot.active = 0;  // nothing flies in this frame
        fillWhite();
        // The trail phase relies on the picture surviving the buffer swap.
        window->Swap();
        ASSERT_TRUE(frame(timeline::kLogos.start + 16, start + c.d));
        EXPECT_RGB_NEAR(pixelAt(320, 240), (Rgb{c.value, c.value, c.value}), 1, "d = " << c.d);
        EXPECT_RGB_NEAR(pixelAt(10, 10), (Rgb{c.value, c.value, c.value}), 1, "d = " << c.d);
    }
    // Before d = 5000 the frame is cleared to black each time.
    fillWhite();
    ASSERT_TRUE(frame(timeline::kLogos.start + 16, start + 4999));
    EXPECT_RGB_NEAR(pixelAt(10, 10), (Rgb{0, 0, 0}), 1, "d = 4999");
}

TEST_F(SceneFrameTest, LogoFromInitIsDrawnOnceAtItsSpawnPlace) {
    LogoScene* logos = new LogoScene();
    system->Init();  // at song time 0
    WhiteTexture white;
    for (LogoSlot& slot : logos->logos) slot.active = 0;
    logos->logos[0] = LogoSlot{1, 0.0f, 0.0f, -60.0f, &white};

    // The first frame of the window (the first block at order 5, row 0)
    // draws it where Init put it, then moves it by the whole song time so
    // far, past the camera.
    const uint32_t first = timeline::SongMsAt(timeline::kLogos.start) + timeline::kSongMsPerTick;
    ASSERT_TRUE(frame(timeline::kLogos.start, first));
    EXPECT_RGB_NEAR(pixelAt(320, 240), (Rgb{255, 255, 255}), 2, "logo on the first frame");
    EXPECT_EQ(logos->logos[0].active, 1);
    EXPECT_NEAR(logos->logos[0].z, -60.0f + first * 0.02f, 1e-3);
    EXPECT_EQ(logos->texture, &white);
    EXPECT_EQ(logos->lastUpdateMs, first);
    // Another frame within the same block shows the same, and moves nothing.
    ASSERT_TRUE(frame(timeline::kLogos.start, first + timeline::kSongMsPerTick - 1));
    EXPECT_RGB_NEAR(pixelAt(320, 240), (Rgb{255, 255, 255}), 2, "logo on a second frame of the block");
    EXPECT_EQ(logos->lastUpdateMs, first);
    ASSERT_TRUE(frame(timeline::kLogos.start + 1, first + timeline::kSongMsPerTick));
    EXPECT_EQ(logos->logos[0].active, 0);
}

// The credit pictures as 8 x 4 opaque white images in memory, so that what
// shows is the scene's alpha and blending alone.
class CreditsFrameTest : public SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        for (int i = 0; i < 2 + 8 * 4; i++) image[i] = 0xFFFFFFFFu;
        image[0] = 8;  // width
        image[1] = 4;  // height
        static const char* const keys[] = {"codeTGA",  "gfxTGA",     "musicTGA", "vorlaneTGA", "quellartTGA",
                                           "pimTGA",   "orvelTGA",   "rostikTGA", "mavoTGA",   "korvan10TGA",
                                           "invtroTGA"};
        size_t n = 0;
        for (const char* key : keys) table[n++] = {reinterpret_cast<const char*>(image), kTextureMemory, key};
        table[n] = {nullptr, 0, nullptr};
        // A manager of our own; the window's comes back afterwards.
        windowTextures = gTextureManager;
        textures = new TextureManager();
        textures->table = table;
        ASSERT_TRUE(textures->Init());
        while (textures->LoadStep() < 1000) {
        }
        testgl::ClearMessages();
    }
    void TearDown() override {
        delete textures;
        gTextureManager = windowTextures;
        SceneFrameTest::TearDown();
    }
    static void fill(float grey) {
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    uint32_t image[2 + 8 * 4];
    TextureEntry table[12];
    TextureManager* textures = nullptr;
    TextureManager* windowTextures = nullptr;
};

TEST_F(CreditsFrameTest, PictureFadesFromItsStartRowAndIsGoneAfter1275Ms) {
    new CreditsScene();
    system->Init();
    // The first picture's cue row and the one after renew the mark; the fade
    // runs from their end.
    const SongPosition cue = timeline::kCreditCues[0];
    const uint32_t origin = timeline::SongMsAt(cue + 2);
    struct Case {
        uint32_t t;
        int value;
    };
    const Case cases[] = {
        {timeline::SongMsAt(cue) + timeline::kSongMsPerTick, 255},  // drawn opaque on its start row
        {origin + 637, 128},                                        // 255 - 127
        {origin + 1274, 1},                                         // the last visible step
        {origin + 1275, 0},                                         // gone
    };
    for (const Case& c : cases) {
        fill(0.0f);
        ASSERT_TRUE(frame(timeline::PositionAtSongMs(c.t), c.t));
        // codeTGA is centred at (210, 100) at twice its size: 16 x 8 pixels.
        EXPECT_RGB_NEAR(pixelAt(210, 100), (Rgb{c.value, c.value, c.value}), 1, "t = " << c.t);
        EXPECT_RGB_NEAR(pixelAt(203, 97), (Rgb{c.value, c.value, c.value}), 1, "t = " << c.t);
        EXPECT_RGB_NEAR(pixelAt(210, 106), (Rgb{0, 0, 0}), 1, "below the picture");
        EXPECT_RGB_NEAR(pixelAt(220, 100), (Rgb{0, 0, 0}), 1, "beside the picture");
    }
    EXPECT_TRUE(testgl::Messages().empty()) << testgl::Messages().front();
}

TEST_F(CreditsFrameTest, InvertingBlendShowsWhiteAsASilhouette) {
    new CreditsScene();
    system->Init();
    struct Case {
        const char* what;
        SongPosition position;
        int x, y;
        float background;
        int value;
    };
    // Each on its cue row: the credit steps of the schedule, one per cue.
    const SongPosition* cue = timeline::kCreditCues;
    const Case cases[] = {
        {"musicTGA, inverted", cue[8], 210, 100, 1.0f, 0},
        {"mavoTGA drawn with the blend music left", cue[9], 430, 380, 1.0f, 0},
        {"vorlaneTGA, normal blend again", cue[10], 210, 100, 0.0f, 255},
        {"quellartTGA, normal blend", cue[1], 430, 380, 0.0f, 255},
    };
    for (const Case& c : cases) {
        fill(c.background);
        ASSERT_TRUE(frame(c.position, timeline::SongMsAt(c.position) + timeline::kSongMsPerTick));
        EXPECT_RGB_NEAR(pixelAt(c.x, c.y), (Rgb{c.value, c.value, c.value}), 1, c.what);
    }
}

}  // namespace
