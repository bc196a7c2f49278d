// voices.cpp -- the voice slots shared by the player and the mixer, and the
// output rate they both work at.
#include "sound/voices.h"

MixVoice gVoices[kVoiceSlots];

namespace {
uint32_t gRate = 44000;
int32_t gRampFrames = 127;
}

void SetMixRate(uint32_t rate) {
    gRate = rate ? rate : 1;
    // Volume ramps last about 128 frames at 44.1 kHz whatever the rate.
    gRampFrames = static_cast<int32_t>(static_cast<uint64_t>(gRate) * 128 / 44100);
    if (gRampFrames < 1) gRampFrames = 1;
}

uint32_t MixRate() { return gRate; }

int32_t RampFrames() { return gRampFrames; }

void ResetVoices() {
    for (int i = 0; i < kVoiceSlots; i++) {
        gVoices[i] = MixVoice{};
        gVoices[i].index = static_cast<uint32_t>(i);
        gVoices[i].stepInteger = 1;
    }
}

void SetVoiceStep(MixVoice* voice, int32_t frequency) {
    uint32_t f = static_cast<uint32_t>(frequency < 100 ? 100 : frequency);
    voice->stepInteger = f / gRate;
    voice->stepFraction = static_cast<uint32_t>((static_cast<uint64_t>(f % gRate) << 32) / gRate);
}
