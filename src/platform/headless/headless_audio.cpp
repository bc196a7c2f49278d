// headless_audio.cpp -- the threads of the platform for programs that
// render songs without playing them (no real device: no_real_audio.cpp):
// none, so the output refills its ring only when the caller moves the
// virtual play position.
#include "platform/platform.h"

namespace platform {

struct Thread {};

bool ThreadsAvailable() { return false; }
Thread* StartThread(ThreadProc, void*, bool) { return nullptr; }
void JoinThread(Thread*) {}

}  // namespace platform
