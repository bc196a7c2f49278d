// raster.h -- the drawing kit of the picture generator: colours, signed
// distance fields for lettering and shapes, supersampled rendering.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace picgen {

// Straight (not premultiplied) colour, components 0..1.
struct Color {
    double r, g, b, a;
};

inline Color rgb(int hex, double alpha = 1.0) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}
inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double mixd(double a, double b, double t) { return a + (b - a) * t; }
inline Color mix(const Color& a, const Color& b, double t) {
    return {mixd(a.r, b.r, t), mixd(a.g, b.g, t), mixd(a.b, b.b, t), mixd(a.a, b.a, t)};
}
inline double smoothstep(double e0, double e1, double x) {
    double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Porter-Duff "over" on straight colours.
Color over(const Color& dst, const Color& src);
inline Color withAlpha(Color c, double a) {
    c.a *= a;
    return c;
}

// A lettering field: signed distance in field pixels (negative inside),
// placed in a picture's logical coordinates.
class TextField {
public:
    // Distance in logical units at a logical point (far outside off the field).
    double dist(double x, double y) const;
    // Ink bounds in logical units after placement.
    double left() const { return ox + inkX0 * sx; }
    double right() const { return ox + inkX1 * sx; }
    double top() const { return oy + inkY0 * sy; }
    double bottom() const { return oy + inkY1 * sy; }
    // Centres the ink on (cx, cy) at the largest size that fits maxW x maxH,
    // letters stretched horizontally by `stretch`.
    void fit(double cx, double cy, double maxW, double maxH, double stretch = 1.0);

    int w = 0, h = 0;
    std::vector<float> d;
    double inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;  // field pixels
    double ox = 0, oy = 0, sx = 1, sy = 1;
};

// FreeType-backed lettering. Fonts are named by file under the system's
// DejaVu folder.
class Lettering {
public:
    Lettering();
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;
    bool ok() const { return library != nullptr && faces.size() == 3; }

    // Bold faces for lettering; UiCondensed (regular) for the dialog's font.
    enum Font { Sans = 0, Mono = 1, UiCondensed = 2 };
    // Renders `text` with letters `pixelSize` high, `spacing` extra pixels
    // between letters, outlines thickened by `bold` pixels, and turns it into
    // a distance field with `pad` empty pixels around it.
    TextField field(const std::string& text, Font font, int pixelSize, double spacing, double bold, int pad) const;
    // One glyph rendered straight into a coverage box (the font strip):
    // `baseline` row, em size, thickening; squeezed to fit `maxInk` columns.
    std::vector<uint8_t> glyph(uint32_t code, int box, int emPixels, int baseline, double bold, int maxInk) const;

    // A small text glyph, hinted and rendered at `pixelSize`: its coverage
    // box, where the box sits against the pen on the baseline, and the pen's
    // advance, all in whole pixels.
    struct SmallGlyph {
        int advance = 0, left = 0, top = 0, width = 0, height = 0;
        std::vector<uint8_t> coverage;
    };
    SmallGlyph smallGlyph(uint32_t code, Font font, int pixelSize) const;
    // Ascender and descender of `font` at `pixelSize`, rounded up to pixels.
    void smallMetrics(Font font, int pixelSize, int* ascent, int* descent) const;

private:
    void* library = nullptr;
    std::vector<void*> faces;
};

// A picture: a file of fileW x fileH pixels showing a logical area of
// logicalW x logicalH units (the aspect it is drawn at on screen).
struct Picture {
    int fileW, fileH;
    double logicalW, logicalH;
    // Logical units per file pixel (the larger of the two axes).
    double pixel() const { return std::fmax(logicalW / fileW, logicalH / fileH); }
};

// Renders shade(x, y) in logical coordinates, n x n samples per pixel,
// into straight RGBA bytes (order r, g, b, a), top row first, with ordered
// dithering of the colour.
std::vector<uint8_t> render(const Picture& picture, int samples, const std::function<Color(double, double)>& shade);

// Coverage of a shape from its signed distance (logical units) at a pixel
// size `px`: a one-pixel ramp across the edge.
inline double cover(double d, double px) { return clamp01(0.5 - d / px); }

// Shapes as signed distances.
double sdCircle(double x, double y, double cx, double cy, double r);
double sdBox(double x, double y, double cx, double cy, double hw, double hh, double round = 0);
// A convex regular polygon with `sides`, circumradius r, rotated by `angle`.
double sdPolygon(double x, double y, double cx, double cy, double r, int sides, double angle);
double sdSegment(double x, double y, double ax, double ay, double bx, double by);

// A deterministic hash to [0, 1) of two integers (stars, sparkle).
double hash2(int a, int b);

}  // namespace picgen
