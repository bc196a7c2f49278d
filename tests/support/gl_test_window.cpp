// gl_test_window.cpp -- test windows on the real platform layer.
#include "support/gl_test_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/application.h"
#include "platform/platform.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace testgl {

namespace {

// Every message shown through the hook since the last ClearMessages, as "caption|text"; one list
// shared by every window and test in the process.
std::vector<std::string> gMessages;
bool gAnswer = true;

// Installed as the platform's message hook: records the message, then answers a question with
// gAnswer and any plain message with false.
bool captureMessage(const char* caption, const char* text, bool question) {
    gMessages.push_back(std::string(caption) + "|" + text);
    return question ? gAnswer : false;
}

}  // namespace

void InitPlatformForTests() {
    // The static flag lets every OpenWindow call this while the platform is started and the hook
    // installed only once.
    static bool done = false;
    if (done) return;
    done = true;
    const char* display = std::getenv("DISPLAY");
    // Offscreen is chosen only when DISPLAY is unset or empty and SDL_VIDEODRIVER is unset, so a
    // driver already chosen by the environment is kept.
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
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
    // A failed Create has usually reported why through the hook, so the captured messages go into
    // the test failure.
    if (!window->Create(640, 480, 32, false, nullptr)) {
        ADD_FAILURE() << "no GL window could be created: " << MessagesText();
        delete window;
        return nullptr;
    }
    return window;
}

void CloseWindow(GLWindow* window) {
    if (!window) return;
    window->Kill();
    delete window;
}

namespace {

void selectDrawBuffer() {
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    // Alignment 1 keeps read rows tightly packed with no padding, which ReadFrame's width * 4 row
    // size relies on.
    glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

}  // namespace

uint32_t ReadPixel(int x, int y) {
    selectDrawBuffer();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    uint8_t p[4] = {0, 0, 0, 0};
    // GL counts rows from the bottom, so y is flipped by the viewport height: with height 480, y =
    // 0 reads GL row 479.
    glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Bytes R, G, B, A become 0xRRGGBBAA; opaque red reads as 0xFF0000FF.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::vector<uint8_t> ReadFrame(int width, int height) {
    selectDrawBuffer();
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> frame(bottomUp.size());
    size_t row = static_cast<size_t>(width) * 4;
    // Output row y takes GL row height - 1 - y; for height 480, row 0 comes from GL row 479.
    for (int y = 0; y < height; y++)
        std::copy_n(bottomUp.begin() + static_cast<long>((height - 1 - y) * row), row,
                    frame.begin() + static_cast<long>(y * row));
    return frame;
}

}  // namespace testgl
