// thread_audio.cpp -- the threads of the platform for the 32-bit test
// build (no real device: no_real_audio.cpp): the output thread as a C++
// thread, so that the output's threaded paths run at 32 bits too.
#include <thread>

#include "platform/platform.h"

namespace platform {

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

}  // namespace platform
