// canvas.cpp -- the software rasteriser of the dialog and the message boxes,
// and the painting of a dialog model onto it.
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "data/ui_font.h"

namespace platform {
namespace ui {

namespace {

// Codes outside [first, first + count) are drawn as the '?' glyph, so '?' itself must lie inside
// the font's range.
const UiGlyph& glyphFor(unsigned char c) {
    int code = c;
    if (code < uiFont.first || code >= uiFont.first + uiFont.count) code = '?';
    return uiFont.glyphs[code - uiFont.first];
}

// Takes the 8-bit channel at the given shift: 0 is blue, 8 green, 16 red for ARGB. For example,
// channel(0xFF1E5FC8, 8) is 0x5F.
int channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// Samples per pixel side for the anti-aliased shapes.
constexpr int kSamples = 4;

// Signed distance to the segment from a to b, minus a half width.
double segmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    // t is where the point projects onto the line through a and b, clamped to the ends. The result
    // is therefore the distance to the nearest point of the segment; callers compare it with their
    // own half width. For example, (16, 16) against (10, 10)-(22, 22) gives t = 0.5 and distance
    // 0.
    double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - dx * t, py - dy * t);
}

}  // namespace

int LineHeight() { return uiFont.lineHeight; }
int Ascent() { return uiFont.ascent; }

// Measures the widest line: each newline closes a line and restarts the pen. For example, "ab\nc"
// gives the larger of a+b and c advances.
int TextWidth(const std::string& text) {
    int widest = 0, pen = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            widest = std::max(widest, pen);
            pen = 0;
            continue;
        }
        pen += glyphFor(c).advance;
    }
    return std::max(widest, pen);
}

// Negative sizes become zero, which gives an empty canvas on which every drawing call does
// nothing.
Canvas::Canvas(int w, int h, uint32_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(static_cast<size_t>(width) * height, fill) {}

// Writes outside the canvas are dropped, so shapes may overhang any edge.
void Canvas::Put(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * width + x] = color;
}

// Mixes each colour channel linearly by coverage/255 with rounding, and the result is always
// opaque. For example, source 255 over 0 at coverage 128 gives (32640 + 127) / 255 = 128.
void Canvas::Blend(int x, int y, uint32_t color, int coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
    if (coverage >= 255) {
        Put(x, y, color);
        return;
    }
    uint32_t& dst = pixels[static_cast<size_t>(y) * width + x];
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int v = (channel(color, shift) * coverage + channel(dst, shift) * (255 - coverage) + 127) / 255;
        out |= static_cast<uint32_t>(v) << shift;
    }
    dst = out;
}

// Clips the rectangle to the canvas; a rectangle with zero or negative size leaves x1 <= x0 or y1
// <= y0 and fills nothing.
void Canvas::Fill(const Rect& r, uint32_t color) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) pixels[static_cast<size_t>(y) * width + x] = color;
}

void Canvas::HLine(int x, int y, int length, uint32_t color) { Fill({x, y, length, 1}, color); }
void Canvas::VLine(int x, int y, int length, uint32_t color) { Fill({x, y, 1, length}, color); }

// The top and left edges stop one pixel short. The bottom-right colour therefore owns the
// top-right, bottom-left and bottom-right corners, and only the top-left corner takes topLeft.
void Canvas::Frame(const Rect& r, uint32_t topLeft, uint32_t bottomRight) {
    if (r.w <= 0 || r.h <= 0) return;
    HLine(r.x, r.y, r.w - 1, topLeft);
    VLine(r.x, r.y, r.h - 1, topLeft);
    HLine(r.x, r.y + r.h - 1, r.w, bottomRight);
    VLine(r.x + r.w - 1, r.y, r.h - 1, bottomRight);
}

// Sets every other pixel. The bottom and right tests are offset by h-1 and w-1 so the dots keep
// their rhythm around the corners, as if walked along the perimeter.
void Canvas::DottedFrame(const Rect& r, uint32_t color) {
    for (int x = r.x; x < r.x + r.w; x++) {
        if ((x - r.x) % 2 == 0) Put(x, r.y, color);
        if ((x - r.x + r.h - 1) % 2 == 0) Put(x, r.y + r.h - 1, color);
    }
    for (int y = r.y; y < r.y + r.h; y++) {
        if ((y - r.y) % 2 == 0) Put(r.x, y, color);
        if ((y - r.y + r.w - 1) % 2 == 0) Put(r.x + r.w - 1, y, color);
    }
}

// y is the top of the first line, and each glyph hangs g.top above the baseline. Its coverage is a
// row-major block g.width wide at g.offset. A newline returns the pen to x and moves down one
// lineHeight.
void Canvas::Text(int x, int y, const std::string& text, uint32_t color) {
    int pen = x, baseline = y + uiFont.ascent;
    for (unsigned char c : text) {
        if (c == '\n') {
            pen = x;
            baseline += uiFont.lineHeight;
            continue;
        }
        const UiGlyph& g = glyphFor(c);
        const uint8_t* coverage = uiFont.coverage + g.offset;
        for (int row = 0; row < g.height; row++)
            for (int col = 0; col < g.width; col++)
                Blend(pen + g.left + col, baseline - g.top + row, color, coverage[row * g.width + col]);
        pen += g.advance;
    }
}

// Each pixel of the bounding box is sampled 4 x 4 times, with coverage inside*255/16. When split,
// the whole disc is laid in other first. Samples with px+py < 0, which lie above and to the left
// of the diagonal through the centre, are then laid over it in color.
void Canvas::Disc(double cx, double cy, double r, uint32_t color, bool split, uint32_t other) {
    int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
    int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            int inside = 0, first = 0;
            for (int sy = 0; sy < kSamples; sy++)
                for (int sx = 0; sx < kSamples; sx++) {
                    double px = x + (sx + 0.5) / kSamples - cx, py = y + (sy + 0.5) / kSamples - cy;
                    if (px * px + py * py > r * r) continue;
                    inside++;
                    if (px + py < 0) first++;
                }
            if (inside == 0) continue;
            const int all = kSamples * kSamples;
            if (!split) {
                Blend(x, y, color, inside * 255 / all);
            } else {
                Blend(x, y, other, inside * 255 / all);
                Blend(x, y, color, first * 255 / all);
            }
        }
}

// Only the low 4 bits of each index are used, so the palette needs 16 entries. Pixels go through
// Put and are therefore clipped.
void Canvas::Indexed(int x, int y, int w, int h, const uint8_t* indices, const uint32_t* palette) {
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++)
            Put(x + col, y + row, 0xFF000000u | palette[indices[row * w + col] & 15]);
}

// The three icons, drawn from shapes at 4 x 4 samples a pixel.
void Canvas::DrawIcon(int x, int y, IconKind icon) {
    // Paints a 32 x 32 cell at (x, y). Exclamation is a triangle; every other kind is a circle,
    // with the Information mark or otherwise a cross.
    if (icon == IconKind::None) return;
    for (int py = 0; py < 32; py++)
        for (int px = 0; px < 32; px++) {
            // Coverage of the body and of the mark on it.
            int body = 0, mark = 0, rim = 0;
            for (int sy = 0; sy < kSamples; sy++)
                for (int sx = 0; sx < kSamples; sx++) {
                    double u = px + (sx + 0.5) / kSamples, v = py + (sy + 0.5) / kSamples;
                    bool inBody = false, inRim = false, inMark = false;
                    if (icon == IconKind::Exclamation) {
                        // A triangle with rounded corners, point up.
                        double ax = 16, ay = 3, bx = 2.5, by = 28.5, cx = 29.5, cy = 28.5;
                        auto side = [&](double x0, double y0, double x1, double y1) {
                            return (x1 - x0) * (v - y0) - (y1 - y0) * (u - x0);
                        };
                        double e = std::min({segmentDistance(u, v, ax, ay, bx, by), segmentDistance(u, v, bx, by, cx, cy),
                                             segmentDistance(u, v, cx, cy, ax, ay)});
                        // A sample is within the triangle when it lies on the same side of all
                        // three edges. inBody also takes samples up to 1.5 outside an edge, which
                        // rounds the corners.
                        bool within = side(ax, ay, bx, by) <= 0 && side(bx, by, cx, cy) <= 0 && side(cx, cy, ax, ay) <= 0;
                        inBody = within || e < 1.5;
                        // This reduces to e < 1.5: an outline 3 pixels wide, centred on the edges.
                        inRim = inBody && (!within || e < 1.5);
                        // A bar from v = 10 to 21 with a dot below it, centred on u = 16.
                        inMark = (u >= 14.5 && u <= 17.5 && v >= 10 && v <= 21) || std::hypot(u - 16, v - 24.5) < 1.9;
                    } else {
                        double d = std::hypot(u - 16, v - 16);
                        // The body has radius 14.5 about (16, 16); the rim is the ring between
                        // radii 13 and 14.5.
                        inBody = d < 14.5;
                        inRim = inBody && d > 13;
                        if (icon == IconKind::Information) {
                            // The stem, the dot above it, a serif at the top left and a foot
                            // across the bottom.
                            inMark = (u >= 14 && u <= 18 && v >= 13 && v <= 25) || std::hypot(u - 16, v - 8.5) < 2.3 ||
                                     (u >= 12 && u <= 18 && v >= 13 && v <= 15) || (u >= 12 && u <= 20 && v >= 23 && v <= 25);
                        } else {
                            // The two diagonals of a cross, each 2.2 wide on either side.
                            inMark = segmentDistance(u, v, 10, 10, 22, 22) < 2.2 || segmentDistance(u, v, 22, 10, 10, 22) < 2.2;
                        }
                    }
                    body += inBody;
                    rim += inRim;
                    // Mark samples count only inside the body, so the mark never spills past it.
                    mark += inBody && inMark;
                }
            const int all = kSamples * kSamples;
            uint32_t fill = icon == IconKind::Information ? 0xFF1E5FC8 : icon == IconKind::Stop ? 0xFFD42020 : 0xFFF6D32D;
            uint32_t edge = icon == IconKind::Exclamation ? 0xFF000000 : 0xFF404040;
            uint32_t ink = icon == IconKind::Exclamation ? 0xFF000000 : 0xFFFFFFFF;
            // The fill, the rim and then the mark are laid in turn, each over the last.
            Blend(x + px, y + py, fill, body * 255 / all);
            Blend(x + px, y + py, edge, rim * 255 / all);
            Blend(x + px, y + py, ink, mark * 255 / all);
        }
}

// ---------------------------------------------------------------------------
// Painting a dialog
// ---------------------------------------------------------------------------

namespace {

// The default button gets an extra text-coloured outer frame, and its bevel moves one pixel in. A
// pushed button has a flat shadow frame and its label shifted one pixel right and down. The label
// is centred in the full rectangle either way.
void paintPushButton(Canvas& c, const Control& b, bool isDefault, bool pushed, bool focused) {
    Rect r = b.rect;
    c.Fill(r, kFace);
    if (isDefault) {
        c.Frame(r, kText, kText);
        r = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    }
    if (pushed) {
        c.Frame(r, kShadow, kShadow);
    } else {
        c.Frame(r, kHighlight, kDarkShadow);
        c.Frame({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kLight, kShadow);
    }
    int shift = pushed ? 1 : 0;
    int tx = b.rect.x + (b.rect.w - TextWidth(b.text)) / 2 + shift;
    int ty = b.rect.y + (b.rect.h - LineHeight()) / 2 + shift;
    c.Text(tx, ty, b.text, kText);
    if (focused) c.DottedFrame({b.rect.x + 4, b.rect.y + 4, b.rect.w - 8, b.rect.h - 8}, kText);
}

// A 12-pixel circle is centred vertically, with the label 4 pixels to its right. The focus frame
// wraps only the label.
void paintRadio(Canvas& c, const Control& b, bool focused) {
    const int box = 12;
    int bx = b.rect.x, by = b.rect.y + (b.rect.h - box) / 2;
    double cx = bx + box / 2.0, cy = by + box / 2.0;
    // Two rings, dark above the diagonal and light below: a sunken circle.
    c.Disc(cx, cy, 6.0, kShadow, true, kHighlight);
    c.Disc(cx, cy, 5.0, kDarkShadow, true, kLight);
    c.Disc(cx, cy, 4.0, kWindow);
    if (b.checked) c.Disc(cx, cy, 2.0, kText);
    int tx = bx + box + 4, ty = b.rect.y + (b.rect.h - LineHeight()) / 2;
    c.Text(tx, ty, b.text, kText);
    if (focused) c.DottedFrame({tx - 2, ty, TextWidth(b.text) + 4, LineHeight()}, kText);
}

void paintGroupBox(Canvas& c, const Control& g) {
    // The frame starts half a line down, so the title sits across its top edge.
    int top = g.rect.y + LineHeight() / 2;
    Rect frame{g.rect.x, top, g.rect.w, g.rect.y + g.rect.h - top};
    // Etched: a shadow frame with a highlight frame one pixel inside and below.
    c.Frame({frame.x, frame.y, frame.w - 1, frame.h - 1}, kShadow, kShadow);
    // The second frame lies one pixel right and down of the shadow frame, which gives the etched
    // look.
    c.Frame({frame.x + 1, frame.y + 1, frame.w - 1, frame.h - 1}, kHighlight, kHighlight);
    int tx = g.rect.x + 8;
    // Clears the face behind the title, with 2 pixels of padding, to break the frame line there.
    c.Fill({tx - 2, g.rect.y, TextWidth(g.text) + 4, LineHeight()}, kFace);
    c.Text(tx, g.rect.y, g.text, kText);
}

void paintPicture(Canvas& c, const Control& p, const uint8_t* picture, const uint32_t* palette, int w, int h) {
    // A static edge outside a sunken client edge.
    Rect r = p.rect;
    c.Frame(r, kShadow, kHighlight);
    c.Frame({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kShadow, kHighlight);
    c.Frame({r.x + 2, r.y + 2, r.w - 4, r.h - 4}, kDarkShadow, kLight);
    // The three frames take 3 pixels, so the picture starts at +3. Its size comes from the caller,
    // not from the control's rectangle.
    if (picture && palette) c.Indexed(r.x + 3, r.y + 3, w, h, picture, palette);
}

}  // namespace

// The background is cleared to kFace, then the controls are painted in order, later ones over
// earlier ones. Only buttons and radios show focus.
void PaintDialog(const DialogModel& dialog, Canvas& canvas, const uint8_t* picture, const uint32_t* palette,
                 int pictureWidth, int pictureHeight) {
    canvas.Fill({0, 0, canvas.Width(), canvas.Height()}, kFace);
    int defaultIndex = dialog.DefaultIndex();
    for (int i = 0; i < static_cast<int>(dialog.controls.size()); i++) {
        const Control& control = dialog.controls[i];
        bool focused = i == dialog.FocusIndex();
        switch (control.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
            // The default look follows DefaultIndex, not the control's kind.
            paintPushButton(canvas, control, i == defaultIndex, i == dialog.PushedIndex(), focused);
            break;
        case ControlKind::Radio:
            paintRadio(canvas, control, focused);
            break;
        case ControlKind::GroupBox:
            paintGroupBox(canvas, control);
            break;
        case ControlKind::Picture:
            paintPicture(canvas, control, picture, palette, pictureWidth, pictureHeight);
            break;
        case ControlKind::Text:
            // Drawn from the rectangle's corner, and not clipped to the rectangle.
            canvas.Text(control.rect.x, control.rect.y, control.text, kText);
            break;
        case ControlKind::Icon:
            // Uses the dialog's icon, not the control's; IconKind::None draws nothing.
            canvas.DrawIcon(control.rect.x, control.rect.y, dialog.icon);
            break;
        }
    }
}

}  // namespace ui
}  // namespace platform
