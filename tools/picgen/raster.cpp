// raster.cpp -- distance fields, FreeType lettering and supersampled rendering.
#include "raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>

namespace picgen {

// Source-over blending of colours that are not premultiplied: channels are blended with weights
// and then divided by the result's alpha. Half-opaque red over opaque blue gives a = 0.5 + 0.5 = 1
// and r = b = 0.5. Two transparent colours give transparent black instead of a division by zero.
Color over(const Color& dst, const Color& src) {
    double a = src.a + dst.a * (1 - src.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto ch = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

namespace {

// Squared distance transform of one line (Felzenszwalb and Huttenlocher).
void distance1d(const std::vector<double>& f, std::vector<double>& out, std::vector<int>& v, std::vector<double>& z) {
    // Builds the lower envelope of the parabolas (q - v)^2 + f[v]. v holds the indices of the
    // parabolas in it and z their boundaries, so v needs n entries and z needs n + 1. The caller
    // passes the scratch vectors so they are reused across lines.
    int n = static_cast<int>(f.size());
    int k = 0;
    v[0] = 0;
    z[0] = -1e30;
    z[1] = 1e30;
    for (int q = 1; q < n; q++) {
        // s is where the parabola at q crosses the parabola at v[k] that is currently last in the
        // envelope.
        double s = ((f[q] + q * q) - (f[v[k]] + v[k] * v[k])) / (2.0 * q - 2.0 * v[k]);
        // A parabola whose crossing lies at or before the previous boundary is hidden, so it is
        // popped.
        while (s <= z[k]) {
            k--;
            s = ((f[q] + q * q) - (f[v[k]] + v[k] * v[k])) / (2.0 * q - 2.0 * v[k]);
        }
        k++;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e30;
    }
    k = 0;
    // Second sweep: for each q, the envelope piece whose range holds q gives the squared distance.
    for (int q = 0; q < n; q++) {
        while (z[k + 1] < q) k++;
        double dq = q - v[k];
        out[q] = dq * dq + f[v[k]];
    }
}

// Euclidean distance from every pixel to the nearest pixel where `inside`
// is true.
std::vector<double> distanceTo(const std::vector<uint8_t>& inside, int w, int h) {
    // A large finite value stands in for infinity, so the crossing formula never computes inf -
    // inf. A picture with no inside pixel keeps distances near sqrt(1e20).
    const double inf = 1e20;
    std::vector<double> grid(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < grid.size(); i++) grid[i] = inside[i] ? 0 : inf;
    // Sized for the longer side, because the same scratch buffers serve both column and row
    // passes.
    int n = std::max(w, h);
    std::vector<double> f, out;
    std::vector<int> v(n + 1);
    std::vector<double> z(n + 2);
    f.resize(h);
    out.resize(h);
    // Columns are transformed first and rows second on the squared values; the square root is
    // taken only in the last pass, because the two passes add squared distances.
    for (int x = 0; x < w; x++) {
        for (int y = 0; y < h; y++) f[y] = grid[static_cast<size_t>(y) * w + x];
        distance1d(f, out, v, z);
        for (int y = 0; y < h; y++) grid[static_cast<size_t>(y) * w + x] = out[y];
    }
    f.resize(w);
    out.resize(w);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) f[x] = grid[static_cast<size_t>(y) * w + x];
        distance1d(f, out, v, z);
        for (int x = 0; x < w; x++) grid[static_cast<size_t>(y) * w + x] = std::sqrt(out[x]);
    }
    return grid;
}

// The header keeps FreeType handles as void*, and these cast them back.
FT_Library lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face face(void* p) { return static_cast<FT_Face>(p); }

}  // namespace

double TextField::dist(double x, double y) const {
    // Maps picture coordinates to field pixels whose centres lie at half-pixel offsets. The
    // distance is scaled back by the geometric mean of the two scales.
    double u = (x - ox) / sx - 0.5, v = (y - oy) / sy - 0.5;
    double scale = std::sqrt(sx * sy);
    if (u < 0 || v < 0 || u > w - 1 || v > h - 1) {
        // Off the field: distance to its edge plus the edge's own distance.
        double cu = std::clamp(u, 0.0, w - 1.0), cv = std::clamp(v, 0.0, h - 1.0);
        double edge = d[static_cast<size_t>(cv) * w + static_cast<size_t>(cu)];
        return (edge + std::hypot(u - cu, v - cv)) * scale;
    }
    // Capping at w-2 and h-2 keeps the +1 neighbours inside the field at its last row and column;
    // the field must be at least 2x2.
    int x0 = std::min(static_cast<int>(u), w - 2), y0 = std::min(static_cast<int>(v), h - 2);
    double fx = u - x0, fy = v - y0;
    auto at = [&](int xx, int yy) { return static_cast<double>(d[static_cast<size_t>(yy) * w + xx]); };
    double top = mixd(at(x0, y0), at(x0 + 1, y0), fx);
    double bottom = mixd(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return mixd(top, bottom, fy) * scale;
}

// Scales the ink box evenly, stretched horizontally by stretch, to fit maxW x maxH and centres it
// on (cx, cy). Ink 100x50 into 200x200 with stretch 1 gives s = min(2, 4) = 2.
void TextField::fit(double cx, double cy, double maxW, double maxH, double stretch) {
    double inkW = (inkX1 - inkX0) * stretch, inkH = inkY1 - inkY0;
    double s = std::fmin(maxW / inkW, maxH / inkH);
    sx = s * stretch;
    sy = s;
    ox = cx - (inkX0 + inkX1) * 0.5 * sx;
    oy = cy - (inkY0 + inkY1) * 0.5 * sy;
}

Lettering::Lettering() {
    FT_Library l = nullptr;
    // If FreeType or a font fails, construction stops early with faces only partly filled.
    if (FT_Init_FreeType(&l) != 0) return;
    library = l;
    const char* files[] = {"DejaVuSans-Bold.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansCondensed.ttf"};
    // field, glyph and the small-glyph calls index faces by Font, so this order decides which file
    // each Font gets.
    for (const char* file : files) {
        std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + file;
        FT_Face f = nullptr;
        if (FT_New_Face(l, path.c_str(), 0, &f) != 0) {
            std::fprintf(stderr, "picgen: cannot open the font %s\n", path.c_str());
            return;
        }
        faces.push_back(f);
    }
}

Lettering::~Lettering() {
    // Faces are released before the library that owns them.
    for (void* f : faces) FT_Done_Face(face(f));
    if (library) FT_Done_FreeType(lib(library));
}

TextField Lettering::field(const std::string& text, Font font, int pixelSize, double spacing, double bold,
                           int pad) const {
    FT_Face f = face(faces[font]);
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
    // Clears any transform left on the face by glyph.
    FT_Set_Transform(f, nullptr, nullptr);
    struct Placed {
        std::vector<uint8_t> bits;
        int w, h, left, top;
        double penX;
    };
    std::vector<Placed> placed;
    double pen = 0;
    FT_UInt previous = 0;
    for (unsigned char ch : text) {
        FT_UInt index = FT_Get_Char_Index(f, ch);
        if (previous && FT_HAS_KERNING(f)) {
            FT_Vector k;
            FT_Get_Kerning(f, previous, index, FT_KERNING_UNSCALED, &k);
            // Unscaled kerning is in font units and is converted to pixels through pixelSize /
            // units_per_EM.
            pen += k.x * pixelSize / static_cast<double>(f->units_per_EM);
        }
        previous = index;
        FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        // Emboldening takes 26.6 fixed point, hence bold * 64; the pen below also advances by bold
        // so that widened letters keep their spacing.
        FT_Outline_Embolden(&f->glyph->outline, static_cast<FT_Pos>(bold * 64));
        FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bm = f->glyph->bitmap;
        Placed p{{}, static_cast<int>(bm.width), static_cast<int>(bm.rows), f->glyph->bitmap_left,
                 f->glyph->bitmap_top, pen};
        for (unsigned r = 0; r < bm.rows; r++)
            for (unsigned c = 0; c < bm.width; c++) p.bits.push_back(bm.buffer[r * bm.pitch + c]);
        placed.push_back(std::move(p));
        pen += f->glyph->advance.x / 64.0 + bold + spacing;
    }
    // Bounds of the ink, baseline at y = 0, y downwards.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    for (const Placed& p : placed) {
        // Glyphs without ink, such as spaces, move the pen but do not widen the bounds.
        if (p.w == 0) continue;
        int gx = static_cast<int>(std::lround(p.penX)) + p.left;
        x0 = std::min(x0, gx);
        x1 = std::max(x1, gx + p.w);
        y0 = std::min(y0, -p.top);
        y1 = std::max(y1, -p.top + p.h);
    }
    TextField out;
    // The field is the ink box plus pad pixels on every side.
    out.w = x1 - x0 + 2 * pad;
    out.h = y1 - y0 + 2 * pad;
    std::vector<uint8_t> cov(static_cast<size_t>(out.w) * out.h, 0);
    for (const Placed& p : placed) {
        int gx = static_cast<int>(std::lround(p.penX)) + p.left - x0 + pad;
        int gy = -p.top - y0 + pad;
        for (int r = 0; r < p.h; r++)
            for (int c = 0; c < p.w; c++) {
                uint8_t& dst = cov[static_cast<size_t>(gy + r) * out.w + gx + c];
                // Overlapping glyphs take the larger coverage instead of adding up.
                dst = std::max(dst, p.bits[static_cast<size_t>(r) * p.w + c]);
            }
    }
    std::vector<uint8_t> in(cov.size()), outside(cov.size());
    for (size_t i = 0; i < cov.size(); i++) {
        // A pixel counts as ink at half coverage or more.
        in[i] = cov[i] >= 128;
        outside[i] = !in[i];
    }
    std::vector<double> toInk = distanceTo(in, out.w, out.h);
    std::vector<double> toEmpty = distanceTo(outside, out.w, out.h);
    out.d.resize(cov.size());
    for (size_t i = 0; i < cov.size(); i++)
        out.d[i] = static_cast<float>(in[i] ? -(toEmpty[i] - 0.5) : (toInk[i] - 0.5));
    // The ink box is the field inset by the pad.
    out.inkX0 = pad;
    out.inkY0 = pad;
    out.inkX1 = out.w - pad;
    out.inkY1 = out.h - pad;
    return out;
}

// Always uses the Sans face.
std::vector<uint8_t> Lettering::glyph(uint32_t code, int box, int emPixels, int baseline, double bold,
                                      int maxInk) const {
    FT_Face f = face(faces[Sans]);
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(emPixels));
    FT_UInt index = FT_Get_Char_Index(f, code);
    auto renderAt = [&](double squeeze) {
        // A 16.16 matrix squeezes only x: a 40-pixel-wide glyph with maxInk 30 is re-rendered at
        // 0.75 (49152).
        FT_Matrix m{static_cast<FT_Fixed>(squeeze * 65536.0), 0, 0, 0x10000};
        FT_Set_Transform(f, &m, nullptr);
        FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        FT_Outline_Embolden(&f->glyph->outline, static_cast<FT_Pos>(bold * 64));
        FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL);
    };
    renderAt(1.0);
    int inkW = static_cast<int>(f->glyph->bitmap.width);
    if (inkW > maxInk) renderAt(static_cast<double>(maxInk) / inkW);
    // The transform stays on the face until reset, so it is cleared before later calls.
    FT_Set_Transform(f, nullptr, nullptr);

    const FT_Bitmap& bm = f->glyph->bitmap;
    std::vector<uint8_t> out(static_cast<size_t>(box) * box, 0);
    // Centred horizontally, with the glyph's top placed relative to the baseline row; ink outside
    // the box is clipped.
    int left = (box - static_cast<int>(bm.width)) / 2;
    int top = baseline - f->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; r++)
        for (unsigned c = 0; c < bm.width; c++) {
            int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
            // The first and last columns stay empty: neighbours never touch.
            if (x < 1 || x > box - 2 || y < 0 || y >= box) continue;
            out[static_cast<size_t>(y) * box + x] = bm.buffer[r * bm.pitch + c];
        }
    return out;
}

Lettering::SmallGlyph Lettering::smallGlyph(uint32_t code, Font font, int pixelSize) const {
    FT_Face f = face(faces[font]);
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
    FT_Set_Transform(f, nullptr, nullptr);
    SmallGlyph g;
    // Light hinting snaps the letters to the pixel rows only: crisp at this
    // size, without the distorted shapes of full hinting.
    if (FT_Load_Char(f, code, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& bm = f->glyph->bitmap;
    // The advance is in 26.6 units and is rounded to whole pixels: 9.5 pixels (608) becomes 10.
    g.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    for (unsigned r = 0; r < bm.rows; r++)
        for (unsigned c = 0; c < bm.width; c++) g.coverage.push_back(bm.buffer[r * bm.pitch + c]);
    return g;
}

void Lettering::smallMetrics(Font font, int pixelSize, int* ascent, int* descent) const {
    FT_Face f = face(faces[font]);
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
    *ascent = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
    *descent = static_cast<int>((-f->size->metrics.descender + 63) >> 6);
}

std::vector<uint8_t> render(const Picture& picture, int samples, const std::function<Color(double, double)>& shade) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint8_t> out(static_cast<size_t>(picture.fileW) * picture.fileH * 4);
    // Each file pixel covers kx x ky logical units, and shade is sampled on a samples x samples
    // grid inside it.
    double kx = picture.logicalW / picture.fileW, ky = picture.logicalH / picture.fileH;
    for (int py = 0; py < picture.fileH; py++)
        for (int px = 0; px < picture.fileW; px++) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; sy++)
                for (int sx = 0; sx < samples; sx++) {
                    double x = (px + (sx + 0.5) / samples) * kx;
                    double y = (py + (sy + 0.5) / samples) * ky;
                    Color c = shade(x, y);
                    double ca = clamp01(c.a);
                    // Colours are summed weighted by alpha and later divided by the summed alpha,
                    // so transparent samples do not darken the edges.
                    r += clamp01(c.r) * ca;
                    g += clamp01(c.g) * ca;
                    b += clamp01(c.b) * ca;
                    a += ca;
                }
            double n = samples * samples;
            uint8_t* o = &out[(static_cast<size_t>(py) * picture.fileW + px) * 4];
            double alpha = a / n;
            // The 4x4 ordered dither shifts each colour by less than half a level, from -0.46875
            // to +0.46875; alpha is rounded without dither.
            double dither = (bayer[py & 3][px & 3] + 0.5) / 16.0 - 0.5;
            auto byte = [&](double v) {
                long q = std::lround(v * 255.0 + dither);
                return static_cast<uint8_t>(std::clamp(q, 0L, 255L));
            };
            if (a > 0) {
                o[0] = byte(r / a);
                o[1] = byte(g / a);
                o[2] = byte(b / a);
            } else {
                o[0] = o[1] = o[2] = 0;
            }
            o[3] = static_cast<uint8_t>(std::lround(alpha * 255.0));
        }
    return out;
}

// Signed distances are negative inside the shape.
double sdCircle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }

double sdBox(double x, double y, double cx, double cy, double hw, double hh, double round) {
    // hw and hh are half extents that include the corner radius, so round only rounds the corners
    // without growing the box.
    double qx = std::fabs(x - cx) - (hw - round), qy = std::fabs(y - cy) - (hh - round);
    double outside = std::hypot(std::fmax(qx, 0.0), std::fmax(qy, 0.0));
    return outside + std::fmin(std::fmax(qx, qy), 0.0) - round;
}

double sdPolygon(double x, double y, double cx, double cy, double r, int sides, double angle) {
    // Distance to the farthest edge line: exact inside, close enough outside.
    double apothem = r * std::cos(M_PI / sides);
    double best = -1e30;
    for (int i = 0; i < sides; i++) {
        double a = angle + (i + 0.5) * 2 * M_PI / sides;
        best = std::fmax(best, (x - cx) * std::cos(a) + (y - cy) * std::sin(a) - apothem);
    }
    return best;
}

double sdSegment(double x, double y, double ax, double ay, double bx, double by) {
    double pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
    // The projection onto the segment is clamped to its ends, so points beyond them measure to the
    // nearer end.
    double h = clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay));
    return std::hypot(pax - bax * h, pay - bay * h);
}

double hash2(int a, int b) {
    uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits are divided by 2^24, giving a value in [0, 1).
    return (h & 0xFFFFFF) / 16777216.0;
}

}  // namespace picgen
