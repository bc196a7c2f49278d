// web_dialog.cpp -- the display-mode dialog and the message boxes in the
// browser: an overlay canvas on the page shows what the program's
// rasteriser paints, at the desktop dialog's pixel size. The page hands
// mouse and key events straight to the state machine (so that "GO!" is
// still inside the click that unlocks sound and full screen); the program
// waits, yielding to the page, until the machine has an answer.
#include <emscripten.h>

#include <cstdio>

#include "data/pictures.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/shared/message_box.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialog_model.h"
#include "platform/web/web_local.h"
#include "platform/web/web_state.h"

namespace platform {

namespace {

// The dialog or box on the page, while one is.
ui::DialogModel* gDialog = nullptr;
bool gWithPicture = false;

void paint() {
    if (!gDialog) return;
    ui::Canvas canvas(gDialog->width, gDialog->height);
    ui::PaintDialog(*gDialog, canvas, gWithPicture ? dialogPixels : nullptr, dialogPalette, kDialogPictureWidth,
                    kDialogPictureHeight);
    invtro_web_show_overlay(canvas.Pixels().data(), canvas.Width(), canvas.Height(), gDialog->caption.c_str(),
                            gWithPicture ? 1 : 0);
}

void runDialog(ui::DialogModel& dialog, bool withPicture) {
    gDialog = &dialog;
    gWithPicture = withPicture;
    paint();
    while (!dialog.Done()) emscripten_sleep(20);
    gDialog = nullptr;
    invtro_web_hide_overlay();
}

// The page's key codes (KeyboardEvent.keyCode) for the keys a dialog takes.
bool dialogKey(int code, ui::Key* key) {
    switch (code) {
    case 9: *key = ui::Key::Tab; return true;
    case 13: *key = ui::Key::Return; return true;
    case 27: *key = ui::Key::Escape; return true;
    case 32: *key = ui::Key::Space; return true;
    case 37: *key = ui::Key::Left; return true;
    case 38: *key = ui::Key::Up; return true;
    case 39: *key = ui::Key::Right; return true;
    case 40: *key = ui::Key::Down; return true;
    default: return false;
    }
}

}  // namespace

namespace backend {

bool ShowBox(const char* caption, const char* text, MessageIcon icon, bool question, bool* yes) {
    ui::DialogModel box = ui::MakeMessageBox(caption, text, MessageBoxIcon(icon), question);
    const char* covered = web::State();
    invtro_web_set_message(text);
    web::SetState("message");
    runDialog(box, false);
    web::SetState(covered);
    *yes = box.result == ui::kIdYes;
    return true;
}

}  // namespace backend

ModeChoice ShowModeDialog(const char* title) {
    ui::DialogModel dialog = ui::MakeModeDialog(title, kDialogPictureWidth, kDialogPictureHeight);
    web::SetState("dialog");
    runDialog(dialog, true);
    if (dialog.result != ui::kIdOk) {
        web::NoteCancelled();
        return ModeChoice::Cancel;
    }
    return ui::ModeDialogFullscreen(dialog) ? ModeChoice::Fullscreen : ModeChoice::Windowed;
}

}  // namespace platform

// Called by the page's event handlers. Each returns the dialog's answer
// (0 while it runs, or when none is showing).
extern "C" {

EMSCRIPTEN_KEEPALIVE int invtro_ui_mouse(int kind, int x, int y) {
    using platform::gDialog;
    if (!gDialog || gDialog->Done()) return 0;
    if (kind == 0) gDialog->MouseDown(x, y);
    else if (kind == 1) gDialog->MouseMove(x, y);
    else gDialog->MouseUp(x, y);
    platform::paint();
    return gDialog->result;
}

EMSCRIPTEN_KEEPALIVE int invtro_ui_key(int down, int code, int shift) {
    using platform::gDialog;
    platform::ui::Key key;
    if (!gDialog || gDialog->Done() || !platform::dialogKey(code, &key)) return 0;
    if (down) gDialog->KeyDown(key, shift != 0);
    else gDialog->KeyUp(key);
    platform::paint();
    return gDialog->result;
}

// The rectangle (x, y, w, h, in the overlay's pixels) of the control with
// this id on the dialog or box showing, or null when there is none.
EMSCRIPTEN_KEEPALIVE const int* invtro_ui_control_rect(int id) {
    using platform::gDialog;
    static int rect[4];
    if (!gDialog || gDialog->Done()) return nullptr;
    const platform::ui::Control* control = gDialog->Find(id);
    if (!control) return nullptr;
    rect[0] = control->rect.x;
    rect[1] = control->rect.y;
    rect[2] = control->rect.w;
    rect[3] = control->rect.h;
    return rect;
}

// After "GO!": 1 when "Fullscreen" is checked.
EMSCRIPTEN_KEEPALIVE int invtro_ui_fullscreen_checked() {
    using platform::gDialog;
    return gDialog && platform::ui::ModeDialogFullscreen(*gDialog) ? 1 : 0;
}

}
