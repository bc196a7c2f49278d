// application.cpp -- start-up stages, the per-pass frame, shutdown order, and
// the window-event table.
#include "app/application.h"

#include "data/messages.h"
#include "data/song_blob.h"
#include "effects/effect.h"
#include "scenes/scenes.h"
#include "sound/sound_system.h"
#include "video/gl_window.h"

// Set by RunIntro. WndProc reads it for Size and Activate events, and the destructor clears it
// only when it points at the object being destroyed.
Application* gApplication = nullptr;
uint8_t gKeys[256] = {};
// A tap shorter than a pass (its key up queued before the pass ends) clears
// gKeys before the loop looks; the latch keeps it until then.
uint8_t gKeysPressed[256] = {};
uint8_t gFullscreen = 0;

// The window comes first, from the initializer; then the effects, the scenes and the sound system,
// in that order.
Application::Application(WindowEventHandler handler)
    : window(new GLWindow(handler)), sound(nullptr), effects(nullptr) {
    effects = new EffectSystem();
    CreateScenes();
    sound = new SoundSystem();
    shutDown = 0;
    loaded = 0;
    stage = 0;
}

Application::~Application() {
    // Shutdown runs first, so the sound is closed and the window killed before the objects are
    // deleted.
    if (!shutDown) Shutdown();
    delete window;
    delete sound;
    delete effects;
    if (gApplication == this) gApplication = nullptr;
}

// Advances at most one stage per call: video, then sound at 44000 Hz, then effects. A failure
// shows a message and keeps the stage. Any call that does not advance returns -1, including a call
// after all three stages are done.
int8_t Application::InitStage() {
    uint8_t before = stage;
    const char* failure = nullptr;
    switch (stage) {
    case 0:
        if (window->InitVideo()) stage++; else failure = msg::kVideoInitFailed;
        break;
    case 1:
        if (sound->Init(44000)) stage++; else failure = msg::kSoundInitFailed;
        break;
    case 2:
        if (effects->Init()) stage++; else failure = msg::kEffectInitFailed;
        break;
    default:
        break;
    }
    if (failure) platform::ShowMessage(msg::kInitCaption, failure, platform::MessageIcon::Exclamation);
    if (stage == before) return -1;
    // Returns 1 once stage 3 is reached and 0 while stages remain.
    return stage == 3 ? 1 : 0;
}

bool Application::Frame() {
    if (!loaded) {
        // LoadStep runs once per pass until it reports done; the song starts on that same pass.
        loaded = window->LoadStep() ? 1 : 0;
        if (loaded) sound->PlaySong(SongBlob);
        // Every pass ends with a present, loading passes too, after the one
        // inside LoadStep: the two buffers only ever hold neighbouring bars,
        // and loading keeps the pace it was tuned with.
        window->Swap();
        return true;
    }
    // While the window is inactive, the effects are skipped but the pass still presents. An
    // effects frame returning false ends the loop.
    if (window->active && !effects->Frame()) return false;
    window->Swap();
    return true;
}

void Application::Shutdown() {
    if (shutDown) return;
    sound->Close();
    window->Kill();
    shutDown = 1;
}

long WndProc(const platform::Event& event) {
    switch (event.type) {
    case platform::EventType::KeyDown:
        gKeys[event.key & 0xFF] = 1;
        gKeysPressed[event.key & 0xFF] = 1;
        return 0;
    case platform::EventType::KeyUp:
        gKeys[event.key & 0xFF] = 0;
        return 0;
    case platform::EventType::Size:
        if (gApplication && gApplication->window) gApplication->window->Resize(event.width, event.height);
        return 0;
    case platform::EventType::Activate:
        // A minimised window becomes inactive, which stops the effects frames in
        // Application::Frame.
        if (gApplication && gApplication->window) gApplication->window->active = event.minimised ? 0 : 1;
        return 0;
    case platform::EventType::Close:
        // Posting quit queues a Quit event, which RunMainLoop takes before dispatch and uses to
        // leave with its exit code.
        platform::PostQuit(0);
        return 0;
    case platform::EventType::ScreenSave:
        return 0;  // no screen saver while the intro runs
    case platform::EventType::Quit:
        break;
    }
    return 0;
}

int RunMainLoop(Application* app) {
    bool running = true;
    int8_t initResult = 0;
    int exitCode = 0;
    do {
        platform::Event event;
        // Pending events are handled one per pass. An init stage or frame runs only when the queue
        // is empty.
        if (platform::PollEvent(&event)) {
            if (event.type == platform::EventType::Quit) {
                exitCode = event.exitCode;
                break;
            }
            app->window->Dispatch(event);
        } else {
            if (initResult == 0) {
                initResult = app->InitStage();
                app->window->Swap();
            } else {
                running = app->Frame();
            }
            // Escape (key 27), held or tapped during the pass, ends the loop after this pass. The
            // latch is cleared every pass so an old tap cannot count again.
            if (running && (gKeys[27] || gKeysPressed[27])) running = false;
            gKeysPressed[27] = 0;
            // An init stage that failed ends the loop with exit code 1.
            if (initResult == -1) {
                exitCode = 1;
                break;
            }
        }
    } while (running);
    return exitCode;
}

int RunIntro() {
    gApplication = new Application(WndProc);

    // The mode dialog appears after the Application is built; Cancel deletes it and exits with 0.
    platform::ModeChoice choice = platform::ShowModeDialog(msg::kProgramTitle);
    if (choice == platform::ModeChoice::Cancel) {
        delete gApplication;
        return 0;
    }
    gFullscreen = choice == platform::ModeChoice::Fullscreen ? 1 : 0;

    // A window that cannot be created also exits with 0.
    if (!gApplication->window->Create(640, 480, 32, gFullscreen != 0, nullptr)) {
        delete gApplication;
        return 0;
    }
    int exitCode = RunMainLoop(gApplication);
    delete gApplication;
    return exitCode;
}
