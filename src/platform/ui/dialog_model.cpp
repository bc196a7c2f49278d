// dialog_model.cpp -- layout, focus, keys, mouse and the answer of the
// display-mode dialog and the message boxes.
#include "platform/ui/dialog_model.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/mode_dialog_template.h"

namespace platform {
namespace ui {

namespace {

// Scales `value` by numerator/denominator and rounds to the nearest integer by adding half the
// denominator before the integer division; negative products are rounded as positives and then
// negated. For example, 5 horizontal units give 5 * 6 = 30 and (30 + 2) / 4 = 8 pixels.
int roundedRatio(int value, int numerator, int denominator) {
    // Halves round away from zero, like the system's own conversion.
    int scaled = value * numerator;
    return scaled >= 0 ? (scaled + denominator / 2) / denominator : -((-scaled + denominator / 2) / denominator);
}

}  // namespace

// Four horizontal units span kBaseUnitX pixels. The mode dialog's 142 units give 142 * 6 = 852 and
// (852 + 2) / 4 = 213 pixels.
int UnitsToPixelsX(int units) { return roundedRatio(units, kBaseUnitX, 4); }
// Eight vertical units span kBaseUnitY pixels. The mode dialog's 81 units give 81 * 13 = 1053 and
// (1053 + 4) / 8 = 132 pixels.
int UnitsToPixelsY(int units) { return roundedRatio(units, kBaseUnitY, 8); }

// Each field is rounded on its own, so the right edge x + w comes from two roundings, not from
// converting x + w.
Rect UnitsToPixels(int x, int y, int w, int h) {
    return {UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(w), UnitsToPixelsY(h)};
}

// ---------------------------------------------------------------------------
// Focus, keys and mouse
// ---------------------------------------------------------------------------

bool DialogModel::isButton(int index) const {
    // An out-of-range index, including the -1 meaning "no focus", yields false, so callers may
    // pass `focus` unchecked.
    if (index < 0 || index >= static_cast<int>(controls.size())) return false;
    ControlKind k = controls[index].kind;
    return k == ControlKind::PushButton || k == ControlKind::DefaultPushButton;
}

// Only push buttons and radio buttons take the focus; group boxes, pictures, text and icons never
// do.
bool DialogModel::focusable(int index) const {
    return isButton(index) || (index >= 0 && index < static_cast<int>(controls.size()) &&
                               controls[index].kind == ControlKind::Radio);
}

// Push buttons form one arrow group and the radio buttons another, each in
// the order of the controls.
std::vector<int> DialogModel::groupOf(int index) const {
    // Every radio button in the dialog joins one group, whatever group box surrounds it. An
    // unfocusable index gets an empty group, which the arrow keys treat as nothing to move
    // through.
    std::vector<int> group;
    if (!focusable(index)) return group;
    bool radio = controls[index].kind == ControlKind::Radio;
    for (int i = 0; i < static_cast<int>(controls.size()); i++)
        if (focusable(i) && (controls[i].kind == ControlKind::Radio) == radio) group.push_back(i);
    return group;
}

// Every push button, and each radio group once: at its checked button (the
// first one if none is checked), where the group's first button stands.
std::vector<int> DialogModel::tabStops() const {
    // `radiosDone` lets the radios add exactly one stop, at the place of the first radio in
    // control order. When several radios are checked, the last one wins. In the mode dialog the
    // stops are [0 "GO!", 1 "Cancel", 2 or 3, whichever radio is checked].
    std::vector<int> stops;
    bool radiosDone = false;
    for (int i = 0; i < static_cast<int>(controls.size()); i++) {
        if (isButton(i)) {
            stops.push_back(i);
        } else if (controls[i].kind == ControlKind::Radio && !radiosDone) {
            std::vector<int> group = groupOf(i);
            int stop = group.front();
            for (int g : group)
                if (controls[g].checked) stop = g;
            stops.push_back(stop);
            radiosDone = true;
        }
    }
    return stops;
}

// Moving the focus drops a held Space, so releasing it cannot click the new control. The pushed
// look then clears unless a mouse capture still holds it.
void DialogModel::FocusOn(int index) {
    if (!focusable(index)) return;
    if (focus != index) spaceHeld = false;
    focus = index;
    if (pushed != -1 && captured == -1 && !spaceHeld) pushed = -1;
}

// Sets `focus` directly, leaving `pushed` and `spaceHeld` as they are; with no tab stops the focus
// becomes -1.
void DialogModel::FocusFirst() {
    std::vector<int> stops = tabStops();
    focus = stops.empty() ? -1 : stops.front();
}

// Returns -1 when `defaultId` matches no control, and click(-1) then does nothing.
int DialogModel::DefaultIndex() const {
    if (isButton(focus)) return focus;
    return IndexOf(defaultId);
}

// Negative ids are never matched, so the id -1 of text, icon, group box and picture controls
// cannot be looked up. The first control with the id wins.
int DialogModel::IndexOf(int id) const {
    for (int i = 0; i < static_cast<int>(controls.size()); i++)
        if (id >= 0 && controls[i].id == id) return i;
    return -1;
}

const Control* DialogModel::Find(int id) const {
    int i = IndexOf(id);
    return i < 0 ? nullptr : &controls[i];
}

// Leaves exactly `index` checked within its group; for an unfocusable index the group is empty and
// nothing changes.
void DialogModel::check(int index) {
    for (int g : groupOf(index)) controls[g].checked = g == index;
}

void DialogModel::click(int index) {
    // Once `result` is set, later clicks cannot change the answer.
    if (Done()) return;
    if (isButton(index)) result = controls[index].id;
    else if (focusable(index)) check(index);
}

void DialogModel::KeyDown(Key key, bool shift) {
    if (Done()) return;
    switch (key) {
    case Key::Tab: {
        std::vector<int> stops = tabStops();
        if (stops.empty()) return;
        // The focused radio button stands for its group's stop.
        int at = -1;
        for (int i = 0; i < static_cast<int>(stops.size()); i++)
            if (stops[i] == focus || (focusable(focus) && !isButton(focus) && !isButton(stops[i]))) at = i;
        int n = static_cast<int>(stops.size());
        // With no match the focus goes to the first stop. Otherwise it wraps: with 3 stops and at
        // = 2, Tab gives (2 + 1) % 3 = 0 and Shift+Tab gives (2 + 2) % 3 = 1.
        int next = at < 0 ? 0 : (at + (shift ? n - 1 : 1)) % n;
        FocusOn(stops[next]);
        break;
    }
    case Key::Left:
    case Key::Up:
    case Key::Right:
    case Key::Down: {
        std::vector<int> group = groupOf(focus);
        if (group.size() < 2) return;
        // Arrows wrap within the group. With the radios [2, 3] focused at 3, Down gives group[(1 +
        // 1) % 2] = 2.
        int at = static_cast<int>(std::find(group.begin(), group.end(), focus) - group.begin());
        int n = static_cast<int>(group.size());
        bool back = key == Key::Left || key == Key::Up;
        int next = group[(at + (back ? n - 1 : 1)) % n];
        FocusOn(next);
        // Automatic radio buttons follow the focus.
        if (controls[next].kind == ControlKind::Radio) check(next);
        break;
    }
    case Key::Space:
        // While the mouse holds a capture, Space, Return and Escape are ignored, but Tab and the
        // arrows still work.
        if (captured != -1) return;
        if (isButton(focus)) {
            // Space only shows the button pushed here; the click comes in KeyUp. Key repeat just
            // sets the same state again.
            spaceHeld = true;
            pushed = focus;
        } else if (focusable(focus)) {
            check(focus);
        }
        break;
    case Key::Return:
        if (captured != -1) return;
        click(DefaultIndex());
        break;
    case Key::Escape:
        if (captured != -1) return;
        result = escapeId;
        break;
    }
}

void DialogModel::KeyUp(Key key) {
    // Only the release of a Space that pressed a button counts.
    if (Done() || key != Key::Space || !spaceHeld) return;
    spaceHeld = false;
    // The click happens only if the button is still pushed and focused. A mouse press or a focus
    // change in between clears `pushed` or `spaceHeld`, so the release then does nothing.
    if (pushed == focus && isButton(focus)) {
        pushed = -1;
        click(focus);
    }
}

// The first focusable control in control order that contains the point wins. A radio is captured
// but never drawn pushed, and it is checked only on a release inside it.
void DialogModel::MouseDown(int x, int y) {
    if (Done() || captured != -1) return;
    for (int i = 0; i < static_cast<int>(controls.size()); i++) {
        if (!focusable(i) || !controls[i].rect.Contains(x, y)) continue;
        spaceHeld = false;
        FocusOn(i);
        captured = i;
        pushed = isButton(i) ? i : -1;
        return;
    }
}

void DialogModel::MouseMove(int x, int y) {
    if (captured == -1 || !isButton(captured)) return;
    // Dragging off the captured button un-pushes it and dragging back pushes it again.
    pushed = controls[captured].rect.Contains(x, y) ? captured : -1;
}

// The capture is released even after the dialog is done; click itself refuses late answers.
void DialogModel::MouseUp(int x, int y) {
    if (captured == -1) return;
    int index = captured;
    captured = -1;
    pushed = -1;
    if (controls[index].rect.Contains(x, y)) click(index);
}

void DialogModel::Close() {
    // An answer already given is kept.
    if (!Done()) result = escapeId;
}

// ---------------------------------------------------------------------------
// The display-mode dialog
// ---------------------------------------------------------------------------

DialogModel MakeModeDialog(const std::string& caption, int pictureWidth, int pictureHeight) {
    DialogModel d;
    d.caption = caption;
    d.width = UnitsToPixelsX(kModeDialogWidthUnits);
    d.height = UnitsToPixelsY(kModeDialogHeightUnits);
    // Controls are appended in template order, so their indices and the tab order follow the
    // template.
    for (const TemplateControl& c : kModeDialogTemplate) {
        Rect rect = UnitsToPixels(c.x, c.y, c.w, c.h);
        if (c.kind == ControlKind::Picture) {
            // A bitmap control takes its picture's size, plus its sunken
            // borders.
            rect.w = pictureWidth + 6;
            // The template's w and h for the picture are ignored; only its position comes from the
            // template.
            rect.h = pictureHeight + 6;
        }
        // Only the control with id kIdFullscreen starts checked.
        d.controls.push_back({c.kind, c.id, c.text, rect, c.id == kIdFullscreen});
    }
    d.defaultId = kIdOk;
    d.escapeId = kIdCancel;
    // The first tab stop is the template's first button, "GO!".
    d.FocusFirst();
    return d;
}

bool ModeDialogFullscreen(const DialogModel& dialog) {
    const Control* fullscreen = dialog.Find(kIdFullscreen);
    // Any answer but kIdOk gives false, even with "Fullscreen" checked.
    return dialog.result == kIdOk && fullscreen && fullscreen->checked;
}

// ---------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------

std::vector<std::string> WrapText(const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        // Each '\n' ends a paragraph that is wrapped on its own, so "a\n\nb" yields "a", "" and
        // "b".
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Greedy: take words while they fit; a word wider than the line is
        // cut where it overflows.
        std::string line;
        size_t i = 0;
        bool any = false;
        while (i < paragraph.size()) {
            size_t space = paragraph.find(' ', i);
            std::string word = paragraph.substr(i, space == std::string::npos ? std::string::npos : space - i);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (TextWidth(candidate) <= maxWidth) {
                line = candidate;
            } else if (!line.empty()) {
                lines.push_back(line);
                any = true;
                line.clear();
                continue;  // the same word again, on a fresh line
            } else {
                // `fit` starts at 1, so a single character wider than maxWidth still forms a line
                // and the loop always makes progress.
                size_t fit = 1;
                while (fit < word.size() && TextWidth(word.substr(0, fit + 1)) <= maxWidth) fit++;
                lines.push_back(word.substr(0, fit));
                any = true;
                // Erasing the emitted prefix leaves the rest of the word at `i` for the next pass.
                paragraph.replace(i, fit, "");
                continue;
            }
            if (space == std::string::npos) break;
            i = space + 1;
        }
        // An empty paragraph still yields one empty line, and a paragraph whose last line was
        // already pushed adds none.
        if (!line.empty() || !any) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

DialogModel MakeMessageBox(const std::string& caption, const std::string& text, IconKind icon, bool question) {
    const int margin = 12, iconSize = 32, gap = 12, maxTextWidth = 360;
    // UnitsToPixelsX(50) = (300 + 2) / 4 = 75 and UnitsToPixelsY(14) = (182 + 4) / 8 = 23 pixels.
    const int buttonW = UnitsToPixelsX(50), buttonH = UnitsToPixelsY(14), buttonGap = 8;
    DialogModel d;
    d.caption = caption;
    d.icon = icon;

    std::vector<std::string> lines = WrapText(text, maxTextWidth);
    std::string wrapped;
    int textW = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        textW = std::max(textW, TextWidth(lines[i]));
        wrapped += (i ? "\n" : "") + lines[i];
    }
    int textH = static_cast<int>(lines.size()) * LineHeight();
    int textX = icon == IconKind::None ? margin : margin + iconSize + gap;
    int bodyH = std::max(textH, icon == IconKind::None ? 0 : iconSize);
    // A short text sits level with the icon's middle.
    int textY = margin + (bodyH - textH) / 2;

    int buttons = question ? 2 : 1;
    int buttonsW = buttons * buttonW + (buttons - 1) * buttonGap;
    // With an icon, 200 pixels of text and a question: max(56 + 200 + 12, 158 + 24, 160) = 268.
    d.width = std::max({textX + textW + margin, buttonsW + 2 * margin, 160});
    int buttonY = margin + bodyH + 16;
    d.height = buttonY + buttonH + margin;

    // Centres the button row; with 268 and 158 this gives bx = 55.
    int bx = (d.width - buttonsW) / 2;
    if (question) {
        d.controls.push_back({ControlKind::DefaultPushButton, kIdYes, "Yes", {bx, buttonY, buttonW, buttonH}, false});
        d.controls.push_back(
            {ControlKind::PushButton, kIdNo, "No", {bx + buttonW + buttonGap, buttonY, buttonW, buttonH}, false});
        d.defaultId = kIdYes;
        d.escapeId = kIdNo;
    } else {
        d.controls.push_back({ControlKind::DefaultPushButton, kIdOk, "OK", {bx, buttonY, buttonW, buttonH}, false});
        d.defaultId = kIdOk;
        d.escapeId = kIdOk;
    }
    // The buttons come first in `controls`, so FocusFirst lands on "Yes" or "OK"; the text and the
    // icon have id -1 and cannot be found by id.
    d.controls.push_back({ControlKind::Text, -1, wrapped, {textX, textY, textW, textH}, false});
    if (icon != IconKind::None) d.controls.push_back({ControlKind::Icon, -1, "", {margin, margin, iconSize, iconSize}, false});
    d.FocusFirst();
    return d;
}

}  // namespace ui
}  // namespace platform
