// gl_test_window.cpp -- test windows on the real platform layer.
#include "harness/gl_test_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/application.h"
#include "harness/headless.h"
#include "platform/platform.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace testgl {

namespace {

// Holds every message captured since the last ClearMessages(); nothing else empties it, so
// messages from one test stay visible to the next unless that test clears them.
std::vector<std::string> gMessages;
bool gAnswer = true;

// Records the message as "caption|text". Yes/No questions get gAnswer, which keeps its value until
// SetQuestionAnswer changes it. Every other message returns false.
bool captureMessage(const char* caption, const char* text, bool question) {
    gMessages.push_back(std::string(caption) + "|" + text);
    return question ? gAnswer : false;
}

}  // namespace

void InitPlatformForTests() {
    // The static flag makes later calls do nothing, so the driver choice, Startup and the hook
    // happen once per process. The driver must be chosen before Startup.
    static bool done = false;
    if (done) return;
    done = true;
    frames::UseOffscreenVideoWithoutDisplay();
    platform::Startup();
    platform::SetMessageHook(captureMessage);
}

const std::vector<std::string>& Messages() { return gMessages; }

void ClearMessages() { gMessages.clear(); }

std::string MessagesText() {
    std::string text;
    for (const std::string& m : gMessages) text += m + "\n";
    return text;
}

void SetQuestionAnswer(bool yes) { gAnswer = yes; }

GLWindow* OpenWindow() {
    InitPlatformForTests();
    GLWindow* window = new GLWindow(WndProc);
    if (!window->Create(640, 480, 32, false, nullptr)) {
        // Messages the platform showed during Create are captured, so MessagesText() carries the
        // reason into the failure report.
        ADD_FAILURE() << "no GL window could be created: " << MessagesText();
        delete window;
        return nullptr;
    }
    return window;
}

void CloseWindow(GLWindow* window) {
    if (!window) return;
    // Kill runs before delete so the context and window are torn down while the object still
    // exists.
    window->Kill();
    delete window;
}

}  // namespace testgl
