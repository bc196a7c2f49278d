// gl_test_window.h -- a real window and GL context for tests, with the
// program's message boxes captured instead of shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Reads the pixel at (x, y), origin top left, from the buffer being drawn
// (the back buffer, or the only one of a single-buffered context), as
// 0xRRGGBBAA.
uint32_t ReadPixel(int x, int y);
// Reads the whole 640 x 480 frame as RGBA bytes, top row first.
std::vector<uint8_t> ReadFrame(int width = 640, int height = 480);

}  // namespace testgl
