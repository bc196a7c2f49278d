// dialog_model.h -- the display-mode dialog and the message boxes as a state
// machine: their layout in pixels, the focus, the checked radio button, the
// pushed button and the answer, driven by keys and the mouse. No drawing and
// no window system here: a backend feeds events in and paints the model
// (dialog_paint.h), so the same behaviour serves every backend and runs in
// tests without a display.
#pragma once

#include <string>
#include <vector>

namespace platform {
namespace ui {

struct Rect {
    int x, y, w, h;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Dialog units to pixels. The template's font (8 pt) has a 6 x 13 pixel
// base unit: 4 horizontal units are 6 pixels, 8 vertical units 13 pixels.
// Each coordinate and size is converted on its own, rounded to the nearest
// pixel (halves up).
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
int UnitsToPixelsX(int units);
int UnitsToPixelsY(int units);
Rect UnitsToPixels(int x, int y, int w, int h);

enum class ControlKind { PushButton, DefaultPushButton, Radio, GroupBox, Picture, Text, Icon };
enum class IconKind { None, Information, Exclamation, Stop };

// Command ids, as a dialog template numbers its buttons.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kIdFullscreen = 1000;
constexpr int kIdWindowed = 1001;

struct Control {
    ControlKind kind;
    int id;
    std::string text;  // Text: may hold several lines, separated by '\n'
    Rect rect;
    bool checked;  // Radio only
};

enum class Key { Tab, Return, Escape, Space, Left, Right, Up, Down };

class DialogModel {
public:
    // Keys: Tab and Shift+Tab move the focus among the tab stops (each push
    // button; a radio group counts once, at its checked button). The arrows
    // move within the focused group, checking the radio button they reach.
    // Space pushes the focused button while held and clicks it on release,
    // or checks the focused radio button. Return clicks the focused push
    // button, or the default one when the focus is elsewhere. Escape clicks
    // the escape command.
    void KeyDown(Key key, bool shift);
    void KeyUp(Key key);
    // Mouse, left button, in client pixels: a push button or radio button
    // takes the focus when pressed, shows itself pushed while the mouse is
    // held over it, and acts on a release inside it.
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    // The close box, or the program asked to quit: the escape command.
    void Close();

    bool Done() const { return result != 0; }
    // The focused control's index, or -1.
    int FocusIndex() const { return focus; }
    // The push button drawn pushed in, or -1.
    int PushedIndex() const { return pushed; }
    // The push button drawn as the default one: the focused push button, or
    // the dialog's default button while the focus is on anything else.
    int DefaultIndex() const;
    // The control with this id, or null.
    const Control* Find(int id) const;
    int IndexOf(int id) const;

    std::string caption;
    int width = 0, height = 0;  // client area, pixels
    std::vector<Control> controls;
    IconKind icon = IconKind::None;
    int defaultId = kIdOk;
    int escapeId = kIdCancel;
    // 0 while the dialog runs; then the id of the command that ended it.
    int result = 0;

    // Puts the focus on the first tab stop, or on the control at `index`.
    void FocusFirst();
    void FocusOn(int index);

private:
    bool focusable(int index) const;
    bool isButton(int index) const;
    std::vector<int> tabStops() const;
    std::vector<int> groupOf(int index) const;
    void click(int index);
    void check(int index);

    int focus = -1;
    int pushed = -1;
    int captured = -1;    // the control the mouse went down on
    bool spaceHeld = false;
};

// The display-mode dialog: the picture, the "Mode" group with "Fullscreen"
// (checked) and "Windowed", "GO!" (default) and "Cancel", laid out from its
// template; the focus starts on "GO!".
DialogModel MakeModeDialog(const std::string& caption, int pictureWidth, int pictureHeight);
// After "GO!": full screen exactly when "Fullscreen" is checked.
bool ModeDialogFullscreen(const DialogModel& dialog);

// A message box: icon, text (its line breaks kept, long lines wrapped) and
// "OK", or "Yes" and "No" for a question ("Yes" is the default button,
// Escape and the close box answer "No").
DialogModel MakeMessageBox(const std::string& caption, const std::string& text, IconKind icon, bool question);

// Splits text into lines no wider than maxWidth pixels in the UI font: at
// each '\n', and else at the last space that fits (or mid-word when a word
// alone is too wide).
std::vector<std::string> WrapText(const std::string& text, int maxWidth);

}  // namespace ui
}  // namespace platform
