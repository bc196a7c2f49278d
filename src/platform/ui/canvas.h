// canvas.h -- a software rasteriser for the dialog and the message boxes:
// 32-bit pixels (0xAARRGGBB, top row first) in memory, the classic 3D edges,
// radio circles, icons and text in the program's UI font. Free of any window
// system: a backend puts the finished pixels on the screen (a window surface,
// a browser canvas).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog_model.h"

namespace platform {
namespace ui {

// The classic dialog colours.
constexpr uint32_t kFace = 0xFFD4D0C8;
constexpr uint32_t kHighlight = 0xFFFFFFFF;
constexpr uint32_t kLight = 0xFFE4E1DB;
constexpr uint32_t kShadow = 0xFF808080;
constexpr uint32_t kDarkShadow = 0xFF404040;
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kWindow = 0xFFFFFFFF;

// Pixels the pen moves for `text` in the UI font (the widest line if it
// holds several).
int TextWidth(const std::string& text);
int LineHeight();
int Ascent();

class Canvas {
public:
    Canvas(int width, int height, uint32_t fill = kFace);

    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<uint32_t>& Pixels() const { return pixels; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Everything clips to the canvas.
    void Put(int x, int y, uint32_t color);
    // Mixes color over the pixel with coverage 0..255.
    void Blend(int x, int y, uint32_t color, int coverage);
    void Fill(const Rect& r, uint32_t color);
    void HLine(int x, int y, int length, uint32_t color);
    void VLine(int x, int y, int length, uint32_t color);
    // A one-pixel frame: top and left in `topLeft`, bottom and right in
    // `bottomRight`.
    void Frame(const Rect& r, uint32_t topLeft, uint32_t bottomRight);
    // Every other pixel of a one-pixel frame: the keyboard focus.
    void DottedFrame(const Rect& r, uint32_t color);
    // `text` with its first baseline `ascent` below y; each '\n' starts a
    // new line. Characters outside the font draw as '?'.
    void Text(int x, int y, const std::string& text, uint32_t color);
    // A disc of radius r (pixels) centred at (cx, cy), anti-aliased; with
    // `split`, the half above the falling diagonal takes `color` and the rest
    // `other` (the two tones of a round edge).
    void Disc(double cx, double cy, double r, uint32_t color, bool split = false, uint32_t other = 0);
    // A picture of palette indices, top row first.
    void Indexed(int x, int y, int w, int h, const uint8_t* indices, const uint32_t* palette);
    // A 32 x 32 icon with its top left at (x, y).
    void DrawIcon(int x, int y, IconKind icon);

private:
    int width, height;
    std::vector<uint32_t> pixels;
};

// Paints a dialog's or message box's current state onto a canvas of its
// size. The picture control shows `picture` (palette indices) when given.
void PaintDialog(const DialogModel& dialog, Canvas& canvas, const uint8_t* picture = nullptr,
                 const uint32_t* palette = nullptr, int pictureWidth = 0, int pictureHeight = 0);

}  // namespace ui
}  // namespace platform
