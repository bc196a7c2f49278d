// scenes_program_test.cpp -- the whole program driven through the song on the virtual
// audio device: the scenes follow the song's own rows and times.
#include <gtest/gtest.h>

#include "harness/frame_driver.h"
#include "harness/gl_test_window.h"
#include "scenes/title_text_scene.h"

namespace {

class ProgramFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testgl::InitPlatformForTests();
        ASSERT_TRUE(driver.Start());
    }
    // Frames every 16 ms of song time until the song reaches `until`.
    void playTo(SongPosition until) {
        while (driver.Position() < until) {
            driver.Frame();
            driver.Swap();
            driver.Advance(driver.Time() + 16, until);
        }
    }
    frames::FrameDriver driver;
};

TEST_F(ProgramFramesTest, BeatPulseFollowsTheSongsRows) {
    MeshPulse& pulse = titleMeshPulse();
    pulse = {0.0f, 0};
    driver.Advance(0xFFFFFFFFu, 0x30006);
    playTo(0x30008);
    ASSERT_TRUE(driver.Frame());
    EXPECT_EQ(pulse.meshPulse, 0.4f);  // set on the row, undecayed on its frame
    EXPECT_EQ(pulse.meshPulseStartMs, driver.Time());

    // Only row 8 triggers: from row 9 on the pulse decays, and it is gone
    // well before the next beat at row 24.
    playTo(0x30009);
    driver.Frame();
    EXPECT_GT(pulse.meshPulse, 0.0f);
    EXPECT_LT(pulse.meshPulse, 0.4f);
    playTo(0x30018);
    EXPECT_EQ(pulse.meshPulse, 0.0f);
    driver.Frame();
    EXPECT_EQ(pulse.meshPulse, -0.4f);

    // Order 4 row 104 still beats; row 120 does not.
    driver.Advance(0xFFFFFFFFu, 0x40066);
    playTo(0x40068);
    driver.Frame();
    EXPECT_EQ(pulse.meshPulse, 0.4f);
    playTo(0x40078);
    driver.Frame();
    EXPECT_EQ(pulse.meshPulse, 0.0f);
}

TEST_F(ProgramFramesTest, ShowEndsAtOrderSeventeenRow95) {
    driver.Advance(0xFFFFFFFFu, 0x11005E);
    ASSERT_EQ(driver.Position(), 0x11005Eu);
    EXPECT_TRUE(driver.Frame());
    driver.Advance(0xFFFFFFFFu, 0x11005F);
    ASSERT_EQ(driver.Position(), 0x11005Fu);
    EXPECT_FALSE(driver.Frame());
    // Song time runs about 5 % behind the 60 ms rows.
    EXPECT_NEAR(driver.Time(), (17 * 128 + 95) * 60 * 19 / 20, 60);
}

}  // namespace
