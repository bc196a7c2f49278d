// bench_textures.cpp -- prints how long the twenty pictures take to decode
// (whole files and per slice) and how long the loading phase lasts.
//
// Run from the folder that holds Data/ (the build folder), or give that
// folder as the argument. Needs a display, or SDL_VIDEODRIVER=offscreen.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"
#include "video/gl_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }
    const int rounds = 5;

    // Decoding alone, no GL: every file opened and stepped to the end.
    std::printf("decoding (best of %d rounds, no upload)\n", rounds);
    std::printf("%-26s %9s %7s %10s %10s\n", "file", "size", "slices", "whole ms", "max slice");
    double totalBest = 0;
    double worstSlice = 0;
    for (const TextureEntry* row = TextureTable; row->key; row++) {
        double best = 1e9, bestMaxSlice = 1e9;
        int slices = 0;
        uint16_t w = 0, h = 0;
        for (int r = 0; r < rounds; r++) {
            TgaFileTexture texture;
            Clock::time_point start = Clock::now();
            if (!texture.Open(row->path)) {
                std::fprintf(stderr, "%s: cannot open (run from the folder that holds Data/)\n", row->path);
                return 1;
            }
            double maxSlice = 0;
            slices = 0;
            for (;;) {
                Clock::time_point sliceStart = Clock::now();
                uint8_t p = texture.Step();
                maxSlice = std::max(maxSlice, msSince(sliceStart));
                slices++;
                if (p == 255) break;
            }
            best = std::min(best, msSince(start));
            bestMaxSlice = std::min(bestMaxSlice, maxSlice);
            w = texture.width;
            h = texture.height;
        }
        char size[32];
        std::snprintf(size, sizeof size, "%ux%u", w, h);
        std::printf("%-26s %9s %7d %10.3f %10.3f\n", row->path, size, slices, best, bestMaxSlice);
        totalBest += best;
        worstSlice = std::max(worstSlice, bestMaxSlice);
    }
    std::printf("all twenty files: %.2f ms; longest slice: %.3f ms\n\n", totalBest, worstSlice);

    // The loading phase as the program runs it: loading screen, then one
    // slice, one upload when a texture completes, one frame and one swap
    // per pass.
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!platform::Startup()) {
        std::fprintf(stderr, "no platform\n");
        return 1;
    }
    double loading = 0, longestPass = 0;
    int passes = 0;
    {
        GLWindow window(nullptr);
        if (!window.Create(640, 480, 32, false, nullptr)) {
            std::fprintf(stderr, "no GL window\n");
            return 1;
        }
        platform::SetSwapInterval(0);  // measure the work, not the display's refresh
        Clock::time_point start = Clock::now();
        window.InitVideo();
        for (bool done = false; !done;) {
            Clock::time_point passStart = Clock::now();
            done = window.LoadStep();
            longestPass = std::max(longestPass, msSince(passStart));
            passes++;
        }
        loading = msSince(start);
        window.Kill();
    }
    platform::Shutdown();
    std::printf("loading phase: %.1f ms in %d passes (mean %.2f ms, longest %.2f ms per pass)\n", loading, passes,
                loading / passes, longestPass);
    return 0;
}
