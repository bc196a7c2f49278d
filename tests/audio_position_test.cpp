// audio_position_test.cpp -- the Win32 device's 32-bit position readings
// turned into a byte count that only grows: good readings, the counter's
// wrap, and the bad readings that must leave the count where it was.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/win32/audio_position.h"

namespace {

using platform::win32::kTimeBytes;
using platform::win32::kTimeMs;
using platform::win32::kTimeSamples;
using platform::win32::NextPlayedBytes;
using platform::win32::PositionReading;

constexpr uint32_t kFailed = 5;  // MMSYSERR_INVALHANDLE, any failure
constexpr uint64_t k4G = 0x100000000ull;

struct PositionCase {
    const char* name;
    uint64_t lastGood;
    PositionReading reading;
    uint64_t expected;
};

class AudioPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(AudioPositionTest, NextPlayedBytes) {
    const PositionCase& c = GetParam();
    EXPECT_EQ(NextPlayedBytes(c.lastGood, c.reading), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, AudioPositionTest,
    testing::Values(
        PositionCase{"SteadyGrowth", 7040, {0, kTimeBytes, 10560}, 10560},
        PositionCase{"NoMovement", 7040, {0, kTimeBytes, 7040}, 7040},
        PositionCase{"GrowthPastTheFirstWrap", 3 * k4G + 100, {0, kTimeBytes, 900}, 3 * k4G + 900},
        PositionCase{"RealWrap", k4G - 256, {0, kTimeBytes, 768}, k4G + 768},
        PositionCase{"SecondWrap", 2 * k4G - 4, {0, kTimeBytes, 4}, 2 * k4G + 4},
        PositionCase{"FailedCallReadsZero", 1000000, {kFailed, kTimeBytes, 0}, 1000000},
        PositionCase{"FailedCallWithAValue", 1000000, {kFailed, kTimeBytes, 1003520}, 1000000},
        PositionCase{"SmallStepBack", 1000000, {0, kTimeBytes, 999000}, 1000000},
        PositionCase{"StepBackAcrossTheWrap", k4G + 16, {0, kTimeBytes, 0xFFFFFFF0u}, k4G + 16},
        PositionCase{"AnswerInMilliseconds", 1000000, {0, kTimeMs, 5700}, 1000000},
        PositionCase{"AnswerInAnUnknownUnit", 1000000, {0, 0x0008, 1003520}, 1000000},
        PositionCase{"HugeJump", 1000000, {0, kTimeBytes, 1000000 + 0x80000000u}, 1000000},
        PositionCase{"LargestStepTaken", 1000000, {0, kTimeBytes, 1000000 + 0x7FFFFFFFu}, 1000000 + 0x7FFFFFFFull},
        PositionCase{"AnswerInSamples", 7040, {0, kTimeSamples, 2640}, 10560},
        PositionCase{"SamplesWrapAsBytes", k4G - 256, {0, kTimeSamples, 0x40000000u + 192}, k4G + 768}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// A bad reading in the middle of steady play costs nothing afterwards: the
// next good reading continues from the last good count, not from the
// bad one (a failed call taken as 0 and then as a wrap would add 4 GiB).
TEST(AudioPositionSequence, BadReadingsLeaveNoTrace) {
    const PositionReading readings[] = {{0, kTimeBytes, 17600},  {kFailed, kTimeBytes, 0}, {0, kTimeBytes, 35200},
                                        {0, kTimeMs, 200},       {0, kTimeBytes, 52800},  {0, kTimeBytes, 40000},
                                        {0, kTimeBytes, 70400}};
    const uint64_t expected[] = {17600, 17600, 35200, 35200, 52800, 52800, 70400};
    uint64_t bytes = 0;
    for (size_t i = 0; i < sizeof readings / sizeof readings[0]; i++) {
        bytes = NextPlayedBytes(bytes, readings[i]);
        EXPECT_EQ(bytes, expected[i]) << "reading " << i;
    }
}

}  // namespace
