// gl_window.h -- the program's one window, its GL context and projection.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class LoadingScreen;
class TextureManager;
class BitmapFont;

// The window-event handler that GLWindow receives in place of a window
// procedure; returns 0 when it handled the event.
typedef long (*WindowEventHandler)(const platform::Event& event);

class GLWindow {
public:
    explicit GLWindow(WindowEventHandler handler);
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // Opens the window and its context; each failing step shows its message.
    bool Create(int width, int height, int bits, bool fullscreen, const char* title);
    // Tears everything down; each failing step shows its message and the
    // sequence goes on.
    void Kill();
    // Viewport and 45-degree perspective; height 0 counts as 1. While the
    // loading screen's matrices are pushed only the viewport follows (the
    // projection is set when loading pops them).
    void Resize(int width, int height);
    bool InitGL();
    void Swap();
    void SetTitle(const char* newTitle);

    // Loading: loading screen and texture table (start-up stage 0), then one
    // decoding slice per pass. LoadStep returns true once loading is done.
    bool InitVideo();
    bool LoadStep();
    // Pixel coordinates over the 640 x 480 space, origin top left, no depth
    // test; symmetric and idempotent.
    void BeginOrtho2D();
    void EndOrtho2D();

    // Hands an event to the window-event handler given at construction.
    long Dispatch(const platform::Event& event) const { return wndProc ? wndProc(event) : 0; }

    uint8_t colorBits;
    uint8_t fullscreen;
    uint8_t killed;
    WindowEventHandler wndProc;
    LoadingScreen* loadingScreen;
    platform::GLContext* hRC;
    bool classRegistered;
    platform::Window* hWnd;
    TextureManager* textures;
    uint8_t active;
    uint8_t perspective;
    uint16_t width;
    uint16_t height;
    char* title;
    platform::DeviceContext* hDC;
    BitmapFont* fontStorage;
    // The client size the last Resize was given.
    int clientWidth;
    int clientHeight;

private:
    bool abandonCreate(const char* message);
};

extern GLWindow* gGLWindow;
