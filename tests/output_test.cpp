// output_test.cpp -- the output ring on the virtual device, driven step by
// step: sizes, block timing, position records and refills behind the cursor.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "platform/platform.h"
#include "sound/output.h"
#include "sound/song.h"
#include "sound/song_file.h"
#include "sound/voices.h"

namespace {

// Every tick lasts one 880-frame block at 125 BPM and 44 000 Hz. The test
// handler makes block k identifiable: its row is k (order k / 256) and the
// one voice plays a constant at a level that names k.
std::vector<int16_t> gConstantData(16 + 8, 10000);
XmSample gConstant{};

int LevelOf(int block) { return 1 + block % 120; }

void TestTick(XmSong* song) {
    const int block = song->tick++;
    song->row = block % 256;
    song->order = block / 256;
    MixVoice& v = gVoices[0];
    v.sample = &gConstant;
    v.leftTarget = v.rightTarget = LevelOf(block);
}

// The value every frame of block k ends on, once the ramp has run.
int16_t BlockTail(int block) { return static_cast<int16_t>(std::lround(10000.0 * LevelOf(block) / 255.0)); }

XmSong MakeSong() {
    XmSong song{};
    song.defaultSpeed = 3;
    song.defaultBpm = 125;
    song.initialGlobalVolume = 64;
    song.tickHandler = TestTick;
    return song;
}

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        gConstant.data = gConstantData.data();
        gConstant.length = 16;
        gConstant.loopStart = 0;
        gConstant.loopLength = 16;
        gConstant.loopType = 2;
        platform::SelectVirtualAudio(true);
        SetOutputThreadEnabled(false);
        UseMemoryFileCallbacks();
    }
    void TearDown() override {
        CloseOutput();
        SetOutputThreadEnabled(true);
        platform::SelectVirtualAudio(false);
    }

    static void MoveTo(uint64_t frame) {
        platform::SetVirtualAudioPosition(OutputDevice(), frame * 4);
        OutputCatchUp();
    }
};

TEST_F(OutputTest, BlockAndRingSizes) {
    struct Case {
        uint32_t rate;
        uint32_t blockFrames, totalFrames;
        int32_t rampFrames;
    };
    for (const Case& c : {Case{44000, 880, 88000, 127}, Case{22050, 444, 44400, 64}, Case{48000, 960, 96000, 139}}) {
        SCOPED_TRACE(c.rate);
        ASSERT_TRUE(OpenOutput(c.rate));
        EXPECT_EQ(OutputBlockFrames(), c.blockFrames);
        EXPECT_EQ(OutputTotalFrames(), c.totalFrames);
        EXPECT_EQ(OutputBlockCount(), 100u);
        EXPECT_EQ(RampFrames(), c.rampFrames);
        EXPECT_EQ(MixRate(), c.rate);
    }
}

TEST_F(OutputTest, OpenFailsWithoutSongFileCallbacks) {
    SetFileCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(OpenOutput(44000));
    EXPECT_EQ(OutputDevice(), nullptr);
}

TEST_F(OutputTest, StartFillsTheWholeRingAndReportsBlockZero) {
    ASSERT_TRUE(OpenOutput(44000));
    XmSong song = MakeSong();
    ASSERT_TRUE(StartSong(&song));
    EXPECT_EQ(song.samplesPerTick, 880);
    EXPECT_EQ(song.tick, 100);  // one tick per block, 100 blocks
    EXPECT_EQ(OutputFillIndex(), 0);
    ASSERT_NE(OutputBuffer(), nullptr);
    for (int b = 0; b < 100; b++) {
        const int16_t* tail = OutputBuffer() + (b * 880 + 879) * 2;
        ASSERT_EQ(tail[0], BlockTail(b)) << "block " << b;
        ASSERT_EQ(tail[1], BlockTail(b)) << "block " << b;
    }
    // The record of block 0: the song after the first 20 ms.
    EXPECT_EQ(GetSongOrder(&song), 0u);
    EXPECT_EQ(GetSongRow(&song), 0u);
    EXPECT_EQ(GetSongTime(&song), 19u);
    EXPECT_EQ(GetSongTime(nullptr), 0u);
    EXPECT_TRUE(StopSong(&song));
    EXPECT_EQ(OutputBuffer(), nullptr);
    EXPECT_EQ(GetSongTime(&song), 0u);
}

// The catch-up refills every block behind the cursor with the music one
// ring later, and the queries follow the block under the cursor.
TEST_F(OutputTest, RingRefilledBehindAMovingPlayPosition) {
    ASSERT_TRUE(OpenOutput(44000));
    XmSong song = MakeSong();
    ASSERT_TRUE(StartSong(&song));

    struct Step {
        uint64_t frame;     // device position
        int audibleBlock;   // music block under the cursor
    };
    const Step steps[] = {
        {0, 0},
        {880, 1},
        {57 * 880 + 400, 57},
        {103 * 880 + 10, 103},  // past the end of the ring
        {103 * 880 + 879, 103},
        {180 * 880 + 5, 180},   // most of a ring in one jump
        {200 * 880, 200},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.audibleBlock);
        MoveTo(s.frame);
        const int slot = s.audibleBlock % 100;
        EXPECT_EQ(OutputFillIndex(), slot);
        EXPECT_EQ(OutputPositionIndex(), slot);
        EXPECT_EQ(GetSongRow(&song), static_cast<uint32_t>(s.audibleBlock % 256));
        EXPECT_EQ(GetSongOrder(&song), static_cast<uint32_t>(s.audibleBlock / 256));
        EXPECT_EQ(GetSongTime(&song), 19u * (s.audibleBlock + 1));
        // Slots from the cursor on hold the next 100 blocks of music.
        for (int k = 0; k < 100; k++) {
            const int block = s.audibleBlock + k;
            const int16_t* tail = OutputBuffer() + ((block % 100) * 880 + 879) * 2;
            ASSERT_EQ(tail[0], BlockTail(block)) << "slot " << block % 100;
        }
    }
    EXPECT_EQ(song.tick, 300);
    StopSong(&song);
}

TEST_F(OutputTest, TimeAdvances19MsPerBlockWhateverTheTickLength) {
    // At 100 BPM a tick is 1100 frames: ticks straddle blocks, and the time
    // is truncated per mixed span (880 = 19 ms; 660 + 220 = 14 + 4 ms).
    ASSERT_TRUE(OpenOutput(44000));
    XmSong song = MakeSong();
    song.defaultBpm = 100;
    ASSERT_TRUE(StartSong(&song));
    EXPECT_EQ(song.samplesPerTick, 1100);
    const uint32_t expected[] = {19, 19 + 18, 19 + 18 + 18, 19 + 18 + 18 + 18, 19 + 18 + 18 + 18 + 19};
    for (int b = 0; b < 5; b++) {
        MoveTo(b * 880u);
        EXPECT_EQ(GetSongTime(&song), expected[b]) << "block " << b;
    }
    StopSong(&song);
}

TEST_F(OutputTest, StopAndRestart) {
    ASSERT_TRUE(OpenOutput(44000));
    XmSong song = MakeSong();
    EXPECT_FALSE(StartSong(nullptr));
    EXPECT_FALSE(StopSong(nullptr));
    EXPECT_FALSE(FreeSong(nullptr));
    // Never started: returns at once, nothing to free, device still open.
    EXPECT_TRUE(StopSong(&song));
    EXPECT_EQ(OutputBuffer(), nullptr);
    EXPECT_NE(OutputDevice(), nullptr);
    EXPECT_EQ(GetSongRow(&song), 0u);

    ASSERT_TRUE(StartSong(&song));
    MoveTo(57 * 880);
    EXPECT_EQ(GetSongRow(&song), 57u);
    // A second start reads from the new first block, not from block 57.
    platform::SetVirtualAudioPosition(OutputDevice(), 0);
    ASSERT_TRUE(StartSong(&song));
    EXPECT_EQ(OutputPositionIndex(), 0);
    EXPECT_EQ(GetSongRow(&song), 0u);
    EXPECT_EQ(GetSongTime(&song), 19u);
    StopSong(&song);
}

TEST_F(OutputTest, StartNeedsAnOpenOutput) {
    XmSong song = MakeSong();
    ASSERT_TRUE(OpenOutput(44000));
    CloseOutput();
    EXPECT_FALSE(StartSong(&song));
    EXPECT_EQ(OutputBuffer(), nullptr);
    EXPECT_EQ(song.tick, 0);
}

// Stopping while the output thread is far behind: the catch-up pass must
// look at the stop request between blocks, so at most the block being mixed
// when the request came is finished. The tick handler (one tick per block)
// holds the first catch-up block until the request is visible, so the test
// does not depend on how fast blocks are mixed.
std::atomic<int> gTicks{0};
std::atomic<bool> gCatchUpStarted{false};
constexpr int kFirstCatchUpTick = 100;  // StartSong mixes ticks 0..99

void HoldingTick(XmSong* song) {
    const int tick = gTicks.fetch_add(1);
    TestTick(song);
    if (tick != kFirstCatchUpTick) return;
    gCatchUpStarted.store(true);
    // Bounded only so that a broken StopSong cannot hang the suite.
    for (int i = 0; i < 10000 && !OutputStopRequested(); i++) platform::SleepMs(1);
}

TEST_F(OutputTest, StopWaitsForOneBlockAtMostWhenFarBehind) {
    ASSERT_TRUE(OpenOutput(44000));
    // The device is 99 blocks on: the thread's first pass has 99 to refill.
    platform::SetVirtualAudioPosition(OutputDevice(), 99 * 880 * 4);
    SetOutputThreadEnabled(true);
    gTicks.store(0);
    gCatchUpStarted.store(false);
    XmSong song = MakeSong();
    song.tickHandler = HoldingTick;
    ASSERT_TRUE(StartSong(&song));
    for (int i = 0; i < 10000 && !gCatchUpStarted.load(); i++) platform::SleepMs(1);
    ASSERT_TRUE(gCatchUpStarted.load());
    EXPECT_TRUE(StopSong(&song));
    EXPECT_EQ(gTicks.load(), kFirstCatchUpTick + 1) << "blocks mixed after the stop request: "
                                                    << gTicks.load() - kFirstCatchUpTick - 1;
}

}  // namespace
