// backend.h -- what each backend provides to the platform code they share
// (shared/): the real audio device and the native message boxes. Only
// src/platform/ includes it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace backend {

// The system's waveform-audio device, 16-bit stereo; see AudioDevice in
// platform.h for what each step does. OpenRealAudio returns null when no
// device opens at that rate.
struct RealAudio;
RealAudio* OpenRealAudio(uint32_t rate);
void RealAudioPlayLoop(RealAudio* audio, const void* buffer, uint32_t bytes);
uint64_t RealAudioPosition(RealAudio* audio);
void RealAudioReset(RealAudio* audio);
void RealAudioClose(RealAudio* audio);
// See SetAudioRefill in platform.h; only a backend without threads is asked.
void RealAudioSetRefill(RealAudio* audio, void (*refill)());

// Shows a modal box with OK, or Yes and No when `question`; *yes gets the
// answer of a question. False when no box could be shown.
bool ShowBox(const char* caption, const char* text, MessageIcon icon, bool question, bool* yes);

}  // namespace backend
}  // namespace platform
