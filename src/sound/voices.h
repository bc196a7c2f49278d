// voices.h -- the voice slots the player writes and the mixer reads, and
// the output rate both work at. Private to src/sound/ and its tests.
#pragma once

#include <cstdint>

struct XmSample;

constexpr int kVoiceSlots = 256;    // slots 0..63 are used (c and c + 32)
constexpr int kMixedVoiceSlots = 64;

struct MixVoice {
    uint32_t index;
    float volumeCopy;
    int32_t frequency;
    int32_t panCopy;
    // Volumes in float so that the quietest channel volume still sounds in
    // proportion: 127 is full scale.
    float volume;         // 0..127
    int32_t pan;          // 0..255
    uint32_t startOffset; // frame to start at on the next trigger
    XmSample* sample;     // null when idle
    float leftTarget;     // volume x (255 - pan) / 255
    float rightTarget;    // volume x pan / 255
    uint32_t position;
    uint32_t positionFraction;  // units of 2^-32 frame
    uint32_t stepFraction;
    uint32_t stepInteger;
    int32_t direction;    // 1 forward, 2 backward
    float rampLeftTarget, rampRightTarget;
    float leftLevel, rightLevel;        // where the ramp stands, as the targets
    float leftRampStep, rightRampStep;  // per frame, 1.0 = side volume 255
    int32_t rampFramesLeft;
    // Set when a new note took the channel to the partner slot: no one
    // writes this voice again, so it stops once it has ramped to silence.
    uint8_t released;
};

extern MixVoice gVoices[kVoiceSlots];

// Sets the output rate the player and mixer work at (derived ramp length
// and reciprocals). OpenOutput calls it; tests may call it directly.
void SetMixRate(uint32_t rate);
uint32_t MixRate();
int32_t RampFrames();
// Zeroes all voice slots, each with its index and integer step 1.
void ResetVoices();
// The fastest a voice moves through its sample, in frames per output frame;
// also what keeps a tight loop's turns per frame bounded.
constexpr uint32_t kMaxStepFrames = 255;

// step = max(frequency, 100) / rate as 32.32, at most kMaxStepFrames.
void SetVoiceStep(MixVoice* voice, int32_t frequency);
