// sound_system.cpp -- placeholder until the player exists: opens the audio
// device so that a missing device is reported, and plays nothing.
#include "sound/sound_system.h"

#include "platform/platform.h"

SoundSystem* gSoundSystem = nullptr;

namespace {
platform::AudioDevice* gDevice = nullptr;
}

SoundSystem::SoundSystem() : song(nullptr), closed(0), ready(0) { gSoundSystem = this; }

SoundSystem::~SoundSystem() {
    Shutdown();
    if (gSoundSystem == this) gSoundSystem = nullptr;
}

bool SoundSystem::Init(uint32_t rate) {
    if (gDevice) platform::AudioClose(gDevice);
    gDevice = platform::OpenAudio(rate);
    ready = gDevice != nullptr;
    return ready;
}

void SoundSystem::PlaySong(const uint8_t*) {}

void SoundSystem::Close() {
    if (!closed && gDevice) {
        platform::AudioClose(gDevice);
        gDevice = nullptr;
    }
    closed = 1;
}

void SoundSystem::Shutdown() {
    if (ready && !closed) Close();
}

uint32_t SoundSystem::GetOrder() { return 0; }
uint32_t SoundSystem::GetRow() { return 0; }
uint32_t SoundSystem::GetSongPosition() { return (GetOrder() << 16) | GetRow(); }
uint32_t SoundSystem::GetTime() { return 0; }
