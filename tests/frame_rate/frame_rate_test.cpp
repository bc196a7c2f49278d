// frame_rate_test.cpp -- a slow machine draws fewer frames of the same show,
// never a different show: the real program drawn at 30, 16, 10, 5 and 2
// frames a second, from the virtual audio device, against its 60 fps frames
// at the same song times, at positions in every scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/application.h"
#include "harness/frame_driver.h"
#include "harness/gl_test_window.h"
#include "scenes/invitation_text_scene.h"
#include "scenes/logo_scene.h"
#include "scenes/timeline.h"

namespace {

struct Probe {
    const char* what;
    timeline::Position at;
    // Frames are drawn from here on: far enough back for everything the
    // probe's frame carries over from earlier ones (the typed text from its
    // block's start, the logo scene from its first row).
    timeline::Position from;
    // Mean absolute difference per colour channel (0-255) to the 60 fps
    // frame that a frame at any of the lower rates stays under.
    double threshold;
};

// Drawn the same at every rate: the scenes are functions of the song time
// and the rows, and what carries over from frame to frame is stepped once a
// block of song time, whatever the frame rate.
constexpr double kSame = 0.0;
// The logo scene starts on the last frame drawn on its first row, which at
// a lower rate can be a block or two earlier: the fading cubes are at most
// two alpha steps apart (measured up to 0.72).
constexpr double kLogoStart = 1.0;
// The trails: every frame lays the veil over the last one, so fewer frames
// leave fewer, more distant copies of each logo (measured 10 at 30 fps up to
// 27 at 2 fps; with the logos spawned per frame it was 37 to 44).
constexpr double kTrails = 30.0;

// `rows` rows after p (before it when negative).
timeline::Position Rows(timeline::Position p, int rows) {
    return timeline::AtRow(static_cast<uint32_t>(static_cast<int>(timeline::RowIndex(p)) + rows));
}

// In song order (the song only moves forward), every scene and the first
// frame of each change of scenes, placed by the timeline.
using namespace timeline;
const Probe kProbes[] = {
    {"opening fading out", Rows(kOpeningFadeOut, 20), Rows(kOpeningFadeOut, 10), kSame},
    {"grid and credits begin", kCredits.start, Rows(kCredits.start, -8), kSame},
    {"credits just after a cue", Rows(kCreditCues[2], 4), Rows(kCreditCues[2], -8), kSame},
    {"credits: the music picture inverted", Rows(kCreditCues[8], 4), Rows(kCreditCues[8], -10), kSame},
    {"title begins", kTitleText.start, Rows(kTitleText.start, -8), kSame},
    {"title two rows after a pulse", Rows(kTitleText.start, kPulseOutRow + 2), kTitleText.start, kSame},
    {"title on a pulse row", Rows(kTitleText.start, kRowsPerOrder + kPulseInRow),
     Rows(kTitleText.start, kRowsPerOrder), kSame},
    {"logos over the fading cube field", Rows(kLogos.start, 32), Rows(kLogos.start, -8), kLogoStart},
    {"logos late in the first five seconds", Rows(kLogos.start, 80), Rows(kLogos.start, 32), kLogoStart},
    {"logo trails", Rows(kLogos.start, 188), Rows(kLogos.start, 148), kTrails},
    {"invitation begins", kInvitationBlock.start, Rows(kInvitationBlock.start, -8), kSame},
    {"invitation early", Rows(kInvitationBlock.start, 40), kInvitationBlock.start, kSame},
    {"invitation mid", Rows(kInvitationBlock.start, 192), Rows(kInvitationBlock.start, 40), kSame},
    {"invitation before the greetings", Rows(kGreetingsBlock.start, -8), Rows(kInvitationBlock.start, 192), kSame},
    {"greetings begin", kGreetingsBlock.start, Rows(kGreetingsBlock.start, -8), kSame},
    {"greetings early", Rows(kGreetingsBlock.start, 40), kGreetingsBlock.start, kSame},
    {"greetings as the fade starts", PositionAtSongMs(kFadeOutStartMs), Rows(kGreetingsBlock.start, 40), kSame},
    {"closing titles", Rows(kShowEnd, -35), Rows(kShowEnd, -55), kSame},
};
constexpr int kProbeCount = sizeof kProbes / sizeof kProbes[0];

// Song time between frames: 19 ms of song time per 20 ms of audio.
struct Rate {
    double fps;
    uint32_t stepMs;
};
const Rate kReference = {60.0, 16};
const Rate kRates[] = {{30.0, 32}, {16.0, 59}, {10.0, 95}, {5.0, 190}, {2.0, 475}};

// What a probe's frame showed.
struct Seen {
    std::vector<uint8_t> pixels;
    uint32_t timeMs = 0;
    int revealed = -1;  // characters the typed text placed; -1 outside its window
    uint32_t lastRevealMs = 0;
    int logoPhase = -1;  // 0 while the cube field fades, 1 in the trail phase
};

template <class Scene>
Scene* findScene() {
    for (Effect* e = gEffectHead; e; e = e->next)
        if (Scene* scene = dynamic_cast<Scene*>(e)) return scene;
    return nullptr;
}

// The whole run at one rate: one program, frames at that rate through each
// probe's stretch, the probe's frame drawn at its position's first block.
std::vector<Seen> drawAt(const Rate& rate) {
    std::vector<Seen> seen(kProbeCount);
    frames::FrameDriver driver;
    if (!driver.Start()) {
        ADD_FAILURE() << "the program did not start";
        return seen;
    }
    const InvitationTextScene* text = findScene<InvitationTextScene>();
    const LogoScene* logos = findScene<LogoScene>();
    for (int i = 0; i < kProbeCount; i++) {
        const Probe& p = kProbes[i];
        driver.Advance(timeline::SongMsAt(p.from), p.from);
        while (driver.Position() < p.at) {
            driver.Frame();
            driver.Swap();
            driver.Advance(driver.Time() + rate.stepMs, p.at);
        }
        driver.Frame();
        Seen& s = seen[i];
        s.pixels = driver.ReadFrame();
        s.timeMs = driver.Time();
        const SongPosition where = driver.Position();
        if (text && where >= timeline::kInvitationText.start && where < timeline::kInvitationText.end) {
            s.revealed = text->revealed;
            s.lastRevealMs = text->lastRevealMs;
        }
        if (logos && where >= timeline::kLogos.start && where <= timeline::kLogos.end)
            s.logoPhase = logos->elapsedMs - logos->sceneStartMs < 5000 ? 0 : 1;
        driver.Swap();
    }
    return seen;
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    uint64_t sum = 0, channels = 0;
    for (size_t i = 0; i < a.size(); i++) {
        if (i % 4 == 3) continue;  // alpha is not shown
        sum += static_cast<uint64_t>(std::abs(int(a[i]) - int(b[i])));
        channels++;
    }
    return static_cast<double>(sum) / static_cast<double>(channels);
}

TEST(FrameRateTest, EveryRateShowsTheSixtyFpsShow) {
    testgl::InitPlatformForTests();
    const std::vector<Seen> reference = drawAt(kReference);
    std::printf("%-40s", "mean difference to 60 fps");
    for (const Rate& rate : kRates) std::printf(" %7.0f fps", rate.fps);
    std::printf("\n");
    std::vector<std::vector<double>> table(kProbeCount);
    for (const Rate& rate : kRates) {
        const std::vector<Seen> seen = drawAt(rate);
        for (int i = 0; i < kProbeCount; i++) {
            const Probe& p = kProbes[i];
            const Seen& s = seen[i];
            const Seen& r = reference[i];
            SCOPED_TRACE(testing::Message() << p.what << " at " << rate.fps << " fps");
            ASSERT_EQ(s.timeMs, r.timeMs) << "not the same song time";
            EXPECT_EQ(s.revealed, r.revealed) << "typed text";
            EXPECT_EQ(s.lastRevealMs, r.lastRevealMs) << "the flying character";
            EXPECT_EQ(s.logoPhase, r.logoPhase) << "logo scene phase";
            const double d = meanDifference(s.pixels, r.pixels);
            EXPECT_LE(d, p.threshold) << "picture";
            table[i].push_back(d);
        }
    }
    for (int i = 0; i < kProbeCount; i++) {
        std::printf("%-40s", kProbes[i].what);
        for (double d : table[i]) std::printf(" %11.2f", d);
        std::printf("\n");
    }
}

}  // namespace
