// sdl_window.cpp -- the GL window and events on SDL2.
//
// SDL picks the GL pixel format when it creates the window, so the window is
// created with the attributes the program always asks for (RGBA 8-8-8,
// 16-bit depth, double buffer, compatibility profile) and the pixel-format
// steps only check the request. The device context is the window itself.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_local.h"

namespace platform {

struct Window {
    SDL_Window* sdl;
};

namespace {

bool gVideoUp = false;
bool gFullscreenPending = false;
SDL_DisplayMode gFullscreenMode;
Window* gCurrentWindow = nullptr;
bool gQuitPending = false;
int gQuitCode = 0;

// Windows virtual-key codes for the keys an SDL keyboard reports.
uint32_t virtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint32_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uint32_t>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<uint32_t>(0x70 + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
    case SDLK_SPACE: return 32;
    case SDLK_TAB: return 9;
    case SDLK_BACKSPACE: return 8;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_HOME: return 36;
    case SDLK_END: return 35;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    default: return 0;
    }
}

// SDL falls back to its offscreen or dummy video driver by itself when there
// is no display; the intro would then run invisibly. Only accept them when
// they were asked for explicitly (tests use the offscreen driver).
bool driverAcceptable() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (sdl::DriverShowsWindows()) return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && SDL_strcasecmp(asked, driver) == 0;
}

}  // namespace

namespace sdl {

bool VideoUp() {
    if (!gVideoUp) gVideoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return gVideoUp;
}

bool DriverShowsWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace sdl

bool RegisterWindowClass() {
    // The window class has no SDL counterpart; bringing up the video
    // subsystem takes its place. A failure is reported when the window is
    // created, as a missing display should be.
    if (sdl::VideoUp()) SDL_DisableScreenSaver();
    return true;
}

bool UnregisterWindowClass() {
    gFullscreenPending = false;
    return true;
}

bool ChangeDisplayMode(int width, int height, int bits) {
    gFullscreenPending = false;
    if (!gVideoUp || !driverAcceptable()) return false;
    SDL_DisplayMode want = {};
    want.w = width;
    want.h = height;
    SDL_DisplayMode found;
    if (!SDL_GetClosestDisplayMode(0, &want, &found)) return false;
    int foundBits = SDL_BITSPERPIXEL(found.format);
    // A 32-bit request is met by the 24-bit colour of an XRGB mode.
    if (found.w != width || found.h != height || foundBits < (bits >= 24 ? 24 : bits)) return false;
    gFullscreenMode = found;
    gFullscreenPending = true;
    return true;
}

void RestoreDisplayMode() {
    if (gCurrentWindow && gCurrentWindow->sdl) SDL_SetWindowFullscreen(gCurrentWindow->sdl, 0);
    gFullscreenPending = false;
}

Window* CreateMainWindow(const char* title, int width, int height, bool popup) {
    if (!gVideoUp) {
        std::fprintf(stderr, "(no video: %s)\n", SDL_GetError());
        return nullptr;
    }
    if (!driverAcceptable()) {
        std::fprintf(stderr, "(no display: SDL chose its %s driver)\n", SDL_GetCurrentVideoDriver());
        return nullptr;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (popup && gFullscreenPending) flags |= SDL_WINDOW_FULLSCREEN;
    else flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", 0, 0, width, height, flags);
    if (!sdl) {
        std::fprintf(stderr, "(window: %s)\n", SDL_GetError());
        return nullptr;
    }
    if (flags & SDL_WINDOW_FULLSCREEN) SDL_SetWindowDisplayMode(sdl, &gFullscreenMode);
    Window* window = new Window{sdl};
    gCurrentWindow = window;
    return window;
}

bool DestroyMainWindow(Window* window) {
    if (!window) return false;
    SDL_DestroyWindow(window->sdl);
    if (gCurrentWindow == window) gCurrentWindow = nullptr;
    delete window;
    return true;
}

void ShowMainWindow(Window* window) {
    if (!window) return;
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
}

void SetWindowTitle(Window* window, const char* title) {
    if (window && title) SDL_SetWindowTitle(window->sdl, title);
}

void SetWindowIcon(Window* window, const uint32_t* pixels, int width, int height) {
    if (!window || !pixels) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window->sdl, icon);
    SDL_FreeSurface(icon);
}

void ShowPointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

DeviceContext* GetDeviceContext(Window* window) { return reinterpret_cast<DeviceContext*>(window); }

bool ReleaseDeviceContext(Window* window, DeviceContext* dc) {
    return window && reinterpret_cast<Window*>(dc) == window;
}

int ChooseGLPixelFormat(DeviceContext* dc, int colorBits, int depthBits) {
    if (!dc) return 0;
    bool colourOk = colorBits == 16 || colorBits == 24 || colorBits == 32;
    return colourOk && depthBits > 0 && depthBits <= 32 ? 1 : 0;
}

bool SetGLPixelFormat(DeviceContext* dc, int format) { return dc && format == 1; }

GLContext* CreateContext(DeviceContext* dc) {
    if (!dc) return nullptr;
    return static_cast<GLContext*>(SDL_GL_CreateContext(reinterpret_cast<Window*>(dc)->sdl));
}

bool MakeCurrent(DeviceContext* dc, GLContext* context) {
    if (!dc && !context) {
        SDL_Window* any = gCurrentWindow ? gCurrentWindow->sdl : SDL_GL_GetCurrentWindow();
        if (!any) return true;
        return SDL_GL_MakeCurrent(any, nullptr) == 0;
    }
    if (!dc) return false;
    return SDL_GL_MakeCurrent(reinterpret_cast<Window*>(dc)->sdl, context) == 0;
}

bool DeleteContext(GLContext* context) {
    if (!context) return false;
    SDL_GL_DeleteContext(context);
    return true;
}

void SwapGLBuffers(DeviceContext* dc) {
    if (dc) SDL_GL_SwapWindow(reinterpret_cast<Window*>(dc)->sdl);
}

void SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

bool PollEvent(Event* event) {
    if (gQuitPending) {
        gQuitPending = false;
        *event = Event{EventType::Quit, 0, 0, 0, false, gQuitCode};
        return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            *event = Event{EventType::Quit, 0, 0, 0, false, 0};
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            uint32_t vk = virtualKey(e.key.keysym.sym);
            if (vk == 0) continue;
            *event = Event{e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp, vk, 0, 0, false, 0};
            return true;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                *event = Event{EventType::Size, 0, e.window.data1, e.window.data2, false, 0};
                return true;
            case SDL_WINDOWEVENT_MINIMIZED:
                *event = Event{EventType::Activate, 0, 0, 0, true, 0};
                return true;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED: {
                SDL_Window* w = SDL_GetWindowFromID(e.window.windowID);
                bool minimised = w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED);
                *event = Event{EventType::Activate, 0, 0, 0, minimised, 0};
                return true;
            }
            case SDL_WINDOWEVENT_CLOSE:
                *event = Event{EventType::Close, 0, 0, 0, false, 0};
                return true;
            default:
                continue;
            }
        default:
            continue;
        }
    }
    return false;
}

void PostQuit(int exitCode) {
    gQuitPending = true;
    gQuitCode = exitCode;
}

bool Startup() {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // A message box over the full-screen window takes the focus: the window
    // must stay where it is. Closing a box or the dialog (the only window
    // then) is the box's own answer, not a request to quit.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Terminal signals arrive as SDL_QUIT, which ends the loop cleanly.
    return SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
}

void Shutdown() { SDL_Quit(); }

}  // namespace platform
