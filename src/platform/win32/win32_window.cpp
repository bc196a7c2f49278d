// win32_window.cpp -- the GL window, its context and the message pump on
// Win32.
#include <windows.h>

#include <cstddef>
#include <deque>

#include "platform/platform.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/win32_local.h"

namespace platform {

struct Window {
    HWND hwnd;
};

namespace {

const char kClassName[] = "OpenGL";

HINSTANCE gInstance = nullptr;
// What the window procedure saw, handed out by PollEvent in order.
std::deque<Event> gEvents;
PIXELFORMATDESCRIPTOR gPixelFormat;

void queue(EventType type, uint32_t key, int width, int height, bool minimised) {
    gEvents.push_back(Event{type, key, width, height, minimised, 0});
}

WINDOWS_CALLBACK LRESULT CALLBACK windowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        queue(EventType::KeyDown, static_cast<uint32_t>(wParam), 0, 0, false);
        return 0;
    case WM_KEYUP:
        queue(EventType::KeyUp, static_cast<uint32_t>(wParam), 0, 0, false);
        return 0;
    case WM_SIZE:
        queue(EventType::Size, 0, LOWORD(lParam), HIWORD(lParam), false);
        return 0;
    case WM_ACTIVATE:
        queue(EventType::Activate, 0, 0, 0, HIWORD(wParam) != 0);
        return 0;
    case WM_CLOSE:
        // Decided here: the default would destroy the window under the
        // GL context while the main loop still draws into it.
        PostQuitMessage(0);
        return 0;
    case WM_SYSCOMMAND:
        // No screen saver and no monitor power-down while the intro runs
        // (systems before Vista ask this way; later ones heed the
        // execution state that ShowMainWindow sets).
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) {
            queue(EventType::ScreenSave, 0, 0, 0, false);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

HDC hdcOf(DeviceContext* dc) { return reinterpret_cast<HDC>(dc); }

// Some drivers answer 1, 2, 3 or -1 instead of null for a name they lack.
bool isProcAddress(PROC proc) {
    intptr_t value = reinterpret_cast<intptr_t>(proc);
    return value != 0 && value != 1 && value != 2 && value != 3 && value != -1;
}

}  // namespace

bool RegisterWindowClass() {
    gInstance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = gInstance;
    wc.hIcon = LoadIconA(gInstance, MAKEINTRESOURCEA(IDI_PROGRAM));
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0;
}

bool UnregisterWindowClass() { return UnregisterClassA(kClassName, gInstance) != 0; }

bool ChangeDisplayMode(int width, int height, int bits) {
    DEVMODEA mode;
    ZeroMemory(&mode, sizeof(mode));
    // The original structure, without the panning fields: every version of
    // the system takes it.
    static_assert(offsetof(DEVMODEA, dmPanningWidth) == 148, "DEVMODEA layout");
    mode.dmSize = offsetof(DEVMODEA, dmPanningWidth);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

void RestoreDisplayMode() { ChangeDisplaySettingsA(nullptr, 0); }

Window* CreateMainWindow(const char* title, int width, int height, bool popup) {
    DWORD exStyle = popup ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    DWORD style = popup ? WS_POPUP : WS_OVERLAPPEDWINDOW;
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    HWND hwnd = CreateWindowExA(exStyle, kClassName, title ? title : "", style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                0, 0, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, gInstance,
                                nullptr);
    if (!hwnd) return nullptr;
    return new Window{hwnd};
}

bool DestroyMainWindow(Window* window) {
    if (!window) return false;
    SetThreadExecutionState(ES_CONTINUOUS);
    bool ok = DestroyWindow(window->hwnd) != 0;
    delete window;
    return ok;
}

void ShowMainWindow(Window* window) {
    if (!window) return;
    // The display and the system stay awake while the show runs, until the
    // window goes (DestroyMainWindow).
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    ShowWindow(window->hwnd, SW_SHOW);
    SetForegroundWindow(window->hwnd);
    SetFocus(window->hwnd);
}

void SetWindowTitle(Window* window, const char* title) {
    if (window && title) SetWindowTextA(window->hwnd, title);
}

void SetWindowIcon(Window*, const uint32_t*, int, int) {
    // The window class already carries the program's icon resource, which
    // the build made from these same pixels.
}

void ShowPointer(bool show) { ShowCursor(show ? TRUE : FALSE); }

DeviceContext* GetDeviceContext(Window* window) {
    if (!window) return nullptr;
    return reinterpret_cast<DeviceContext*>(GetDC(window->hwnd));
}

bool ReleaseDeviceContext(Window* window, DeviceContext* dc) {
    return window && ReleaseDC(window->hwnd, hdcOf(dc)) == 1;
}

int ChooseGLPixelFormat(DeviceContext* dc, int colorBits, int depthBits) {
    ZeroMemory(&gPixelFormat, sizeof(gPixelFormat));
    gPixelFormat.nSize = sizeof(gPixelFormat);
    gPixelFormat.nVersion = 1;
    gPixelFormat.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    gPixelFormat.iPixelType = PFD_TYPE_RGBA;
    gPixelFormat.cColorBits = static_cast<BYTE>(colorBits);
    gPixelFormat.cDepthBits = static_cast<BYTE>(depthBits);
    gPixelFormat.iLayerType = PFD_MAIN_PLANE;
    return ChoosePixelFormat(hdcOf(dc), &gPixelFormat);
}

bool SetGLPixelFormat(DeviceContext* dc, int format) {
    return SetPixelFormat(hdcOf(dc), format, &gPixelFormat) != 0;
}

GLContext* CreateContext(DeviceContext* dc) { return reinterpret_cast<GLContext*>(wglCreateContext(hdcOf(dc))); }

bool MakeCurrent(DeviceContext* dc, GLContext* context) {
    return wglMakeCurrent(hdcOf(dc), reinterpret_cast<HGLRC>(context)) != 0;
}

bool DeleteContext(GLContext* context) {
    return context && wglDeleteContext(reinterpret_cast<HGLRC>(context)) != 0;
}

void SwapGLBuffers(DeviceContext* dc) {
    if (dc) SwapBuffers(hdcOf(dc));
}

void SetSwapInterval(int interval) {
    typedef BOOL(WINAPI * SwapIntervalProc)(int);
    PROC proc = wglGetProcAddress("wglSwapIntervalEXT");
    if (isProcAddress(proc)) reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(proc))(interval);
}

bool PollEvent(Event* event) {
    for (;;) {
        if (!gEvents.empty()) {
            *event = gEvents.front();
            gEvents.pop_front();
            return true;
        }
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
        if (msg.message == WM_QUIT) {
            *event = Event{EventType::Quit, 0, 0, 0, false, static_cast<int>(msg.wParam)};
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void PostQuit(int exitCode) { PostQuitMessage(exitCode); }

bool Startup() { return true; }

void Shutdown() {}

}  // namespace platform
