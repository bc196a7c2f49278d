// thread_audio.cpp -- the platform's audio part for the 32-bit test build:
// the virtual device only (no real one opens) and the output thread as a
// C++ thread, so that the output's threaded paths run at 32 bits too.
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

struct Thread {
    std::thread thread;
};

bool ThreadsAvailable() { return true; }

// The priority is the system's business here: the tests wait on results,
// never on time.
Thread* StartThread(ThreadProc proc, void* argument, bool) {
    return new Thread{std::thread([proc, argument] { proc(argument); })};
}

void JoinThread(Thread* thread) {
    if (!thread) return;
    thread->thread.join();
    delete thread;
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t NowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace platform
