// platform.h -- everything the program needs of the operating system.
//
// This header is the only door to the system: windows, dialogs, message
// boxes, the GL context, events, the waveform-audio device, threads and the
// clock. One backend implements it (src/platform/sdl/, src/platform/win32/,
// src/platform/web/); the build picks the backend. Tools that render songs
// without playing them take the audio part of src/platform/headless/ (the
// virtual device alone, no threads). Nothing outside src/platform/ includes
// an OS or SDL header.
#pragma once

#include <cstdint>

namespace platform {

// ===========================================================================
// Dialogs and message boxes
// ===========================================================================

enum class ModeChoice { Fullscreen, Windowed, Cancel };

// The display-mode dialog, modal: "GO!" (Return) answers Fullscreen or
// Windowed by the checked radio button; "Cancel", Escape and the close box
// answer Cancel. With no display to show it on, the answer is Windowed.
ModeChoice ShowModeDialog(const char* title);

enum class MessageIcon { Exclamation, Stop, Information };

// A modal message box with one OK button, above every other window. The
// text also goes to stderr so a user at a terminal, or on a machine with no
// display, sees it.
void ShowMessage(const char* caption, const char* text, MessageIcon icon);

// A modal Yes/No question; true for Yes (Return). Escape and the close box
// answer No, and so does a machine with no display.
bool AskYesNo(const char* caption, const char* text, MessageIcon icon);

// Tests and tools can take the boxes over: while a hook is set, every
// message and question goes to it instead of the screen (the question's
// answer is the hook's result; it is false for plain messages).
typedef bool (*MessageHook)(const char* caption, const char* text, bool question);
void SetMessageHook(MessageHook hook);

// ===========================================================================
// Window and OpenGL context
//
// The steps mirror the classic window-creation sequence so that the caller
// can report each failing step with its own message.
// ===========================================================================

struct Window;         // a top-level window
struct DeviceContext;  // what the GL context draws into
struct GLContext;      // an OpenGL (compatibility) rendering context

bool RegisterWindowClass();
bool UnregisterWindowClass();

// Switches the display to width x height x bits; false when refused.
bool ChangeDisplayMode(int width, int height, int bits);
void RestoreDisplayMode();

// A window whose client area is width x height. `popup` asks for a
// borderless full-screen window on the changed display mode.
Window* CreateMainWindow(const char* title, int width, int height, bool popup);
bool DestroyMainWindow(Window* window);
void ShowMainWindow(Window* window);  // show, bring to the front, focus
void SetWindowTitle(Window* window, const char* title);
// pixels: width x height 0xAARRGGBB values, top row first.
void SetWindowIcon(Window* window, const uint32_t* pixels, int width, int height);
void ShowPointer(bool show);

DeviceContext* GetDeviceContext(Window* window);
bool ReleaseDeviceContext(Window* window, DeviceContext* dc);
// Returns a format number, 0 when none fits.
int ChooseGLPixelFormat(DeviceContext* dc, int colorBits, int depthBits);
bool SetGLPixelFormat(DeviceContext* dc, int format);

GLContext* CreateContext(DeviceContext* dc);
// MakeCurrent(nullptr, nullptr) releases the current context.
bool MakeCurrent(DeviceContext* dc, GLContext* context);
bool DeleteContext(GLContext* context);
void SwapGLBuffers(DeviceContext* dc);

// Asks for vertical sync; a refusal is not an error.
void SetSwapInterval(int interval);

// ===========================================================================
// Events (non-waiting pump)
// ===========================================================================

enum class EventType {
    KeyDown,     // key = Windows virtual-key code (Escape = 27)
    KeyUp,
    Size,        // width, height of the client area
    Activate,    // minimised = true when the window was minimised
    Close,       // the user asked to close the window
    ScreenSave,  // the system wants to start the screen saver
    Quit,        // the quit message: leave the loop
};

struct Event {
    EventType type;
    uint32_t key;
    int width;
    int height;
    bool minimised;
    int exitCode;  // Quit only
};

// Takes one pending event without waiting; false when there is none.
bool PollEvent(Event* event);

// Queues a Quit event carrying exitCode.
void PostQuit(int exitCode);

// ===========================================================================
// Waveform-audio output
//
// 16-bit stereo at a given rate. The device plays one buffer in a loop for
// ever and reports how many bytes it has played, as a 64-bit count that never
// wraps. A virtual device (for tests and tools) plays nothing: its position
// is whatever the caller last set.
// ===========================================================================

struct AudioDevice;

// Opens the default device, or the virtual one when SelectVirtualAudio(true)
// was called; null when no device can be opened at that rate.
AudioDevice* OpenAudio(uint32_t rate);
// Starts playing `buffer` (bytes long) in a loop. The buffer must stay valid
// until AudioReset or AudioClose.
void AudioPlayLoop(AudioDevice* device, const void* buffer, uint32_t bytes);
// Bytes played since AudioPlayLoop.
uint64_t AudioPosition(AudioDevice* device);
// Stops playing and forgets the buffer; the position returns to 0.
void AudioReset(AudioDevice* device);
void AudioClose(AudioDevice* device);

// Where the backend has no threads (ThreadsAvailable() is false), the
// device runs `refill` itself each time it has taken samples from the ring,
// in place of a thread that refills it; null stops that.
void SetAudioRefill(AudioDevice* device, void (*refill)());

void SelectVirtualAudio(bool useVirtual);
// Sets the play position of a virtual device, in bytes.
void SetVirtualAudioPosition(AudioDevice* device, uint64_t bytes);

// ===========================================================================
// Threads and time
// ===========================================================================

struct Thread;

typedef int (*ThreadProc)(void* argument);

// False on a backend that runs the program on one thread only (the
// browser): StartThread then always fails.
bool ThreadsAvailable();

// Starts a thread; timeCritical asks for the highest priority the system
// grants. Null on failure.
Thread* StartThread(ThreadProc proc, void* argument, bool timeCritical);
// Waits for the thread to end and releases it.
void JoinThread(Thread* thread);

void SleepMs(uint32_t ms);
// Monotonic milliseconds since an arbitrary start.
uint64_t NowMs();

// ===========================================================================
// Program start
// ===========================================================================

// Brings up the platform services a run needs (called once by IntroMain).
bool Startup();
void Shutdown();

}  // namespace platform

// The program's own entry, defined outside the platform: the backend's entry
// point (main, or WinMain on Windows) calls it and returns its exit code.
int IntroMain();
