// sdl_local.h -- what the SDL backend's sources share; nobody else includes it.
#pragma once

namespace platform {
namespace sdl {

// Brings up SDL's video subsystem once; it stays up until the program ends
// (bringing SDL's X11 driver down and up again now and then falls back to
// the offscreen driver). False when there is no video at all.
bool VideoUp();

// True when SDL's video driver shows windows to a person: not its offscreen
// or dummy driver. Those are accepted for the GL window when asked for
// explicitly (tests), never for a dialog that someone must answer.
bool DriverShowsWindows();

}  // namespace sdl
}  // namespace platform
