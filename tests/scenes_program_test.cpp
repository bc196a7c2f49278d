// scenes_program_test.cpp -- the whole program driven through the song on the virtual
// audio device: the scenes follow the song's own rows and times.
#include <gtest/gtest.h>

#include "harness/frame_driver.h"
#include "harness/gl_test_window.h"
#include "scenes/timeline.h"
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
    using timeline::At;
    MeshPulse& pulse = titleMeshPulse();
    const uint32_t order = timeline::OrderOf(timeline::kTitleText.start);
    const timeline::Position out = At(order, timeline::kPulseOutRow);
    driver.Advance(0xFFFFFFFFu, out - 2);
    playTo(out);
    ASSERT_TRUE(driver.Frame());
    EXPECT_EQ(pulse.meshPulse, 0.4f);  // set on the row, undecayed on its frame
    EXPECT_EQ(pulse.meshPulseStartMs, driver.Time());

    // From the row's end on, it decays by the time since then once a block:
    // undecayed on the next row's first block, then by 19 ms.
    playTo(out + 1);
    driver.Frame();
    EXPECT_EQ(pulse.meshPulseStartMs, timeline::SongMsAt(out + 1));
    EXPECT_EQ(pulse.meshPulse, 0.4f);
    driver.Advance(driver.Time() + 1);
    driver.Frame();
    EXPECT_FLOAT_EQ(pulse.meshPulse, 0.4f - 0.019f);
    // Gone well before the next beat.
    const timeline::Position in = At(order, timeline::kPulseInRow);
    playTo(in - 1);
    driver.Frame();
    EXPECT_EQ(pulse.meshPulse, 0.0f);
    playTo(in);
    driver.Frame();
    EXPECT_EQ(pulse.meshPulse, -0.4f);

    // The last beat before the break still pulses; none in the break.
    const timeline::Position lastBeat =
        At(timeline::OrderOf(timeline::kBreak),
           timeline::RowOf(timeline::kBreak) / timeline::kRowsPerBar * timeline::kRowsPerBar + timeline::kPulseOutRow);
    ASSERT_LT(lastBeat, timeline::kBreak);
    driver.Advance(0xFFFFFFFFu, lastBeat - 2);
    playTo(lastBeat);
    driver.Frame();
    EXPECT_EQ(pulse.meshPulse, 0.4f);
    playTo(lastBeat + timeline::kPulseInRow - timeline::kPulseOutRow);
    driver.Frame();
    EXPECT_EQ(pulse.meshPulse, 0.0f);
}

TEST_F(ProgramFramesTest, ShowEndsAtOrderSeventeenRow95) {
    driver.Advance(0xFFFFFFFFu, timeline::kShowEnd - 1);
    ASSERT_EQ(driver.Position(), timeline::kShowEnd - 1);
    EXPECT_TRUE(driver.Frame());
    driver.Advance(0xFFFFFFFFu, timeline::kShowEnd);
    ASSERT_EQ(driver.Position(), timeline::kShowEnd);
    EXPECT_FALSE(driver.Frame());
    // Song time: 57 ms a row, read at the end of the row's first block.
    EXPECT_EQ(driver.Time(), timeline::SongMsAt(timeline::kShowEnd) + timeline::kSongMsPerTick);
}

}  // namespace
