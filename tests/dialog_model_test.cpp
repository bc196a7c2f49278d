// dialog_model_test.cpp -- the display-mode dialog and the message boxes as
// state machines: key and mouse sequences in; focus, checked radio button,
// pushed button and answer out. No display needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/dialog_model.h"

namespace {

using namespace platform::ui;

// One step of a sequence: a key down (with or without Shift), a key up, or
// a mouse action at the centre of a control (or at a point outside it).
struct Step {
    // One input event for run. Mouse kinds aim at the control with the given id; id 0 means no
    // control.
    enum Kind { Down, ShiftDown, Up, Press, Release, PressOutside, ReleaseOutside, Move, MoveOutside, CloseBox } kind;
    Key key;
    int id;  // the control of a mouse step
};

// Key steps carry id 0, so run takes the empty rect.
Step down(Key k) { return {Step::Down, k, 0}; }
Step shiftDown(Key k) { return {Step::ShiftDown, k, 0}; }
Step up(Key k) { return {Step::Up, k, 0}; }
// Mouse steps carry Key::Tab only to fill the field; run reads the key only for Down, ShiftDown
// and Up.
Step press(int id) { return {Step::Press, Key::Tab, id}; }
Step release(int id) { return {Step::Release, Key::Tab, id}; }
Step moveOut(int id) { return {Step::MoveOutside, Key::Tab, id}; }
Step move(int id) { return {Step::Move, Key::Tab, id}; }
Step releaseOutside(int id) { return {Step::ReleaseOutside, Key::Tab, id}; }
Step closeBox() { return {Step::CloseBox, Key::Tab, 0}; }

// Replays the steps in order on the model. Each mouse step lands at the centre of its control, or
// at a point just outside it.
void run(DialogModel& d, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        // With id 0 the rect is empty at the origin, so key steps compute unused points.
        Rect r = s.id ? d.Find(s.id)->rect : Rect{0, 0, 0, 0};
        int cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        int ox = r.x + r.w + 3, oy = r.y - 3;  // just off its top right corner
        switch (s.kind) {
        case Step::Down: d.KeyDown(s.key, false); break;
        case Step::ShiftDown: d.KeyDown(s.key, true); break;
        case Step::Up: d.KeyUp(s.key); break;
        case Step::Press: d.MouseDown(cx, cy); break;
        case Step::Release: d.MouseUp(cx, cy); break;
        case Step::PressOutside: d.MouseDown(ox, oy); break;
        case Step::ReleaseOutside: d.MouseUp(ox, oy); break;
        case Step::Move: d.MouseMove(cx, cy); break;
        case Step::MoveOutside: d.MouseMove(ox, oy); break;
        case Step::CloseBox: d.Close(); break;
        }
    }
}

// Turns an index from FocusIndex or PushedIndex into a control id. A negative index (none) gives
// 0, so the expectations compare ids and use 0 for nothing.
int idAt(const DialogModel& d, int index) { return index < 0 ? 0 : d.controls[index].id; }

// The state expected after a step sequence; the dialog starts with focus on Go and Fullscreen
// checked.
struct ModeCase {
    const char* name;
    std::vector<Step> steps;
    int focus;    // id of the focused control
    int checked;  // id of the checked radio button
    int pushed;   // id of the button drawn pushed, 0 for none
    int result;   // 0 while the dialog runs
};

class ModeDialogTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeDialogTest, Sequence) {
    const ModeCase& c = GetParam();
    // Title and the two numbers are the same as in the layout test; the sequences depend only on
    // the controls.
    DialogModel d = MakeModeDialog("Korvan 10 Invtro (Vorlane)", 78, 65);
    run(d, c.steps);
    EXPECT_EQ(idAt(d, d.FocusIndex()), c.focus);
    EXPECT_TRUE(d.Find(c.checked)->checked);
    // The other radio button must be unchecked, so exactly one of the two is checked.
    EXPECT_FALSE(d.Find(c.checked == kIdFullscreen ? kIdWindowed : kIdFullscreen)->checked);
    EXPECT_EQ(idAt(d, d.PushedIndex()), c.pushed);
    EXPECT_EQ(d.result, c.result);
    // ModeDialogFullscreen must be true only when the answer is OK and Fullscreen is checked.
    // Cancel with Fullscreen checked gives false.
    EXPECT_EQ(ModeDialogFullscreen(d), c.result == kIdOk && c.checked == kIdFullscreen);
}

const Key Tab = Key::Tab, Return = Key::Return, Escape = Key::Escape, Space = Key::Space;
const Key Left = Key::Left, Right = Key::Right, Up = Key::Up, Down = Key::Down;
const int Go = kIdOk, Cancel = kIdCancel, Full = kIdFullscreen, Win = kIdWindowed;

// Tab cycles Go, Cancel, then the checked radio, then back to Go. Arrows on a radio move the check
// and the focus together within the group. Space pushes on key down and answers on key up. Return
// answers Go unless Cancel has focus. Escape and the close box answer Cancel. A mouse press pushes
// and a release on the same control answers, while a radio checks only on release. Keys wait while
// the mouse holds a button, and once answered the dialog takes no more input.
INSTANTIATE_TEST_SUITE_P(
    Steps, ModeDialogTest,
    testing::Values(
        ModeCase{"Start", {}, Go, Full, 0, 0},
        ModeCase{"TabOrder", {down(Tab)}, Cancel, Full, 0, 0},
        ModeCase{"TabReachesTheCheckedRadio", {down(Tab), down(Tab)}, Full, Full, 0, 0},
        ModeCase{"TabWrapsAround", {down(Tab), down(Tab), down(Tab)}, Go, Full, 0, 0},
        ModeCase{"ShiftTabGoesBack", {shiftDown(Tab)}, Full, Full, 0, 0},
        ModeCase{"ShiftTabTwice", {shiftDown(Tab), shiftDown(Tab)}, Cancel, Full, 0, 0},
        ModeCase{"ArrowChecksTheNextRadio", {shiftDown(Tab), down(Down)}, Win, Win, 0, 0},
        ModeCase{"ArrowsWrapInTheGroup", {shiftDown(Tab), down(Right), down(Right)}, Full, Full, 0, 0},
        ModeCase{"ArrowBack", {shiftDown(Tab), down(Up)}, Win, Win, 0, 0},
        ModeCase{"TabReturnsToTheNewlyCheckedRadio", {shiftDown(Tab), down(Down), down(Tab), shiftDown(Tab)}, Win, Win, 0, 0},
        ModeCase{"ArrowsOnButtonsMoveBetweenThem", {down(Left)}, Cancel, Full, 0, 0},
        ModeCase{"SpaceHeldPushesGo", {down(Space)}, Go, Full, Go, 0},
        ModeCase{"SpaceReleasedClicksGo", {down(Space), up(Space)}, Go, Full, 0, Go},
        ModeCase{"SpaceOnCancel", {down(Tab), down(Space), up(Space)}, Cancel, Full, 0, Cancel},
        ModeCase{"SpaceChecksTheFocusedRadio", {press(Win), releaseOutside(Win), down(Space)}, Win, Win, 0, 0},
        ModeCase{"ReturnOnGo", {down(Return)}, Go, Full, 0, Go},
        ModeCase{"ReturnOnCancelIsCancel", {down(Tab), down(Return)}, Cancel, Full, 0, Cancel},
        ModeCase{"ReturnOnARadioIsGo", {shiftDown(Tab), down(Down), down(Return)}, Win, Win, 0, Go},
        ModeCase{"Escape", {down(Escape)}, Go, Full, 0, Cancel},
        ModeCase{"EscapeWithWindowedChecked", {shiftDown(Tab), down(Down), down(Escape)}, Win, Win, 0, Cancel},
        ModeCase{"CloseBox", {closeBox()}, Go, Full, 0, Cancel},
        ModeCase{"MouseHeldOnCancelPushesIt", {press(Cancel)}, Cancel, Full, Cancel, 0},
        ModeCase{"ClickCancel", {press(Cancel), release(Cancel)}, Cancel, Full, 0, Cancel},
        ModeCase{"DraggedOffCancelItPopsOut", {press(Cancel), moveOut(Cancel)}, Cancel, Full, 0, 0},
        ModeCase{"DraggedBackItIsPushedAgain", {press(Cancel), moveOut(Cancel), move(Cancel)}, Cancel, Full, Cancel, 0},
        ModeCase{"ReleasedOutsideNothingHappens", {press(Cancel), moveOut(Cancel), releaseOutside(Cancel)}, Cancel, Full, 0, 0},
        ModeCase{"ClickWindowedThenGo", {press(Win), release(Win), press(Go), release(Go)}, Go, Win, 0, Go},
        ModeCase{"RadioChecksOnReleaseOnly", {press(Win)}, Win, Full, 0, 0},
        ModeCase{"RadioReleasedOutsideStaysUnchecked", {press(Win), releaseOutside(Win)}, Win, Full, 0, 0},
        ModeCase{"ClickOnTheGroupBoxDoesNothing", {{Step::PressOutside, Tab, Win}, release(Go)}, Go, Full, 0, 0},
        ModeCase{"KeysWaitWhileTheMouseHoldsAButton", {press(Cancel), down(Return), down(Escape)}, Cancel, Full, Cancel, 0},
        ModeCase{"NothingAfterTheAnswer", {down(Escape), down(Return), press(Go), release(Go)}, Go, Full, 0, Cancel}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Layout is in template units at 6 / 4 pixels across and 13 / 8 pixels down. The 142 units wide
// give 142 * 1.5 = 213 pixels, and 81 units high give 131.6, rounded to 132.
TEST(ModeDialogLayout, TemplateUnitsAtSixByThirteenPixels) {
    DialogModel d = MakeModeDialog("x", 78, 65);
    EXPECT_EQ(d.width, 213);   // 142 units
    EXPECT_EQ(d.height, 132);  // 81 units
    const Rect go = d.Find(kIdOk)->rect, cancel = d.Find(kIdCancel)->rect;
    EXPECT_EQ(go.x, 8);
    EXPECT_EQ(go.y, 98);
    EXPECT_EQ(go.w, 90);
    EXPECT_EQ(go.h, 23);
    EXPECT_EQ(cancel.x, 113);
    EXPECT_EQ(d.Find(kIdFullscreen)->rect.y, 33);
    EXPECT_EQ(d.Find(kIdWindowed)->rect.y, 57);
    // Every control inside the client area, none overlapping another
    // (the radio buttons sit inside their group box).
    for (const Control& a : d.controls) {
        EXPECT_GE(a.rect.x, 0);
        EXPECT_GE(a.rect.y, 0);
        EXPECT_LE(a.rect.x + a.rect.w, d.width) << a.text;
        EXPECT_LE(a.rect.y + a.rect.h, d.height) << a.text;
        for (const Control& b : d.controls) {
            // Group boxes are skipped because the radio buttons lie inside theirs; every other
            // pair of controls must not overlap.
            if (&a == &b || a.kind == ControlKind::GroupBox || b.kind == ControlKind::GroupBox) continue;
            bool apart = a.rect.x + a.rect.w <= b.rect.x || b.rect.x + b.rect.w <= a.rect.x ||
                         a.rect.y + a.rect.h <= b.rect.y || b.rect.y + b.rect.h <= a.rect.y;
            EXPECT_TRUE(apart) << a.text << " overlaps " << b.text;
        }
    }
    // The radio buttons' text fits their controls in the UI font.
    for (int id : {kIdFullscreen, kIdWindowed}) {
        const Control* radio = d.Find(id);
        // The text width plus 16 pixels must fit within the radio control's width.
        EXPECT_LE(12 + 4 + TextWidth(radio->text), radio->rect.w) << radio->text;
    }
}

// A message box case: question selects Yes/No buttons, otherwise a single OK; result is the
// expected answer after the steps.
struct BoxCase {
    const char* name;
    bool question;
    std::vector<Step> steps;
    int result;
};

class MessageBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTest, Answer) {
    const BoxCase& c = GetParam();
    // Every case uses the same title, text and icon; only the kind of box and the steps vary.
    DialogModel d = MakeMessageBox("Tesk GL", "Question?", IconKind::Exclamation, c.question);
    run(d, c.steps);
    EXPECT_EQ(d.result, c.result);
}

const int Yes = kIdYes, No = kIdNo, Ok = kIdOk;

// In a question box, Return answers Yes while focus is on Yes. Escape and the close box answer No,
// and Tab or an arrow moves focus to No. A plain message box has only OK, so every way of
// answering gives OK.
INSTANTIATE_TEST_SUITE_P(
    Steps, MessageBoxTest,
    testing::Values(BoxCase{"ReturnIsYes", true, {down(Return)}, Yes},
                    BoxCase{"EscapeIsNo", true, {down(Escape)}, No},
                    BoxCase{"CloseBoxIsNo", true, {closeBox()}, No},
                    BoxCase{"TabThenReturnIsNo", true, {down(Tab), down(Return)}, No},
                    BoxCase{"ArrowThenSpaceIsNo", true, {down(Right), down(Space), up(Space)}, No},
                    BoxCase{"ClickNo", true, {press(No), release(No)}, No},
                    BoxCase{"ClickYes", true, {press(Yes), release(Yes)}, Yes},
                    BoxCase{"MessageReturn", false, {down(Return)}, Ok},
                    BoxCase{"MessageEscape", false, {down(Escape)}, Ok},
                    BoxCase{"MessageSpace", false, {down(Space), up(Space)}, Ok},
                    BoxCase{"MessageTabKeepsTheOnlyButton", false, {down(Tab), down(Return)}, Ok}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// Text lines that fit are kept unchanged; the buttons sit side by side below the text and right of
// a 32-pixel icon at margin 12.
TEST(MessageBoxLayout, LinesKeptLongLinesWrappedButtonsBelow) {
    const std::string question =
        "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";
    DialogModel d = MakeMessageBox("Tesk GL", question, IconKind::Exclamation, true);
    const Control* text = nullptr;
    for (const Control& c : d.controls)
        if (c.kind == ControlKind::Text) text = &c;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, question);  // two short lines: kept as they are
    const Rect yes = d.Find(kIdYes)->rect, no = d.Find(kIdNo)->rect;
    EXPECT_GE(yes.y, text->rect.y + text->rect.h);
    EXPECT_EQ(yes.y, no.y);
    EXPECT_LT(yes.x + yes.w, no.x);
    EXPECT_LE(no.x + no.w, d.width);
    EXPECT_GE(text->rect.x, 12 + 32);  // right of the icon

    // A long line wraps at spaces; a word too long for a line is cut.
    std::vector<std::string> lines = WrapText("aaa bbb ccc\n\nddd", TextWidth("aaa bbb"));
    EXPECT_EQ(lines, (std::vector<std::string>{"aaa bbb", "ccc", "", "ddd"}));
    // With no space to break at, the word is cut at the width: three letters per line, then the
    // two left over.
    lines = WrapText("abcdefgh", TextWidth("abc"));
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "def", "gh"}));
    std::string longText(300, 'x');
    // A space at every eighth character gives 300 characters of breakable words.
    for (size_t i = 7; i < longText.size(); i += 8) longText[i] = ' ';
    DialogModel wide = MakeMessageBox("c", longText, IconKind::Stop, false);
    // The wrapped box is at most 12 + 32 + 12 + 360 + 12 = 428 pixels wide: margins, icon and a
    // text column of at most 360.
    EXPECT_LE(wide.width, 12 + 32 + 12 + 360 + 12);
}

}  // namespace
