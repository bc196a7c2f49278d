// bench_scenes.cpp -- median frame time of each scene at 640 x 480, and of the same
// GL calls replayed from a display list (the driver and rasteriser alone).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/application.h"
#include "effects/effect.h"
#include "harness/headless.h"
#include "harness/song_clocks.h"
#include "platform/platform.h"
#include "scenes/block_scenes.h"
#include "scenes/credits_scene.h"
#include "scenes/grid_scene.h"
#include "scenes/invitation_text_scene.h"
#include "scenes/logo_scene.h"
#include "scenes/opening_scene.h"
#include "scenes/scene_shared.h"
#include "scenes/timeline.h"
#include "scenes/title_text_scene.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

bool messageToStderr(const char* caption, const char* text, bool) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return false;
}

struct Result {
    const char* name;
    double scene, replay;
};

// Times `samples` frames of one scene spread over [fromMs, toMs].
Result measure(const char* name, const std::function<void()>& create, uint32_t fromMs, uint32_t toMs, int samples) {
    EffectSystem system;
    frames::SteeredClock clock;
    system.clock = &clock;
    create();
    system.Init();
    GLuint list = glGenLists(1);
    std::vector<double> sceneTimes, replayTimes;
    for (int i = 0; i < samples; i++) {
        clock.ms = fromMs + static_cast<uint32_t>(static_cast<uint64_t>(toMs - fromMs) * i / (samples - 1));
        glFinish();
        double start = nowMs();
        system.Frame();
        glFinish();
        sceneTimes.push_back(nowMs() - start);

        // The same frame's calls once more, recorded (same time: the logos
        // do not move again), then replayed.
        glNewList(list, GL_COMPILE);
        system.Frame();
        glEndList();
        glFinish();
        start = nowMs();
        glCallList(list);
        glFinish();
        replayTimes.push_back(nowMs() - start);
        gGLWindow->Swap();
    }
    glDeleteLists(list, 1);
    return {name, median(sceneTimes), median(replayTimes)};
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(3, std::atoi(argv[1])) : 61;
    frames::UseOffscreenVideoWithoutDisplay();
    if (!platform::Startup()) return 1;
    platform::SetMessageHook(messageToStderr);
    GLWindow* window = new GLWindow(WndProc);
    if (!window->Create(640, 480, 32, false, nullptr)) return 1;
    // The pictures, as the program loads them (run from the folder with Data/).
    if (!window->InitVideo()) return 1;
    while (!window->LoadStep()) {
    }
    std::printf("renderer: %s, 640 x 480, %d frames per scene\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                samples);

    std::vector<Result> results;
    // Each scene over its window, up to the row before the end of the show.
    struct Case {
        const char* name;
        void (*create)();
        timeline::Window window;
    };
    const Case cases[] = {
        {"opening", [] { new OpeningScene(); }, timeline::kOpening},
        {"grid", [] { new GridScene(); }, timeline::kGrid},
        {"credits", [] { new CreditsScene(); }, timeline::kCredits},
        {"title text", [] { new TitleTextScene(); }, timeline::kTitleText},
        {"logos", [] { new LogoScene(); }, timeline::kLogos},
        {"info", [] { new InfoScene(); }, timeline::kInfo},
        {"closing", [] { new ClosingScene(); }, timeline::kClosing},
        {"text", [] { new InvitationTextScene(); }, timeline::kInvitationText},
    };
    const uint32_t last = timeline::SongMsAt(timeline::kShowEnd) - timeline::kSongMsPerRow;
    for (const Case& c : cases)
        results.push_back(measure(c.name, c.create, timeline::SongMsAt(c.window.start),
                                  std::min(timeline::SongMsAt(c.window.end), last), samples));

    std::printf("%-12s %14s %14s %8s\n", "scene", "scene ms", "replay ms", "ratio");
    for (const Result& r : results)
        std::printf("%-12s %14.3f %14.3f %8.2f\n", r.name, r.scene, r.replay, r.replay > 0 ? r.scene / r.replay : 0.0);

    window->Kill();
    delete window;
    platform::Shutdown();
    return 0;
}
