// application.h -- the program's top object, its start-up stages and main loop.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "video/gl_window.h"

class SoundSystem;
class EffectSystem;

class Application {
public:
    explicit Application(WindowEventHandler handler);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the next start-up stage: -1 it failed (or all were done already),
    // 0 more stages to run, 1 all three done.
    int8_t InitStage();
    // One pass after start-up; false ends the main loop.
    bool Frame();
    // Stops the sound and destroys the window, once.
    void Shutdown();

    uint8_t shutDown;
    uint8_t loaded;
    uint8_t stage;
    GLWindow* window;
    SoundSystem* sound;
    EffectSystem* effects;
};

extern Application* gApplication;
extern uint8_t gKeys[256];
// Key presses latched until the main loop has looked at them.
extern uint8_t gKeysPressed[256];
extern uint8_t gFullscreen;

// The window-event table: key flags, resize, minimise, close.
long WndProc(const platform::Event& event);

// The whole program after the platform is up: dialog, window, loop,
// teardown. Returns the process exit code.
int RunIntro();

// The main loop over an application whose window exists. Returns the exit
// code (the quit message's code, or 0).
int RunMainLoop(Application* app);
