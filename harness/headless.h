// headless.h -- drawing with no screen: tests, tools and benchmarks open the
// program's window on SDL's offscreen driver when there is no X display.
#pragma once

namespace frames {

// Selects SDL's offscreen video driver when no X display is set and no
// driver was asked for; before platform::Startup. Nothing on Windows, which
// always has a display.
void UseOffscreenVideoWithoutDisplay();

}  // namespace frames
