// no_real_audio.cpp -- the platform's audio part where no real device ever
// opens (only the virtual one of shared/audio_device.cpp), and its clock.
// The thread calls come from the file beside it: none for the rendering
// tools, C++ threads for the 32-bit test build.
#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
namespace backend {

struct RealAudio {};

RealAudio* OpenRealAudio(uint32_t) { return nullptr; }
// Never called: no real device is ever opened.
void RealAudioPlayLoop(RealAudio*, const void*, uint32_t) {}
uint64_t RealAudioPosition(RealAudio*) { return 0; }
void RealAudioReset(RealAudio*) {}
void RealAudioClose(RealAudio*) {}
void RealAudioSetRefill(RealAudio*, void (*)()) {}

}  // namespace backend

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t NowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace platform
