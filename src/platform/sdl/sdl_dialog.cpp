// sdl_dialog.cpp -- the display-mode dialog and the message boxes on SDL2:
// a small window of their own, centred and above the others, showing what the
// program's rasteriser paints (no GL, no toolkit, no system fonts), fed with
// keys and the mouse until the state machine has an answer.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "data/pictures.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/shared/message_box.h"
#include "platform/sdl/sdl_local.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialog_model.h"

namespace platform {

namespace {

bool dialogKey(SDL_Keycode k, ui::Key* key) {
    switch (k) {
    case SDLK_TAB: *key = ui::Key::Tab; return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: *key = ui::Key::Return; return true;
    case SDLK_ESCAPE: *key = ui::Key::Escape; return true;
    case SDLK_SPACE: *key = ui::Key::Space; return true;
    case SDLK_LEFT: *key = ui::Key::Left; return true;
    case SDLK_RIGHT: *key = ui::Key::Right; return true;
    case SDLK_UP: *key = ui::Key::Up; return true;
    case SDLK_DOWN: *key = ui::Key::Down; return true;
    default: return false;
    }
}

// Copies the canvas into the window and shows it.
void present(SDL_Window* window, const ui::Canvas& canvas) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(canvas.Pixels().data()), canvas.Width(), canvas.Height(), 32, canvas.Width() * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!source) return;
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window);
}

// Runs `dialog` modally in a window of its own until it has an answer.
// False when no window can be shown (no display, or a driver nobody sees):
// then the caller takes the default answer.
bool runDialog(ui::DialogModel& dialog, bool withPicture) {
    if (!sdl::VideoUp() || !sdl::DriverShowsWindows()) return false;

    // The window manager (and the tests) tell a dialog from the show window
    // by its type.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    // The window surface in plain memory, as the X server takes it: left to
    // itself SDL would recreate the window for a GL texture (losing its
    // type), for a picture this small.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(dialog.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          dialog.width, dialog.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "");
    if (!window) {
        std::fprintf(stderr, "(no dialog window: %s)\n", SDL_GetError());
        return false;
    }
    Uint32 id = SDL_GetWindowID(window);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    // Over the full-screen show the pointer is hidden; a box needs it.
    int cursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);

    ui::Canvas canvas(dialog.width, dialog.height);
    const uint8_t* picture = withPicture ? dialogPixels : nullptr;
    // Events of other windows wait until the dialog is gone (a resize of the
    // show window must still reach it); their keys and clicks do not: the
    // dialog is modal.
    std::vector<SDL_Event> deferred;
    bool quit = false;
    bool dirty = true;
    while (!dialog.Done()) {
        if (dirty) {
            ui::PaintDialog(dialog, canvas, picture, dialogPalette, kDialogPictureWidth, kDialogPictureHeight);
            present(window, canvas);
            dirty = false;
        }
        SDL_Event e;
        // Polled, not waited for: SDL's wait wakes itself through an event
        // sent to a window, which fails fatally (an X error) when that window
        // is a dialog already destroyed.
        if (!SDL_PollEvent(&e)) {
            SDL_Delay(10);
            continue;
        }
        ui::Key key;
        switch (e.type) {
        case SDL_QUIT:
            // Like a quit message inside a modal loop: it ends the dialog
            // and is passed on to the main loop.
            quit = true;
            dialog.Close();
            break;
        case SDL_KEYDOWN:
            if (dialogKey(e.key.keysym.sym, &key)) {
                dialog.KeyDown(key, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                dirty = true;
            }
            break;
        case SDL_KEYUP:
            if (dialogKey(e.key.keysym.sym, &key)) {
                dialog.KeyUp(key);
                dirty = true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) dialog.MouseDown(e.button.x, e.button.y);
            else dialog.MouseUp(e.button.x, e.button.y);
            dirty = true;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != id || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            dialog.MouseMove(e.motion.x, e.motion.y);
            dirty = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id) {
                deferred.push_back(e);
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                dialog.Close();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                       e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                dirty = true;
            }
            break;
        default:
            break;
        }
    }
    SDL_DestroyWindow(window);
    SDL_ShowCursor(cursor);
    // The dialog's own window events must not reach the show window's
    // handler (its size is not the show's): drop them, and hand the others
    // back in order.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1)
        if (e.window.windowID != id) deferred.push_back(e);
    for (SDL_Event& d : deferred) SDL_PushEvent(&d);
    if (quit) {
        SDL_Event e = {};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    return true;
}

}  // namespace

namespace backend {

bool ShowBox(const char* caption, const char* text, MessageIcon icon, bool question, bool* yes) {
    ui::DialogModel box = ui::MakeMessageBox(caption, text, MessageBoxIcon(icon), question);
    if (!runDialog(box, false)) return false;
    *yes = box.result == ui::kIdYes;
    return true;
}

}  // namespace backend

ModeChoice ShowModeDialog(const char* title) {
    ui::DialogModel dialog = ui::MakeModeDialog(title, kDialogPictureWidth, kDialogPictureHeight);
    if (!runDialog(dialog, true)) {
        // No display to ask on: go on windowed, so that window creation
        // reports the missing display.
        std::fprintf(stderr, "%s: the display-mode dialog could not be shown; going on windowed\n", title);
        return ModeChoice::Windowed;
    }
    if (dialog.result != ui::kIdOk) return ModeChoice::Cancel;
    return ui::ModeDialogFullscreen(dialog) ? ModeChoice::Fullscreen : ModeChoice::Windowed;
}

}  // namespace platform
