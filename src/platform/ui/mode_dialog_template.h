// mode_dialog_template.h -- the display-mode dialog's template, in dialog
// units, written once: the drawn dialog is laid out from it, the build
// writes the Windows resource script from it (cmake/win32_resources.py
// reads this file) and the Windows end-to-end runs click where it says.
// Keep one control to a line, in the form below, for the script.
#pragma once

#include "platform/ui/dialog_model.h"

namespace platform {
namespace ui {

struct TemplateControl {
    ControlKind kind;
    int id;
    const char* text;
    int x, y, w, h;  // dialog units
};

constexpr int kModeDialogWidthUnits = 142;
constexpr int kModeDialogHeightUnits = 81;

// In the template's order, which is also the tab order. The picture control
// takes its bitmap's size; its w and h are the template's.
constexpr TemplateControl kModeDialogTemplate[] = {
    {ControlKind::DefaultPushButton, kIdOk, "GO!", 5, 60, 60, 14},
    {ControlKind::PushButton, kIdCancel, "Cancel", 75, 60, 60, 14},
    {ControlKind::Radio, kIdFullscreen, "Fullscreen", 81, 20, 48, 10},
    {ControlKind::Radio, kIdWindowed, "Windowed", 81, 35, 50, 10},
    {ControlKind::GroupBox, -1, "Mode", 75, 5, 60, 50},
    {ControlKind::Picture, -1, "", 5, 10, 51, 40},
};

}  // namespace ui
}  // namespace platform
