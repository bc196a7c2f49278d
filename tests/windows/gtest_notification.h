// gtest_notification.h -- GoogleTest's Notification for the Windows cross
// build, included ahead of every source of GoogleTest and the suites there.
// The program's C++ runtime (mingw-w64's win32 thread model) has no
// std::mutex, which GoogleTest's own Notification is written with; its
// Win32 thread helper takes one, but only GoogleTest's own tests start such
// threads, never these suites, so a flag to spin on is enough.
#pragma once

#include <atomic>

namespace testing {
namespace internal {

class Notification {
public:
    void Notify() { notified.store(true); }
    void WaitForNotification() {
        while (!notified.load()) {
        }
    }

private:
    std::atomic<bool> notified{false};
};

}  // namespace internal
}  // namespace testing
