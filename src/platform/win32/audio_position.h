// audio_position.h -- the waveform-audio device's 32-bit position reading
// turned into a 64-bit byte count that only grows. Pure, without
// <windows.h>, so that its table test runs on every build.
#pragma once

#include <cstdint>

namespace platform {
namespace win32 {

// The MMTIME units a device may answer in (the values of TIME_MS,
// TIME_SAMPLES and TIME_BYTES in <mmsystem.h>).
constexpr uint32_t kTimeMs = 0x0001;
constexpr uint32_t kTimeSamples = 0x0002;
constexpr uint32_t kTimeBytes = 0x0004;
// A 16-bit stereo frame.
constexpr uint32_t kBytesPerFrame = 4;

// One waveOutGetPosition answer: its result code (0 is MMSYSERR_NOERROR),
// the unit the device chose and the 32-bit value in that unit.
struct PositionReading {
    uint32_t result;
    uint32_t unit;
    uint32_t value;
};

// The byte count after `reading`, given the last good one. Only a step
// forward of less than 2^31 bytes (3.4 hours of sound) counts as play: a
// failed call, an answer in milliseconds, a step back or a larger jump is a
// bad reading and keeps the last good count, which would otherwise shift the
// pictures against the sound for the rest of the show. The counter's own
// wrap at 2^32 is such a small step forward, taken modulo 2^32.
constexpr uint64_t NextPlayedBytes(uint64_t lastGood, PositionReading reading) {
    if (reading.result != 0) return lastGood;
    uint32_t raw = 0;
    if (reading.unit == kTimeBytes) {
        raw = reading.value;
    } else if (reading.unit == kTimeSamples) {
        // Bytes modulo 2^32, like the byte counter itself.
        raw = reading.value * kBytesPerFrame;
    } else {
        return lastGood;
    }
    uint32_t step = raw - static_cast<uint32_t>(lastGood);
    return step < 0x80000000u ? lastGood + step : lastGood;
}

}  // namespace win32
}  // namespace platform
