// scenes_functions_test.cpp -- the scenes' formulas, tables and schedules, without GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "effects/effect.h"
#include "scenes/block_scenes.h"
#include "scenes/credits_scene.h"
#include "scenes/grid_scene.h"
#include "scenes/invitation_text_scene.h"
#include "scenes/logo_scene.h"
#include "scenes/opening_scene.h"
#include "scenes/scene_random.h"
#include "scenes/scene_shared.h"
#include "scenes/scenes.h"
#include "scenes/timeline.h"
#include "scenes/title_text_scene.h"

namespace {

TEST(SceneRandomTest, SameSequenceOnEveryPlatformAndWithinRange) {
    // The logos must not depend on the C library's generator: these are the
    // generator's own first values after a seed of 1.
    scenes::srand(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t v : expected) EXPECT_EQ(scenes::rand(), v);

    scenes::srand(kLogoSeed);
    std::vector<int32_t> first;
    int32_t low = 32767, high = 0;
    for (int i = 0; i < 20000; i++) {
        int32_t v = scenes::rand();
        if (i < 8) first.push_back(v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 0);
    EXPECT_LE(high, scenes::kRandMax);
    // Spread over the whole range (the logo thresholds assume it).
    EXPECT_LT(low, 10);
    EXPECT_GT(high, 32757);
    scenes::srand(kLogoSeed);
    for (int32_t v : first) EXPECT_EQ(scenes::rand(), v);
}

TEST(OpeningSceneTest, AlphaByTimeAndRow) {
    using timeline::kOpeningBlueMs;
    const SongPosition fadeOut = timeline::kOpeningFadeOut;
    struct Case {
        uint32_t t;
        SongPosition p;
        float alpha;
    };
    // In over 3 s until the fade-out row, then out over 2.8 s to the blue.
    const Case cases[] = {
        {0, 0, 0.0f},                                        // black at the song start
        {1500, 25, 0.5f},                                    //
        {3000, 50, 1.0f},                                    // full strength at 3 s
        {4740, fadeOut - 1, 1.58f},                          // still the fade-in (GL clamps to 1)
        {4800, fadeOut, (kOpeningBlueMs - 4800) / 2800.0f},  // the switch to the fade-out
        {kOpeningBlueMs - 1, fadeOut + 40, 1 / 2800.0f},     //
        {kOpeningBlueMs, fadeOut + 40, 0.0f},                // gone from then on
        {9000, timeline::kCreditsStart, 0.0f},               // the window's last row runs with alpha 0
        {4000, timeline::kCreditsStart, (kOpeningBlueMs - 4000) / 2800.0f},  // past the fade-out row too
    };
    for (const Case& c : cases) EXPECT_NEAR(openingAlpha(c.t, c.p), c.alpha, 1e-4) << c.t << " ms, pos " << c.p;
}

TEST(GridSceneTest, InitBuildsThePointsAndTheWindow) {
    EffectSystem system;
    GridScene* grid = new GridScene();
    system.Init();
    EXPECT_EQ(system.endPos, timeline::kGrid.end);
    EXPECT_EQ(grid->startPos, timeline::kGrid.start);
    ASSERT_EQ(grid->gridRows, 30);
    ASSERT_EQ(grid->gridColumns, 30);
    const GridPoint& first = grid->gridPoints[0];
    const GridPoint& last = grid->gridPoints[30 * 30 - 1];
    EXPECT_EQ(first.u, 0.0f);
    EXPECT_EQ(first.v, 0.0f);
    EXPECT_EQ(first.depthScale, -60.0f);
    // Accumulated steps of 200/30: about 1.9333, never a full second repeat.
    EXPECT_NEAR(last.u, 1.9333336f, 1e-5);
    EXPECT_NEAR(last.v, 1.9333336f, 1e-5);
    EXPECT_EQ(last.depthScale, -60.0f);
    // Row-major: column index moves u, row index moves v.
    EXPECT_NEAR(grid->gridPoints[1].u, 0.06666667f, 1e-6);
    EXPECT_EQ(grid->gridPoints[1].v, 0.0f);
    EXPECT_NEAR(grid->gridPoints[30].v, 0.06666667f, 1e-6);
}

TEST(GridSceneTest, WaveTable) {
    float w[30];
    gridWave(0.0f, w, 30);
    // The corner point lies at (0.45 + 0.45) * -60 = -54 at s = 0.
    EXPECT_FLOAT_EQ(w[0], 0.45f);
    struct Case {
        float s;
        int i;
        double expected;
    };
    const Case cases[] = {
        {0.0f, 2, 0.634615},                          // 0.45 + 0.25 sin 1 cos 0.5
        {static_cast<float>(M_PI / 10), 0, 0.652254},  // sin(5s) = 1: 0.45 + 0.25 cos(pi / 5)
        {12.5f, 29, 0.617885},
    };
    for (const Case& c : cases) {
        gridWave(c.s, w, 30);
        EXPECT_NEAR(w[c.i], c.expected, 2e-5) << "s " << c.s << " i " << c.i;
    }
    // Always between 0.2 and 0.7, so z stays between -84 and -24.
    for (float s = 0.0f; s < 60.0f; s += 0.37f) {
        gridWave(s, w, 30);
        for (float v : w) {
            EXPECT_GE(v, 0.2f);
            EXPECT_LE(v, 0.7f);
        }
    }
}

TEST(SharedRoutinesTest, CornerRings) {
    struct Case {
        uint32_t t, lead;
        uint32_t phase;
        uint8_t alpha;
        float radius;
    };
    const Case cases[] = {
        {0, 0, 0, 255, 0.0f},          // starts at the centre, opaque
        {0, 1300, 1300, 125, 26.0f},   // the second ring runs 1300 ms ahead
        {2549, 0, 2549, 1, 50.98f},    // never reaches alpha 0
        {2550, 0, 0, 255, 0.0f},       // and starts again
        {1250, 1300, 0, 255, 0.0f},    //
        {1250, 0, 1250, 130, 25.0f},   //
        {0xFFFFFFFFu, 0, 2295, 26, 45.9f},  // the song time's last value: no overflow
    };
    for (const Case& c : cases) {
        scenes::Ring ring = scenes::cornerRing(c.t, c.lead);
        EXPECT_EQ(ring.phase, c.phase) << c.t << "+" << c.lead;
        EXPECT_EQ(ring.alpha, c.alpha) << c.t << "+" << c.lead;
        EXPECT_NEAR(ring.radius, c.radius, 1e-4) << c.t << "+" << c.lead;
    }
}

TEST(SharedRoutinesTest, CubeFieldDepthsAndFades) {
    // Phase 640 x 10 degrees = 280 degrees modulo 360.
    EXPECT_NEAR(scenes::cubeFieldGridZ(-35, 45, 0), -109.92404f, 1e-3);
    EXPECT_NEAR(scenes::cubeFieldGridZ(0, 0, 0), -105.0f, 1e-5);
    // 2 radians per second: a quarter turn after pi/4 s.
    EXPECT_NEAR(scenes::cubeFieldGridZ(0, 0, 785), 5 * std::sin(1.570) - 105, 1e-3);
    // The fixed cubes: #8 has phase 0; #15 and #16 sit 2 units nearer.
    EXPECT_NEAR(scenes::cubeFieldFixedZ(7, 0), -105.0f, 1e-5);
    EXPECT_NEAR(scenes::cubeFieldFixedZ(14, 0), 5 * std::sin(340 * M_PI / 180) - 103, 1e-4);
    EXPECT_NEAR(scenes::cubeFieldFixedZ(15, 0), 5 * std::sin(80 * M_PI / 180) - 103, 1e-4);

    struct Case {
        uint32_t d;
        uint8_t cubes, spiked;
    };
    const Case cases[] = {{0, 255, 200}, {19, 255, 200}, {20, 254, 200}, {25, 254, 199}, {4999, 6, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(scenes::fadingCubeAlpha(c.d), c.cubes) << c.d;
        EXPECT_EQ(scenes::fadingSpikedCubeAlpha(c.d), c.spiked) << c.d;
    }
}

TEST(SharedRoutinesTest, SpikedCubeMeshesChequerTheSameSolid) {
    // Every triangle is an apex at distance b and one cube edge; each mesh
    // lists each of its twelve distinct triangles twice, and the two meshes
    // share none, so together they cover all 24 pyramid faces.
    auto key = [](const uint32_t* tri) {
        std::vector<std::string> corners;
        for (int j = 0; j < 3; j++) {
            const float* v = scenes::spikedCubeVertices + 3 * tri[j];
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f", v[0], v[1], v[2]);
            corners.push_back(buf);
        }
        std::sort(corners.begin(), corners.end());
        return corners[0] + "|" + corners[1] + "|" + corners[2];
    };
    std::map<std::string, int> red, white;
    for (int k = 0; k < scenes::kSpikedCubeTriangleCount; k++) {
        red[key(scenes::spikedCubeRed + 3 * k)]++;
        white[key(scenes::spikedCubeWhite + 3 * k)]++;
    }
    EXPECT_EQ(red.size(), 12u);
    EXPECT_EQ(white.size(), 12u);
    for (const auto& r : red) {
        EXPECT_EQ(r.second, 2) << r.first;
        EXPECT_EQ(white.count(r.first), 0u) << r.first;
    }
    for (const auto& w : white) EXPECT_EQ(w.second, 2) << w.first;
}

TEST(CreditsSceneTest, Schedule) {
    // One frame each: marks before, order, row, t -> pictures and marks after.
    struct Draw {
        std::string key;
        int alpha;
        CreditBlend blend;
    };
    struct Case {
        const char* what;
        uint32_t left, right;
        uint32_t order, row, t;
        std::vector<Draw> draws;
        uint32_t leftAfter, rightAfter;
    };
    const CreditBlend K = CreditBlend::Keep, I = CreditBlend::Inverting, N = CreditBlend::Normal;
    const Case cases[] = {
        {"start row renews the mark and draws opaque", 0, 0, 1, 0, 7680, {{"codeTGA", 255, K}}, 7680, 0},
        {"fades by the mark", 7700, 0, 1, 5, 7700 + 600, {{"codeTGA", 255 - 120, K}}, 7700, 0},
        // (The right column's cue rows 8 and 9 passed with no frame here:
        // its mark becomes their end, 138 rows of 57 ms.)
        {"alpha 1 at 1274 ms", 7700, 0, 1, 25, 7700 + 1274, {{"codeTGA", 1, K}, {"quellartTGA", 34, K}}, 7700,
         138 * 57},
        {"gone at 1275 ms", 7700, 138 * 57, 1, 26, 7700 + 1275, {{"quellartTGA", 34, K}}, 7700, 138 * 57},
        {"right column has its own mark", 7410, 0, 1, 8, 8200, {{"codeTGA", 255 - 158, K}, {"quellartTGA", 255, K}},
         7410, 8200},
        // Row 32: step 1 still in range but its mark is old, step 3 renews
        // the shared left mark and draws; on later frames step 1 draws too.
        {"row 32 first frame", 7700, 138 * 57, 1, 32, 9600, {{"codeTGA", 255, K}}, 9600, 138 * 57},
        {"row 32 later frame", 9600, 138 * 57, 1, 32, 9630,
         {{"codeTGA", 255 - 6, K}, {"codeTGA", 255, K}}, 9630, 138 * 57},
        // The inverting blend of step 9 stays for step 10 in the same frame.
        {"music inverted, mavo inverted with it", 14000, 14300, 1, 116, 14500,
         {{"rostikTGA", 255 - 40, K}, {"musicTGA", 255 - 100, I}, {"mavoTGA", 255, K}}, 14000, 14500},
        {"vorlane restores the normal blend", 15000, 15000, 1, 125, 15100,
         {{"mavoTGA", 255 - 20, K}, {"vorlaneTGA", 255, N}}, 15100, 15000},
        {"order 2 korvan10 and vorlane", 0, 15400, 2, 6, 15640,
         {{"korvan10TGA", 255 - 48, K}, {"vorlaneTGA", 255, I}}, 15640, 15400},
        {"order 2 row 12: korvan10 by the old mark, then invtro renews it", 15640, 15400, 2, 12, 16000,
         {{"korvan10TGA", 255 - 120, K}, {"vorlaneTGA", 255 - 72, I}, {"invtroTGA", 255, K}}, 15640, 16000},
        // No frame fell on a cue's two rows (a slow machine): the fade
        // starts at their end, where the last frame on them would have
        // started it, and is over long after.
        {"cue rows skipped: fade from their end", 0, 0, 1, 36, 164 * 57 + 19, {{"codeTGA", 255 - 26, K}},
         162 * 57, 138 * 57},
        {"cue rows skipped long ago", 0, 0, 1, 50, 20000, {}, 162 * 57, 170 * 57},
        {"order 3 draws nothing", 0, 0, 3, 0, 23040, {}, 0, 0},
        {"order 0 draws nothing", 0, 0, 0, 0, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t left = c.left, right = c.right;
        CreditDraw out[kCreditStepCount];
        int n = planCredits(c.order, c.row, c.t, &left, &right, out);
        ASSERT_EQ(n, static_cast<int>(c.draws.size())) << c.what;
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(out[i].key, c.draws[i].key) << c.what;
            EXPECT_EQ(out[i].alpha, c.draws[i].alpha) << c.what << " " << out[i].key;
            EXPECT_EQ(out[i].blend, c.draws[i].blend) << c.what << " " << out[i].key;
            const bool leftColumn = c.draws[i].key == "codeTGA" || c.draws[i].key == "gfxTGA" ||
                                    c.draws[i].key == "musicTGA" || c.draws[i].key == "vorlaneTGA";
            EXPECT_EQ(out[i].x, leftColumn ? 210 : 430) << c.what;
            EXPECT_EQ(out[i].y, leftColumn ? 100 : 380) << c.what;
        }
        EXPECT_EQ(left, c.leftAfter) << c.what;
        EXPECT_EQ(right, c.rightAfter) << c.what;
    }
}

TEST(CreditsSceneTest, EveryRowOfOrdersOneAndTwoDrawsAtMostThree) {
    uint32_t left = 0, right = 0;
    uint32_t t = 7680;
    int most = 0;
    for (uint32_t order = 1; order <= 2; order++) {
        for (uint32_t row = 0; row < 128; row++) {
            for (int frame = 0; frame < 4; frame++, t += 15) {
                CreditDraw out[kCreditStepCount];
                most = std::max(most, planCredits(order, row, t, &left, &right, out));
            }
        }
    }
    EXPECT_EQ(most, 3);
}

TEST(TitleTextSceneTest, PulseByRowAndSongTime) {
    using timeline::At;
    using timeline::SongMsAt;
    struct Case {
        timeline::Position frame;
        uint32_t e;        // the frame's song time
        float pulse;       // as the frame draws it
        uint32_t startMs;  // when it was set
    };
    // Row 8 of a bar pulses out, row 24 in, every frame of the row; after
    // it, the pulse is set at the row's end and decayed once a block by the
    // time since then (0, 0.019, 0.038, ...), as frames on every block do.
    const uint32_t end8 = SongMsAt(At(3, 9));
    const uint32_t end24 = SongMsAt(At(3, 25));
    const uint32_t end104 = SongMsAt(At(4, 105));
    const Case cases[] = {
        {At(3, 8), 1000, 0.4f, 1000},
        {At(3, 24), 1000, -0.4f, 1000},
        {At(3, 40), 1000, 0.4f, 1000},
        {At(4, 104), 1000, 0.4f, 1000},
        {At(3, 9), end8 + 19, 0.4f, end8},
        {At(3, 9), end8 + 38, 0.4f - 0.019f, end8},
        {At(3, 10), end8 + 76, 0.4f - 0.114f, end8},  // 0.019 + 0.038 + 0.057
        {At(3, 26), end24 + 76, -0.4f + 0.114f, end24},
        {At(3, 20), end8 + 12 * 57, 0.0f, end8},      // long gone, held at 0
        {At(4, 120), end104 + 15 * 57, 0.0f, end104},  // row 120 is in the break
        {At(4, 106), end104 + 76, 0.4f - 0.114f, end104},
        {At(3, 2), 1000, 0.1f, 5},  // no pulse row yet in the title's window
        {At(5, 0), SongMsAt(At(5, 0)) + 19, 0.0f, end104},
    };
    for (const Case& c : cases) {
        MeshPulse pulse = {0.1f, 5};
        triggerMeshPulse(pulse, timeline::OrderOf(c.frame), timeline::RowOf(c.frame), c.e);
        SCOPED_TRACE(testing::Message() << std::hex << c.frame << std::dec << " at " << c.e);
        EXPECT_NEAR(pulse.meshPulse, c.pulse, 1e-6);
        EXPECT_EQ(pulse.meshPulseStartMs, c.startMs);
    }
}

TEST(TitleTextSceneTest, DecayGrowsWithTimeAndStopsAtZero) {
    struct Case {
        float pulse;
        uint32_t start, e;
        float after;
    };
    const Case cases[] = {
        {0.4f, 1000, 1000, 0.4f},    // the triggering frame: step 0
        {0.4f, 1000, 1100, 0.3f},    //
        {-0.4f, 1000, 1100, -0.3f},  //
        {0.4f, 1000, 1500, 0.0f},    // would cross 0: held at 0
        {-0.4f, 1000, 1500, 0.0f},   //
        {0.0f, 1000, 1500, 0.0f},    // at rest
    };
    for (const Case& c : cases) {
        MeshPulse pulse = {c.pulse, c.start};
        decayMeshPulse(pulse, c.e);
        EXPECT_NEAR(pulse.meshPulse, c.after, 1e-6) << c.pulse << " at " << c.e;
    }
    // Frame by frame at about 60 fps: each step is the time since the
    // trigger, so 0.4 dies within seven frames.
    MeshPulse pulse = {0.4f, 1000};
    int frames = 0;
    for (uint32_t e = 1016; pulse.meshPulse > 0.0f; e += 16) {
        decayMeshPulse(pulse, e);
        frames++;
    }
    EXPECT_EQ(pulse.meshPulse, 0.0f);
    EXPECT_EQ(frames, 7);
}

TEST(LogoSceneTest, AlphaByDepthAndVeil) {
    struct DepthCase {
        float z;
        uint8_t alpha;
    };
    const DepthCase depths[] = {{-100.0f, 255}, {-50.001f, 255}, {-50.0f, 253}, {-25.0f, 126},
                                {-10.0f, 49},   {-1.0001f, 4}};
    for (const DepthCase& c : depths) EXPECT_EQ(logoAlpha(c.z), c.alpha) << c.z;

    struct VeilCase {
        uint32_t d;
        uint8_t alpha;
    };
    const VeilCase veils[] = {{5000, 255}, {5019, 255}, {5020, 254}, {9880, 11},
                              {9899, 11},  {9900, 10},  {60000, 10}};
    for (const VeilCase& c : veils) EXPECT_EQ(veilAlpha(c.d), c.alpha) << c.d;
}

TEST(LogoSceneTest, SpawnDrawsInOrder) {
    // One draw against the threshold, then x, y, z and the texture choice.
    const float k = 3.0518509e-5f;
    scenes::srand(kLogoSeed);
    const int32_t r = scenes::rand();
    const float x = (1.0f - 2.0f * static_cast<float>(scenes::rand()) * k) * 10.0f;
    const float y = (1.0f - 2.0f * static_cast<float>(scenes::rand()) * k) * 10.0f;
    const float z = static_cast<float>(scenes::rand()) * k * -100.0f;
    scenes::rand();
    const int32_t following = scenes::rand();

    scenes::srand(kLogoSeed);
    LogoSlot slot = {};
    EXPECT_FALSE(spawnLogo(slot, r));  // a draw equal to the threshold fails
    EXPECT_EQ(slot.active, 0);
    scenes::srand(kLogoSeed);
    ASSERT_TRUE(spawnLogo(slot, r + 1));
    EXPECT_EQ(slot.active, 1);
    EXPECT_EQ(slot.x, x);
    EXPECT_EQ(slot.y, y);
    EXPECT_EQ(slot.z, z);
    EXPECT_EQ(scenes::rand(), following);  // exactly five draws taken

    // Every spawned place lies in [-10, 10] x [-10, 10] x [-100, 0].
    for (int i = 0; i < 2000; i++) {
        ASSERT_TRUE(spawnLogo(slot, 32768));
        EXPECT_TRUE(slot.x >= -10.0f && slot.x <= 10.0f) << slot.x;
        EXPECT_TRUE(slot.y >= -10.0f && slot.y <= 10.0f) << slot.y;
        EXPECT_TRUE(slot.z >= -100.0f && slot.z <= 0.0f) << slot.z;
    }
}

TEST(LogoSceneTest, InitDrawsOncePerSlotFromTheFixedSeed) {
    EffectSystem system;
    LogoScene* scene = new LogoScene();
    for (LogoSlot& slot : scene->logos) slot.active = 1;  // Init must set every flag
    scene->elapsedMs = 1234;
    system.Init();
    EXPECT_EQ(scene->lastUpdateMs, 1234u);
    // From this seed the first 40 draws are all 1968 or more, none under the
    // Init threshold of 1638: every slot stays empty, one draw each. The
    // next three draws of the generator (computed apart from it) follow.
    for (const LogoSlot& slot : scene->logos) EXPECT_EQ(slot.active, 0);
    EXPECT_EQ(scenes::rand(), 22116);
    EXPECT_EQ(scenes::rand(), 27697);
    EXPECT_EQ(scenes::rand(), 26412);
}

TEST(SceneListTest, TheShowsScenesInTimelineOrder) {
    EffectSystem system;
    CreateScenes();
    system.Init();
    std::vector<Effect*> list;
    for (Effect* e = gEffectHead; e; e = e->next) list.push_back(e);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_NE(dynamic_cast<OpeningScene*>(list[0]), nullptr);
    EXPECT_NE(dynamic_cast<GridScene*>(list[1]), nullptr);
    EXPECT_NE(dynamic_cast<CreditsScene*>(list[2]), nullptr);
    EXPECT_NE(dynamic_cast<TitleTextScene*>(list[3]), nullptr);
    EXPECT_NE(dynamic_cast<LogoScene*>(list[4]), nullptr);
    EXPECT_NE(dynamic_cast<InfoScene*>(list[5]), nullptr);
    EXPECT_NE(dynamic_cast<ClosingScene*>(list[6]), nullptr);
    EXPECT_NE(dynamic_cast<InvitationTextScene*>(list[7]), nullptr);
    using namespace timeline;
    const Window windows[] = {kOpening, kGrid, kCredits, kTitleText, kLogos, kInfo, kClosing, kInvitationText};
    for (size_t i = 0; i < list.size(); i++) {
        EXPECT_EQ(list[i]->mode, static_cast<uint32_t>(kEffectByPosition)) << i;
        EXPECT_EQ(list[i]->startPos, windows[i].start) << i;
        EXPECT_EQ(list[i]->endPos, windows[i].end) << i;
    }
    // The show ends with the last window.
    EXPECT_EQ(system.endPos, kShowEnd);
}

}  // namespace
