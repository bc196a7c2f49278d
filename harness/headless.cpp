// headless.cpp -- the offscreen driver for runs without a display.
#include "harness/headless.h"

#include <cstdlib>

namespace frames {

void UseOffscreenVideoWithoutDisplay() {
#ifndef _WIN32
    // SDL would pick its offscreen driver by itself, silently; choosing it
    // here makes it the one the program's checks expect.
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
}

}  // namespace frames
