// voices.h -- the voice slots the player writes and the mixer reads, and
// the output rate both work at. Private to src/sound/ and its tests.
#pragma once

#include <cstdint>

struct XmSample;

constexpr int kVoiceSlots = 256;    // slots 0..63 are used (c and c + 32)
constexpr int kMixedVoiceSlots = 64;

struct MixVoice {
    uint32_t index;
    int32_t volumeCopy;
    int32_t frequency;
    int32_t panCopy;
    int32_t volume;       // 0..127
    int32_t pan;          // 0..255
    uint32_t startOffset; // frame to start at on the next trigger
    XmSample* sample;     // null when idle
    int32_t leftTarget;   // volume x (255 - pan) / 255
    int32_t rightTarget;  // volume x pan / 255
    uint32_t position;
    uint32_t positionFraction;  // units of 2^-32 frame
    uint32_t stepFraction;
    uint32_t stepInteger;
    int32_t direction;    // 1 forward, 2 backward
    int32_t rampLeftTarget, rampRightTarget;
    int32_t leftLevel, rightLevel;  // 24.8
    float leftRampStep, rightRampStep;  // per frame, 1.0 = side volume 255
    int32_t rampFramesLeft;
};

extern MixVoice gVoices[kVoiceSlots];

// Sets the output rate the player and mixer work at (derived ramp length
// and reciprocals). OpenOutput calls it; tests may call it directly.
void SetMixRate(uint32_t rate);
uint32_t MixRate();
int32_t RampFrames();
// Zeroes all voice slots, each with its index and integer step 1.
void ResetVoices();
// step = max(frequency, 100) / rate as 32.32.
void SetVoiceStep(MixVoice* voice, int32_t frequency);
