// web_window.cpp -- the GL canvas, its events and the run's state in the
// browser. The page has one canvas; the "window" is that canvas, its GL
// context the page's WebGL context through the GL 1.1 emulation. The
// program's loop yields to the browser at every present.
#include <cstring>

#include "platform/platform.h"
#include "platform/web/web_local.h"
#include "platform/web/web_state.h"

namespace platform {

struct Window {
    int width, height;
};

namespace {

Window gWindow = {0, 0};
bool gWindowOpen = false;
bool gContext = false;
bool gCancelled = false;
bool gShowBegun = false;
bool gEscape = false;
bool gQuitPending = false;
int gQuitCode = 0;
const char* gState = "loading-page";
// Keys pressed since the last present, and a release kept back for later.
bool gPressedThisFrame[256] = {};
int gHeldUp = -1;

}  // namespace

namespace web {

void NoteCancelled() { gCancelled = true; }
void NoteEscape() {
    if (gShowBegun) gEscape = true;
}

void SetState(const char* state) {
    gState = state;
    invtro_web_set_state(state);
}

const char* State() { return gState; }

void Finish(int exitCode) {
    if (gCancelled) {
        SetState("cancelled");
    } else if (gShowBegun && exitCode == 0) {
        invtro_web_set_ended(gEscape ? "escape" : "end");
        SetState("ended");
    } else {
        SetState("error");
    }
}

}  // namespace web

bool RegisterWindowClass() { return true; }
bool UnregisterWindowClass() { return true; }

// The page asked for full screen when "GO!" was clicked (a request needs
// the click); here the program learns the outcome. A refusal keeps the
// 640 x 480 canvas, which is what the show then runs in.
bool ChangeDisplayMode(int, int, int) {
    invtro_web_wait_fullscreen();
    return true;
}

void RestoreDisplayMode() {}

Window* CreateMainWindow(const char* title, int width, int height, bool) {
    if (gWindowOpen) return nullptr;
    gWindow = Window{width, height};
    gWindowOpen = true;
    SetWindowTitle(&gWindow, title);
    web::SetState("loading");
    return &gWindow;
}

bool DestroyMainWindow(Window* window) {
    if (window != &gWindow || !gWindowOpen) return false;
    gWindowOpen = false;
    return true;
}

void ShowMainWindow(Window*) {}

void SetWindowTitle(Window*, const char* title) {
    if (title) invtro_web_set_title(title);
}

// The page has its own icon.
void SetWindowIcon(Window*, const uint32_t*, int, int) {}

void ShowPointer(bool show) { invtro_web_show_pointer(show ? 1 : 0); }

DeviceContext* GetDeviceContext(Window* window) { return reinterpret_cast<DeviceContext*>(window); }

bool ReleaseDeviceContext(Window* window, DeviceContext* dc) {
    return window && reinterpret_cast<Window*>(dc) == window;
}

// WebGL gives RGBA 8-8-8 with a depth buffer; these only check the request.
int ChooseGLPixelFormat(DeviceContext* dc, int colorBits, int depthBits) {
    if (!dc) return 0;
    bool colourOk = colorBits == 16 || colorBits == 24 || colorBits == 32;
    return colourOk && depthBits > 0 && depthBits <= 24 ? 1 : 0;
}

bool SetGLPixelFormat(DeviceContext* dc, int format) { return dc && format == 1; }

GLContext* CreateContext(DeviceContext* dc) {
    if (!dc) return nullptr;
    Window* window = reinterpret_cast<Window*>(dc);
    if (!gContext) gContext = invtro_web_gl_create(window->width, window->height) != 0;
    // The page has one context; any non-null handle names it.
    return gContext ? reinterpret_cast<GLContext*>(window) : nullptr;
}

bool MakeCurrent(DeviceContext* dc, GLContext* context) {
    if (!dc && !context) return true;
    return dc && context && gContext;
}

// The WebGL context lives as long as the page.
bool DeleteContext(GLContext* context) { return context != nullptr; }

void SwapGLBuffers(DeviceContext* dc) {
    if (!dc) return;
    if (invtro_web_wait_frame() && !gShowBegun) {
        gShowBegun = true;
        web::SetState("show");
    }
    std::memset(gPressedThisFrame, 0, sizeof gPressedThisFrame);
}

// The browser paces frames itself.
void SetSwapInterval(int) {}

bool PollEvent(Event* event) {
    if (gQuitPending) {
        gQuitPending = false;
        *event = Event{EventType::Quit, 0, 0, 0, false, gQuitCode};
        return true;
    }
    int down = 0, key = 0;
    if (gHeldUp >= 0) {
        key = gHeldUp;
    } else if (!invtro_web_poll_key(&down, &key)) {
        return false;
    }
    key &= 0xFF;
    // A page gets a quick press's key-down and key-up at once; the program
    // reads its keys once per frame, so a release waits for the next frame
    // after its press.
    if (!down && gPressedThisFrame[key]) {
        gHeldUp = key;
        return false;
    }
    gHeldUp = -1;
    if (down) gPressedThisFrame[key] = true;
    if (down && key == 27) web::NoteEscape();
    *event = Event{down ? EventType::KeyDown : EventType::KeyUp, static_cast<uint32_t>(key), 0, 0, false, 0};
    return true;
}

void PostQuit(int exitCode) {
    gQuitPending = true;
    gQuitCode = exitCode;
}

bool Startup() { return true; }
void Shutdown() {}

}  // namespace platform
