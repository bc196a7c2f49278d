// when_test.cpp -- the tools' WHENs: positions and times on a named clock
// read, times without a clock and malformed ones refused with a message
// that says how to write them, and the clocks' conversion block by block.
#include "harness/when.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(When, ReadsPositionsAndTimesOnANamedClock) {
    struct Case {
        const char* text;
        when::Kind kind;
        uint32_t value;
    };
    const Case cases[] = {
        {"0:0", when::kPosition, 0},
        {"5:0", when::kPosition, 0x50000},
        {"17:127", when::kPosition, 0x11007F},
        {"007:040", when::kPosition, 0x70028},
        {"song:7300ms", when::kSongTime, 7300},
        {"song:7.3s", when::kSongTime, 7300},
        {"audio:12.5s", when::kAudioTime, 12500},
        {"audio:1.23s", when::kAudioTime, 1230},
        {"audio:1730ms", when::kAudioTime, 1730},
        {"audio:0s", when::kAudioTime, 0},
        // Whole ms, rounded half up.
        {"audio:0.0005s", when::kAudioTime, 1},
        {"audio:0.00049s", when::kAudioTime, 0},
        {"song:2.5ms", when::kSongTime, 3},
        {"song:1.2345678901234s", when::kSongTime, 1235},
        {"song:3600s", when::kSongTime, 3600000},
    };
    for (const Case& c : cases) {
        when::Point p = {when::kPosition, 0xDEAD};
        std::string problem;
        ASSERT_TRUE(when::Parse(c.text, &p, &problem)) << c.text << ": " << problem;
        EXPECT_EQ(p.kind, c.kind) << c.text;
        EXPECT_EQ(p.value, c.value) << c.text;
    }
}

TEST(When, RefusesWithAMessageThatSaysHowToWriteIt) {
    struct Case {
        const char* text;
        const char* said;  // a part of the problem
    };
    const Case cases[] = {
        // The old spellings, song time in one tool and audio time in the
        // other: both readings offered.
        {"7300ms", "7300ms names no clock: write song:7300ms (song time, the scenes' clock) or audio:7300ms"},
        {"12.5s", "write song:12.5s"},
        {"12.5", "write song:12.5s (song time, the scenes' clock) or audio:12.5s"},
        {"18:0", "18:0 is no song position: orders run from 0 to 17, rows from 0 to 127"},
        {"3:128", "is no song position"},
        {"3:x", "is no song position"},
        {"song:7300", "song:7300 is no time: write a number and its unit, s or ms, e.g. song:7300ms"},
        {"audio:-1s", "is no time"},
        {"audio:1e3s", "is no time"},
        {"audio:.5s", "is no time"},
        {"audio:5.s", "is no time"},
        {"audio:5 s", "is no time"},
        {"song:", "is no time"},
        {"song:3600.001s", "more than an hour"},
        {"audio:9999999999ms", "more than an hour"},
        {"soon", "soon is neither a song position (ORDER:ROW) nor a time on a named clock"},
        {"", "is neither"},
        {"5:", "is no song position"},
        {":5", "is neither"},
        {"Song:1s", "is neither"},
    };
    for (const Case& c : cases) {
        when::Point p;
        std::string problem;
        EXPECT_FALSE(when::Parse(c.text, &p, &problem)) << c.text;
        EXPECT_NE(problem.find(c.said), std::string::npos) << c.text << ": " << problem;
    }
}

TEST(When, WritesWhatItReads) {
    const char* texts[] = {"0:0", "17:95", "song:7300ms", "audio:12500ms"};
    for (const char* text : texts) {
        when::Point p;
        std::string problem;
        ASSERT_TRUE(when::Parse(text, &p, &problem)) << text;
        EXPECT_EQ(when::Text(p), text);
    }
}

// Song time reads 19 ms for each 20 ms block mixed, up to the end of the
// audible block.
TEST(When, ConvertsBetweenTheClocksBlockByBlock) {
    struct Case {
        uint32_t audioMs, songMs;
    };
    const Case audioToSong[] = {{0, 19}, {19, 19}, {20, 38}, {59, 57}, {60, 76}, {12500, 11894}};
    for (const Case& c : audioToSong) EXPECT_EQ(when::SongMsAtAudioMs(c.audioMs), c.songMs) << c.audioMs;
    // The start of the first block whose song time reaches it.
    const Case songToAudio[] = {{0, 0}, {0, 19}, {20, 20}, {20, 38}, {40, 39}, {12500, 11894}, {12500, 11876}};
    for (const Case& c : songToAudio) EXPECT_EQ(when::AudioMsAtSongMs(c.songMs), c.audioMs) << c.songMs;
}

}  // namespace
