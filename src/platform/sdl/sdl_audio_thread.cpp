// sdl_audio_thread.cpp -- the looping audio device, threads and the clock
// on SDL2.
#include <SDL.h>

#include <atomic>
#include <cstring>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
namespace backend {

struct RealAudio {
    SDL_AudioDeviceID id;
    uint32_t callbackBytes;  // bytes SDL asks for per callback
    // Touched by the audio callback under SDL's device lock.
    const uint8_t* buffer;
    uint32_t bytes;
    uint32_t cursor;
    std::atomic<uint64_t> copied;  // bytes handed to the device so far
};

}  // namespace backend

namespace {

using backend::RealAudio;

// Copies the ring to the device from the cursor on, wrapping at its end.
void SDLCALL fillFromRing(void* userdata, Uint8* stream, int len) {
    RealAudio* device = static_cast<RealAudio*>(userdata);
    // Pairs with the writer's position query: what it wrote into the ring
    // before asking is visible here (it writes only what was copied already).
    device->copied.load(std::memory_order_acquire);
    if (!device->buffer || device->bytes == 0) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    uint32_t left = static_cast<uint32_t>(len);
    while (left > 0) {
        uint32_t n = device->bytes - device->cursor;
        if (n > left) n = left;
        std::memcpy(stream, device->buffer + device->cursor, n);
        stream += n;
        left -= n;
        device->cursor += n;
        if (device->cursor >= device->bytes) device->cursor = 0;
    }
    device->copied.fetch_add(static_cast<uint64_t>(len), std::memory_order_release);
}

}  // namespace

namespace backend {

RealAudio* OpenRealAudio(uint32_t rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    RealAudio* device = new RealAudio();
    device->id = 0;
    device->buffer = nullptr;
    device->bytes = 0;
    device->cursor = 0;
    device->copied = 0;
    SDL_AudioSpec want = {};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillFromRing;
    want.userdata = device;
    SDL_AudioSpec have;
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        delete device;
        return nullptr;
    }
    device->callbackBytes = static_cast<uint32_t>(have.samples) * 4;
    return device;
}

void RealAudioPlayLoop(RealAudio* device, const void* buffer, uint32_t bytes) {
    SDL_LockAudioDevice(device->id);
    device->buffer = static_cast<const uint8_t*>(buffer);
    device->bytes = bytes;
    device->cursor = 0;
    device->copied.store(0, std::memory_order_relaxed);
    SDL_UnlockAudioDevice(device->id);
    SDL_PauseAudioDevice(device->id, 0);
}

uint64_t RealAudioPosition(RealAudio* device) {
    // What the callback has handed over is about one callback buffer ahead
    // of what is being heard.
    // A read-modify-write, so that the ring writes made before this call are
    // published to the callback as well as its copies to the writer.
    uint64_t copied = device->copied.fetch_add(0, std::memory_order_acq_rel);
    return copied > device->callbackBytes ? copied - device->callbackBytes : 0;
}

void RealAudioReset(RealAudio* device) {
    SDL_PauseAudioDevice(device->id, 1);
    SDL_LockAudioDevice(device->id);
    device->buffer = nullptr;
    device->bytes = 0;
    device->cursor = 0;
    device->copied.store(0, std::memory_order_relaxed);
    SDL_UnlockAudioDevice(device->id);
}

// The output refills the ring from a thread of its own here.
void RealAudioSetRefill(RealAudio*, void (*)()) {}

void RealAudioClose(RealAudio* device) {
    SDL_CloseAudioDevice(device->id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete device;
}

}  // namespace backend

struct Thread {
    SDL_Thread* sdl;
    ThreadProc proc;
    void* argument;
    bool timeCritical;
};

namespace {

int SDLCALL threadMain(void* data) {
    Thread* thread = static_cast<Thread*>(data);
    // Raising the priority may need privileges; running at normal priority
    // is the fallback, not an error.
    if (thread->timeCritical) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    return thread->proc(thread->argument);
}

}  // namespace

Thread* StartThread(ThreadProc proc, void* argument, bool timeCritical) {
    Thread* thread = new Thread{nullptr, proc, argument, timeCritical};
    thread->sdl = SDL_CreateThread(threadMain, "invtro", thread);
    if (!thread->sdl) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void JoinThread(Thread* thread) {
    if (!thread) return;
    SDL_WaitThread(thread->sdl, nullptr);
    delete thread;
}

bool ThreadsAvailable() { return true; }

void SleepMs(uint32_t ms) { SDL_Delay(ms); }

uint64_t NowMs() { return SDL_GetTicks64(); }

}  // namespace platform
