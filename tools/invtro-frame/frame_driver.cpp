// frame_driver.cpp -- start-up, loading and frames of the real Application, without a clock.
#include "frame_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "platform/platform.h"
#include "scenes/scene_shared.h"
#include "video/gl.h"
#include "video/gl_window.h"

namespace frames {

// Each order is kRowsPerOrder rows, so order 2 row 5 (0x20005) is row 2*128+5 = 261 and starts at
// 261*60 = 15660 ms.
uint32_t TimeOfPosition(SongPosition position) {
    return ((position >> 16) * kRowsPerOrder + (position & 0xFFFF)) * kMsPerRow;
}

// Inverse of TimeOfPosition, rounding down to the row that has started: 15700 ms is row 261, which
// gives order 2 in the high half and row 5 in the low half (0x20005).
SongPosition PositionOfTime(uint32_t ms) {
    const uint32_t rows = ms / kMsPerRow;
    return ((rows / kRowsPerOrder) << 16) | (rows % kRowsPerOrder);
}

namespace {

bool printMessage(const char* caption, const char* text, bool) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return false;
}

}  // namespace

FrameDriver::FrameDriver() : app(nullptr) {}

// Start pointed both globals at this driver's clock and Application, so they are cleared here and
// do not outlive the objects.
FrameDriver::~FrameDriver() {
    scenes::gSceneSongClock = nullptr;
    delete app;
    gApplication = nullptr;
}

bool FrameDriver::Start() {
    const char* display = std::getenv("DISPLAY");
    // The offscreen driver is chosen only when there is no display and no driver was named
    // already, so an explicit SDL_VIDEODRIVER is kept.
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!platform::Startup()) return false;
    platform::SetMessageHook(printMessage);
    platform::SelectVirtualAudio(true);

    app = new Application(WndProc);
    gApplication = app;
    // The window size matches the 640x480 that ReadFrame reads back.
    if (!app->window->Create(640, 480, 32, false, nullptr)) return false;
    // InitStage returns 0 while stages remain, a negative value on failure and a positive one when
    // done.
    int8_t stage = 0;
    while (stage == 0) stage = app->InitStage();
    if (stage < 0) return false;
    // Loading passes until the pictures are in and the song has started.
    for (int pass = 0; !app->loaded && pass < 100000; pass++) app->Frame();
    // The pass count caps the loading loop, so a load that never completes fails instead of
    // hanging.
    if (!app->loaded) return false;

    // The steered clock is handed over only after loading, so the loading passes run on the clock
    // the Application set up.
    app->effects->clock = &clock;
    scenes::gSceneSongClock = &clock;
    return true;
}

bool FrameDriver::FrameAt(uint32_t ms) {
    clock.ms = ms;
    return app->effects->Frame();
}

std::vector<uint8_t> FrameDriver::ReadFrame() const {
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    // Reads the buffer just drawn into, so this must run before Swap presents it.
    glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const int w = 640, h = 480;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4), frame(bottomUp.size());
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(w) * 4;
    // OpenGL returns the bottom row first, so the rows are reversed: output row 0 comes from row
    // h-1.
    for (int y = 0; y < h; y++)
        std::copy_n(bottomUp.begin() + static_cast<long>((h - 1 - y) * row), row,
                    frame.begin() + static_cast<long>(y * row));
    return frame;
}

void FrameDriver::Swap() { app->window->Swap(); }

}  // namespace frames
