// gl_test_window.h -- a real window and GL context for tests, with the
// program's message boxes captured instead of shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness/gl_capture.h"

class GLWindow;

namespace testgl {

// Brings up the platform once and routes message boxes to the capture
// below. With no X display, SDL's offscreen driver is selected so that GL
// tests still run headless.
void InitPlatformForTests();

// Messages shown since the last ClearMessages(), as "caption|text".
const std::vector<std::string>& Messages();
void ClearMessages();
// All captured messages on one line each, for failure reports.
std::string MessagesText();
// The answer the next Yes/No questions get.
void SetQuestionAnswer(bool yes);

// Creates gGLWindow (a new GLWindow) with a 640 x 480 windowed context.
// Returns null (with a test failure message) when that is impossible.
GLWindow* OpenWindow();
// Kills and deletes the window OpenWindow made.
void CloseWindow(GLWindow* window);

}  // namespace testgl
