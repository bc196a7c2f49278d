// web_audio.cpp -- the looping audio device, threads and the clock in the
// browser. Web Audio plays the ring (library_invtro.js copies it into each
// buffer the page's audio node asks for); the bytes played are counted on
// the audio context's own clock, so the position is what is heard. There
// are no threads: the sound output's refill runs after each copy instead.
#include <emscripten.h>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/web/web_local.h"

namespace platform {
namespace backend {

// The page has one audio context; this names it.
struct RealAudio {
    void (*refill)();
};

namespace {

RealAudio gAudio = {nullptr};
bool gOpen = false;

}  // namespace

RealAudio* OpenRealAudio(uint32_t rate) {
    if (gOpen || !invtro_web_audio_open(static_cast<int>(rate))) return nullptr;
    gOpen = true;
    gAudio.refill = nullptr;
    return &gAudio;
}

void RealAudioPlayLoop(RealAudio*, const void* buffer, uint32_t bytes) { invtro_web_audio_play(buffer, bytes); }

uint64_t RealAudioPosition(RealAudio*) { return static_cast<uint64_t>(invtro_web_audio_position()); }

void RealAudioReset(RealAudio*) { invtro_web_audio_stop(); }

void RealAudioClose(RealAudio* audio) {
    audio->refill = nullptr;
    invtro_web_audio_close();
    gOpen = false;
}

void RealAudioSetRefill(RealAudio* audio, void (*refill)()) {
    audio->refill = refill;
    invtro_web_audio_refill(refill ? 1 : 0);
}

}  // namespace backend

// One thread only: the page runs the program between its own events.
bool ThreadsAvailable() { return false; }
Thread* StartThread(ThreadProc, void*, bool) { return nullptr; }
void JoinThread(Thread*) {}

void SleepMs(uint32_t ms) { emscripten_sleep(ms); }

uint64_t NowMs() { return static_cast<uint64_t>(emscripten_get_now()); }

}  // namespace platform

// Called by the page after each buffer it handed to Web Audio.
extern "C" EMSCRIPTEN_KEEPALIVE void invtro_audio_refill() {
    using platform::backend::gAudio;
    if (gAudio.refill) gAudio.refill();
}
