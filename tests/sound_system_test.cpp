// sound_system_test.cpp -- the facade's queries and its close/shutdown
// order, on the virtual audio device.
#include <gtest/gtest.h>

#include "harness/synth_song.h"
#include "platform/platform.h"
#include "sound/output.h"
#include "sound/song_file.h"
#include "sound/sound_system.h"

namespace {

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SelectVirtualAudio(true); }
    void TearDown() override {
        CloseOutput();
        platform::SelectVirtualAudio(false);
    }
};

void ExpectSilentQueries(SoundSystem& sound) {
    EXPECT_EQ(sound.GetOrder(), 0u);
    EXPECT_EQ(sound.GetRow(), 0u);
    EXPECT_EQ(sound.GetSongPosition(), 0u);
    EXPECT_EQ(sound.GetTime(), 0u);
}

TEST_F(SoundSystemTest, QueriesAreZeroBeforeAnySong) {
    SoundSystem sound;
    EXPECT_EQ(gSoundSystem, &sound);
    ExpectSilentQueries(sound);
    ASSERT_TRUE(sound.Init(44000));
    EXPECT_EQ(sound.ready, 1);
    EXPECT_TRUE(FileCallbacksSet());
    ExpectSilentQueries(sound);
}

TEST_F(SoundSystemTest, SongThatDoesNotLoadLeavesItSilent) {
    SoundSystem sound;
    ASSERT_TRUE(sound.Init(44000));
    // A blob of 8 bytes that are no XM file.
    const uint8_t blob[12] = {8, 0, 0, 0, 'n', 'o', 't', ' ', 'a', 'n', 'X', 'M'};
    sound.PlaySong(blob);
    EXPECT_EQ(sound.song, nullptr);
    EXPECT_EQ(OutputBuffer(), nullptr);
    ExpectSilentQueries(sound);
}

TEST_F(SoundSystemTest, PlaysASongAndReplacesIt) {
    const std::vector<uint8_t> first = synthsong::Compose(4, 2, 16, 3, 125).Blob();
    const std::vector<uint8_t> second = synthsong::Compose(6, 3, 8, 3, 125).Blob();
    SoundSystem sound;
    ASSERT_TRUE(sound.Init(44000));
    sound.PlaySong(first.data());
    ASSERT_NE(sound.song, nullptr);
    ASSERT_NE(OutputBuffer(), nullptr);
    // The block under the cursor is the first one: order 0, row 0, 19 ms.
    EXPECT_EQ(sound.GetSongPosition(), 0u);
    EXPECT_EQ(sound.GetTime(), 19u);
    // The ring holds the first two seconds of music.
    const int16_t* ring = OutputBuffer();
    bool audible = false;
    for (uint32_t i = 0; i < OutputTotalFrames() * 2 && !audible; i++) audible = ring[i] != 0;
    EXPECT_TRUE(audible);

    // A second song frees the first and starts from its own beginning.
    sound.PlaySong(second.data());
    ASSERT_NE(sound.song, nullptr);
    EXPECT_EQ(sound.song->channelCount, 6);
    EXPECT_EQ(sound.GetSongPosition(), 0u);
    EXPECT_EQ(sound.GetTime(), 19u);

    sound.Close();
    EXPECT_EQ(sound.song, nullptr);
    EXPECT_EQ(OutputDevice(), nullptr);
    ExpectSilentQueries(sound);
}

TEST_F(SoundSystemTest, CloseTwiceClosesTheDeviceOnce) {
    {
        SoundSystem sound;
        ASSERT_TRUE(sound.Init(44000));
        sound.Close();
        EXPECT_EQ(sound.closed, 1);
        EXPECT_EQ(OutputDevice(), nullptr);
        // Whatever opens the output next must not be closed by a second
        // Close, nor by the destructor's Shutdown.
        ASSERT_TRUE(OpenOutput(44000));
        sound.Close();
        EXPECT_NE(OutputDevice(), nullptr);
        sound.Shutdown();
        EXPECT_NE(OutputDevice(), nullptr);
    }
    EXPECT_NE(OutputDevice(), nullptr);
    EXPECT_EQ(gSoundSystem, nullptr);
}

TEST_F(SoundSystemTest, DestructorClosesAnOpenOutput) {
    {
        SoundSystem sound;
        ASSERT_TRUE(sound.Init(44000));
    }
    EXPECT_EQ(OutputDevice(), nullptr);
}

}  // namespace
