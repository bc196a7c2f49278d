// mixer_test.cpp -- resampling, loops, volume ramps and block conversion on
// tiny hand-made samples whose values are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/mixer.h"
#include "sound/song.h"
#include "sound/voices.h"

namespace {

// A sample over owned data with the loader's 8 frames of zero padding.
struct TestSample {
    std::vector<int16_t> data;
    XmSample sample{};

    TestSample(std::vector<int16_t> values, uint8_t loopType, uint32_t loopStart, uint32_t loopLength) {
        const uint32_t length = static_cast<uint32_t>(values.size());
        data = std::move(values);
        data.resize(length + 8, 0);
        sample.data = data.data();
        sample.length = length;
        sample.loopType = loopType;
        sample.loopStart = loopType == 1 ? 0 : loopStart;
        sample.loopLength = loopType == 1 ? length : loopLength;
        sample.bits = 16;
        // Guard frame behind the loop, as the loader writes it.
        const uint32_t end = sample.loopStart + sample.loopLength;
        if (loopType == 2) data[end] = data[sample.loopStart];
        if (loopType == 4) data[end] = data[end - 1];
    }
};

std::vector<int16_t> Ramp(int count, int scale) {
    std::vector<int16_t> v(count);
    for (int i = 0; i < count; i++) v[i] = static_cast<int16_t>(i * scale);
    return v;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMixRate(44000);
        ResetVoices();
    }
    void TearDown() override { ResetVoices(); }

    // A voice playing at fixed side volumes (no ramp pending).
    MixVoice& Play(int slot, TestSample& s, uint64_t position32, uint64_t step32, int left, int right) {
        MixVoice& v = gVoices[slot];
        v.sample = &s.sample;
        v.position = static_cast<uint32_t>(position32 >> 32);
        v.positionFraction = static_cast<uint32_t>(position32);
        v.stepInteger = static_cast<uint32_t>(step32 >> 32);
        v.stepFraction = static_cast<uint32_t>(step32);
        v.direction = 1;
        v.leftTarget = v.rampLeftTarget = left;
        v.rightTarget = v.rampRightTarget = right;
        v.leftLevel = left;
        v.rightLevel = right;
        return v;
    }

    std::vector<float> Mix(int frames, float fill = 0.0f) {
        std::vector<float> out(frames * 2, fill);
        MixVoices(out.data(), frames);
        return out;
    }
};

constexpr uint64_t kOne = 1ull << 32;

// Linear interpolation at 32.32 position x over data d (the reference).
double Lerp(const std::vector<int16_t>& d, uint64_t x) {
    const uint64_t p = x >> 32;
    const double f = static_cast<double>(static_cast<uint32_t>(x)) / 4294967296.0;
    return d[p] + (d[p + 1] - d[p]) * f;
}

TEST_F(MixerTest, InterpolatesLinearlyAndPans) {
    struct Case {
        const char* name;
        uint64_t position;
        uint64_t step;
        int left, right;
    };
    const Case cases[] = {
        {"half step", 0, kOne / 2, 255, 0},
        {"step 1.25 from a fraction", 3 * kOne + kOne / 4, kOne + kOne / 4, 255, 255},
        {"odd step, panned", 2 * kOne + 12345, kOne * 3 / 7, 100, 37},
        {"step above 1 only integer", 5 * kOne, 2 * kOne, 0, 127},
    };
    TestSample s(Ramp(64, 100), 1, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetVoices();
        Play(0, s, c.position, c.step, c.left, c.right);
        const int frames = 9;
        std::vector<float> out = Mix(frames);
        for (int i = 0; i < frames; i++) {
            const double x = Lerp(s.data, c.position + i * c.step);
            EXPECT_NEAR(out[2 * i], x * c.left / 255.0, 0.02) << "frame " << i;
            EXPECT_NEAR(out[2 * i + 1], x * c.right / 255.0, 0.02) << "frame " << i;
        }
        EXPECT_EQ((static_cast<uint64_t>(gVoices[0].position) << 32) | gVoices[0].positionFraction,
                  c.position + frames * c.step);
    }
}

TEST_F(MixerTest, VoicesAddAndOnlySlotsBelow64AreMixed) {
    TestSample s(std::vector<int16_t>(32, 1000), 2, 0, 32);
    Play(0, s, 0, kOne, 255, 255);
    Play(32, s, 0, kOne, 51, 0);
    Play(64, s, 0, kOne, 255, 255);  // never mixed
    std::vector<float> out = Mix(4, 5.0f);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(out[2 * i], 5.0f + 1000.0f + 200.0f, 1e-3);
        EXPECT_NEAR(out[2 * i + 1], 5.0f + 1000.0f, 1e-3);
    }
    EXPECT_EQ(gVoices[64].position, 0u);
}

// A forward loop wraps exactly, at a step with a fraction, whatever the
// span lengths: every frame matches the unrolled 32.32 reference.
TEST_F(MixerTest, ForwardLoopWrapsExactlyAcrossSpans) {
    const uint32_t loopStart = 36, loopLength = 64, end = loopStart + loopLength;
    TestSample s(Ramp(100, 7), 2, loopStart, loopLength);
    struct Case {
        const char* name;
        uint64_t step;
        std::vector<int> spans;
    };
    MixVoice probe{};
    SetVoiceStep(&probe, 12345 * 4);  // a step whose fraction is not round
    const uint64_t oddStep = (static_cast<uint64_t>(probe.stepInteger) << 32) | probe.stepFraction;
    const Case cases[] = {
        {"step 2.5, one span", kOne * 5 / 2, {400}},
        {"step 2.5, ragged spans", kOne * 5 / 2, {1, 2, 25, 26, 127, 219}},
        {"odd step, ragged spans", oddStep, {3, 61, 64, 272}},
        {"step 70, longer than the loop", 70 * kOne + 3, {5, 95}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetVoices();
        const uint64_t start = 90 * kOne + 77;
        Play(0, s, start, c.step, 255, 0);
        std::vector<float> out;
        for (int n : c.spans) {
            std::vector<float> part = Mix(n);
            out.insert(out.end(), part.begin(), part.end());
        }
        uint64_t x = start;
        const int frames = static_cast<int>(out.size() / 2);
        for (int i = 0; i < frames; i++) {
            ASSERT_NEAR(out[2 * i], Lerp(s.data, x), 0.01) << "frame " << i;
            x += c.step;
            while (x >= static_cast<uint64_t>(end) << 32) x -= static_cast<uint64_t>(loopLength) << 32;
        }
        EXPECT_EQ((static_cast<uint64_t>(gVoices[0].position) << 32) | gVoices[0].positionFraction, x);
        EXPECT_EQ(gVoices[0].sample, &s.sample);
    }
}

TEST_F(MixerTest, PingPongTurnsAtBothEnds) {
    // Loop 10..20 over values 10 x frame; the turn point itself is not
    // played twice going down, and the run turns up again at the start.
    TestSample s(Ramp(24, 10), 4, 10, 10);
    MixVoice& v = Play(0, s, 17 * kOne, kOne, 255, 0);
    const std::vector<int> spans = {3, 10, 4};
    const std::vector<int> directions = {2, 1, 1};
    const float expected[] = {170, 180, 190, 190, 190, 180, 170, 160, 150, 140, 130, 120, 110, 100, 110, 120, 130};
    int frame = 0;
    for (size_t k = 0; k < spans.size(); k++) {
        std::vector<float> out = Mix(spans[k]);
        for (int i = 0; i < spans[k]; i++, frame++) EXPECT_NEAR(out[2 * i], expected[frame], 0.01) << "frame " << frame;
        EXPECT_EQ(v.direction, directions[k]) << "after span " << k;
    }
}

TEST_F(MixerTest, PingPongTurnAtFrameZeroNeverReadsBeforeTheData) {
    // A backward run arriving exactly on a loop start of 0.
    TestSample s(Ramp(8, 10), 4, 0, 8);
    MixVoice& v = Play(0, s, 0, kOne, 255, 0);
    v.direction = 2;
    std::vector<float> out = Mix(4);
    for (int i = 0; i < 4; i++) EXPECT_NEAR(out[2 * i], 10.0f * i, 0.01) << "frame " << i;
    EXPECT_EQ(v.direction, 1);
}

TEST_F(MixerTest, UnloopedSampleStopsMidSpan) {
    struct Case {
        const char* name;
        std::vector<int16_t> values;
        uint64_t position;
        uint64_t step;
        int playedFrames;
    };
    const Case cases[] = {
        {"ends after 4 of 8 frames", std::vector<int16_t>(10, 1000), 6 * kOne, kOne, 4},
        {"fractional step overshoots the end", std::vector<int16_t>(10, 1000), 6 * kOne, kOne * 3 / 2, 3},
        {"empty sample stops at once", {}, 0, kOne, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetVoices();
        TestSample s(c.values, 1, 0, 0);
        if (c.values.empty()) s.sample = gEmptySample;  // length 0, no data
        Play(0, s, c.position, c.step, 255, 255);
        std::vector<float> out = Mix(8, 7.0f);
        for (int i = 0; i < 8; i++) {
            const float want = i < c.playedFrames ? 1007.0f : 7.0f;
            EXPECT_NEAR(out[2 * i], want, 1e-3) << "frame " << i;
            EXPECT_NEAR(out[2 * i + 1], want, 1e-3) << "frame " << i;
        }
        EXPECT_EQ(gVoices[0].sample, nullptr);
        EXPECT_EQ(gVoices[0].position, 0u);
        EXPECT_EQ(gVoices[0].positionFraction, 0u);
    }
}

// Ramps: from silence to the target over rampFrames (127 at 44 000 Hz),
// continued across spans, restarted from the current level on a change.
TEST_F(MixerTest, VolumeRampLengthsAndRestart) {
    struct Case {
        uint32_t rate;
        int rampFrames;
    };
    for (const Case& c : {Case{44000, 127}, Case{22050, 64}, Case{48000, 139}}) {
        SCOPED_TRACE(c.rate);
        SetMixRate(c.rate);
        ResetVoices();
        ASSERT_EQ(RampFrames(), c.rampFrames);
        TestSample s(std::vector<int16_t>(16, 1000), 2, 0, 16);
        MixVoice& v = Play(0, s, 0, kOne, 127, 127);
        v.leftLevel = 0;  // the left side starts from silence...
        v.rightTarget = 0;  // ...while the right one fades out
        std::vector<float> out;
        for (int n : {5, 100, 300}) {  // ramp split over spans
            std::vector<float> part = Mix(n);
            out.insert(out.end(), part.begin(), part.end());
        }
        const double full = 1000.0 * 127 / 255;
        for (int i = 0; i < 405; i++) {
            const double want = i < c.rampFrames ? full * i / c.rampFrames : full;
            ASSERT_NEAR(out[2 * i], want, 0.05) << "frame " << i;
            // The right side ramps down from 127 to 0.
            const double wantRight = i < c.rampFrames ? full * (c.rampFrames - i) / c.rampFrames : 0.0;
            ASSERT_NEAR(out[2 * i + 1], wantRight, 0.05) << "frame " << i;
        }
        EXPECT_EQ(v.rampFramesLeft, 0);
        EXPECT_EQ(v.leftLevel, 127);
        EXPECT_EQ(v.rightLevel, 0);
    }

    // A change during a ramp restarts it from where the level is.
    SetMixRate(44000);
    ResetVoices();
    TestSample s(std::vector<int16_t>(16, 1000), 2, 0, 16);
    MixVoice& v = Play(0, s, 0, kOne, 127, 127);
    v.leftLevel = v.rightLevel = 0;
    std::vector<float> first = Mix(50);
    const double levelAt50 = 1000.0 * 50 / 255;  // 50 frames of 1/255 each
    v.leftTarget = v.rightTarget = 0;
    std::vector<float> second = Mix(200);
    EXPECT_NEAR(second[0], levelAt50, 0.5);
    EXPECT_NEAR(second[2 * 63], levelAt50 * (127 - 63) / 127, 0.5);
    EXPECT_NEAR(second[2 * 127], 0.0, 1e-3);
    EXPECT_EQ(v.leftLevel, 0);
    EXPECT_EQ(v.rampFramesLeft, 0);
}

// The vector loop must give exactly the scalar loop's bits: forward and
// ping-pong voices, steps from slow to fast, spans long and short.
TEST_F(MixerTest, PingPongAtHighStepsOnTinyLoops) {
    // Every output frame is checked against a plain walk that mirrors at each
    // turn, however many turns one step makes.
    struct Case {
        const char* name;
        uint32_t loopStart, loopLength;
        uint64_t step;
    };
    const Case cases[] = {
        {"1-frame loop, the highest step", 2, 1, 255 * kOne},
        {"1-frame loop, a step with a fraction", 0, 1, 200 * kOne + 0x5F3759DFu},
        {"3-frame loop, step 7.5", 1, 3, 7 * kOne + kOne / 2},
        {"5-frame loop, step 2.25", 3, 5, 2 * kOne + kOne / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetVoices();
        TestSample s(Ramp(12, 100), 4, c.loopStart, c.loopLength);
        const int64_t start = static_cast<int64_t>(c.loopStart) << 32;
        const int64_t end = static_cast<int64_t>(c.loopStart + c.loopLength) << 32;
        MixVoice& v = Play(0, s, static_cast<uint64_t>(start), c.step, 255, 0);
        std::vector<float> out = Mix(64);
        int64_t pos = start;
        bool backward = false;
        for (int i = 0; i < 64; i++) {
            const uint32_t p = static_cast<uint32_t>(pos >> 32);
            const float f = static_cast<float>(static_cast<uint32_t>(pos) >> 1) / 2147483648.0f;
            const float expected = s.data[p] + (s.data[p + 1] - s.data[p]) * f;
            ASSERT_NEAR(out[2 * i], expected, 0.05) << "frame " << i;
            pos += backward ? -static_cast<int64_t>(c.step) : static_cast<int64_t>(c.step);
            while (true) {
                if (!backward && pos >= end) {
                    pos = 2 * end - pos - 1;
                    backward = true;
                } else if (backward && pos <= start) {
                    pos = 2 * start - pos - 1;
                    if (pos < start) pos = start;
                    backward = false;
                } else {
                    break;
                }
            }
        }
        EXPECT_EQ((static_cast<int64_t>(v.position) << 32) | v.positionFraction, pos);
        EXPECT_EQ(v.direction, backward ? 2 : 1);
    }
}

TEST_F(MixerTest, VoiceLeftBehindStopsOnceSilent) {
    // A voice at zero targets: one that a new note left behind stops when
    // its ramp ends; one that its channel still owns runs on silently.
    struct Case {
        const char* name;
        uint8_t released;
        float level;
        bool playingAfterRamp;
    };
    const Case cases[] = {
        {"left behind, ramping out", 1, 100, false},
        {"left behind, already silent", 1, 0, false},
        {"owned, ramping to silence", 0, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetVoices();
        TestSample s(Ramp(16, 10), 2, 0, 16);
        MixVoice& v = Play(0, s, 0, kOne, 0, 0);
        v.leftLevel = v.rightLevel = c.level;
        v.rampLeftTarget = v.rampRightTarget = -1;  // a ramp is due
        v.released = c.released;
        std::vector<float> out = Mix(RampFrames());
        float heard = 0;
        for (float x : out) heard += std::fabs(x);
        EXPECT_EQ(heard > 0, c.level > 0);  // the ramp out is heard
        Mix(8);
        EXPECT_EQ(v.sample != nullptr, c.playingAfterRamp);
    }
}

// Steps below and above one frame, both directions, segments cut by loop
// ends, runs up to the very end of the data, and volume ramps started,
// restarted and cut short between spans of every length around a group
// of eight frames.
TEST_F(MixerTest, VectorAndScalarMixingAgreeBitForBit) {
    std::vector<int16_t> values(3000);
    uint32_t noise = 99;
    for (int16_t& v : values) {
        noise = noise * 1664525u + 1013904223u;
        v = static_cast<int16_t>(noise >> 16);
    }
    TestSample forward(values, 2, 500, 2400);
    TestSample pingPong(values, 4, 100, 1700);
    TestSample once(values, 1, 0, 0);
    TestSample tinyPingPong(std::vector<int16_t>(values.begin(), values.begin() + 5), 4, 0, 5);
    TestSample tailLoop(values, 2, 2997, 3);
    struct Extra {
        TestSample* sample;
        uint64_t position32;
        uint64_t step32;
        int32_t direction;
    };
    const Extra extras[] = {
        {&once, (2990ull << 32) | 0x80000000u, kOne * 3 / 4, 1},  // to the end of the data
        {&once, 17ull << 32, kOne, 1},                             // exactly one frame
        {&tinyPingPong, (2ull << 32) | 0x4000000u, kOne, 2},       // backward onto frame 0
        {&tinyPingPong, 1ull << 32, kOne / 3, 2},
        {&tailLoop, 2998ull << 32, kOne * 9 / 10, 1},
        {&pingPong, 1500ull << 32, kOne + 1, 2},                   // just past one frame
        {&once, (2970ull << 32) | 0x1234u, kOne * 3 / 2, 1},       // to the end, wider steps
        {&forward, 600ull << 32, 2 * kOne, 1},                     // exactly two frames
        {&pingPong, 1790ull << 32, 2 * kOne + 1, 1},               // just past two frames
    };
    constexpr int kExtras = sizeof extras / sizeof extras[0];
    const int spans[] = {880, 3, 7, 8, 9, 15, 16, 17, 500, 1, 130, 64, 127, 5, 300};
    std::vector<float> results[2];
    for (int pass = 0; pass < 2; pass++) {
        if (!SetVectorMixing(pass == 0) && pass == 0) GTEST_SKIP() << "no vector mixing on this processor";
        ResetVoices();
        TestSample* samples[] = {&forward, &pingPong, &once};
        for (int i = 0; i < 12; i++) {
            MixVoice& v = Play(i, *samples[i % 3], (37ull + i * 101) << 32 | (i * 0x1234567u), 0, 30 + i * 8, 120 - i * 9);
            SetVoiceStep(&v, 3000 + i * 17011);
        }
        for (int i = 0; i < kExtras; i++) {
            const Extra& e = extras[i];
            Play(12 + i, *e.sample, e.position32, e.step32, 50 + i * 9, 90 - i * 11).direction = e.direction;
        }
        int k = 0;
        for (int n : spans) {
            // Every other span starts with new targets: a ramp, or a new
            // one in the middle of the last.
            if (k++ % 2 == 1) {
                for (int i = 0; i < 12 + kExtras; i++) {
                    gVoices[i].leftTarget = static_cast<float>((k * 37 + i * 13) % 128) + 0.25f * (i % 4);
                    gVoices[i].rightTarget = static_cast<float>((k * 11 + i * 29) % 128);
                }
            }
            std::vector<float> part = Mix(n, 0.25f);
            results[pass].insert(results[pass].end(), part.begin(), part.end());
        }
    }
    SetVectorMixing(true);
    ASSERT_EQ(results[0].size(), results[1].size());
    EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(float)), 0);
}

TEST_F(MixerTest, ConvertRoundsHalfToEvenAndClips) {
    struct Case {
        float in;
        int16_t out;
    };
    const Case cases[] = {
        {0.5f, 0},         {1.5f, 2},         {2.5f, 2},           {-0.5f, 0},         {-1.5f, -2},
        {0.49f, 0},        {-2.51f, -3},      {32766.5f, 32766},   {32767.4f, 32767},  {32767.5f, 32767},
        {40000.0f, 32767}, {1e10f, 32767},    {-32768.5f, -32768}, {-40000.0f, -32768}, {-1e10f, -32768},
    };
    // Five frames: the vector path takes the first eight values, the
    // scalar tail the last two; both must agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::vector<float> mix(10, c.in);
        std::vector<int16_t> pcm(10, 12345);
        ConvertBlock(pcm.data(), mix.data(), 5);
        for (int i = 0; i < 10; i++) EXPECT_EQ(pcm[i], c.out) << "sample " << i;
    }
    std::vector<float> mix(4, 1.0f);
    std::vector<int16_t> pcm(4, 77);
    ConvertBlock(pcm.data(), mix.data(), 0);
    ConvertBlock(nullptr, mix.data(), 2);
    EXPECT_EQ(pcm, std::vector<int16_t>(4, 77));
}

}  // namespace
