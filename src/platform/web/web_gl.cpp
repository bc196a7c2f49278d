// web_gl.cpp -- the GL calls the browser's emulation lacks or draws
// differently: outlines, wide lines, colours between glBegin and glEnd, the
// mipmap builder, glClearDepth.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gl.h"

// The real calls, past the macros of web_gl.h.
#undef glPolygonMode
#undef glLineWidth
#undef glBegin
#undef glEnd
#undef glVertex2i
#undef glVertex2f
#undef glVertex3f
#undef glShadeModel
#undef glHint
#undef glColor4ub
#undef glColor3ub
#undef glColor4f

// WebGL's depth call (from OpenGL ES) is not in the desktop header.
extern "C" void glClearDepthf(GLclampf depth);

namespace webgl {

namespace {

GLenum gPolygonMode = GL_FILL;
GLfloat gLineWidth = 1.0f;
// While a primitive is being redrawn, its vertices are kept until glEnd.
bool gCollecting = false;
GLenum gMode = GL_TRIANGLES;
std::vector<GLfloat> gVertices;  // x, y, z

// The last colour call inside the primitive being drawn, replayed before
// each of its vertices that has none of its own.
enum class ColorCall { None, Ub4, Ub3, F4 };
ColorCall gColorCall = ColorCall::None;
GLubyte gColorUb[4];
GLfloat gColorF[4];
bool gInPrimitive = false;
bool gVertexHasColor = false;
bool gOffsetFaces = false;  // the primitive being drawn has its faces pushed back

void replayColor() {
    switch (gColorCall) {
    case ColorCall::Ub4: glColor4ub(gColorUb[0], gColorUb[1], gColorUb[2], gColorUb[3]); break;
    case ColorCall::Ub3: glColor3ub(gColorUb[0], gColorUb[1], gColorUb[2]); break;
    case ColorCall::F4: glColor4f(gColorF[0], gColorF[1], gColorF[2], gColorF[3]); break;
    case ColorCall::None: break;
    }
}

void vertex(GLfloat x, GLfloat y, GLfloat z) {
    if (!gCollecting) {
        if (!gVertexHasColor) replayColor();
        gVertexHasColor = false;
        glVertex3f(x, y, z);
        return;
    }
    gVertices.push_back(x);
    gVertices.push_back(y);
    gVertices.push_back(z);
}

void edge(const GLfloat* a, const GLfloat* b) {
    glVertex3f(a[0], a[1], a[2]);
    glVertex3f(b[0], b[1], b[2]);
}

void drawEdges() {
    glBegin(GL_LINES);
    for (size_t t = 0; t + 9 <= gVertices.size(); t += 9) {
        const GLfloat* v = gVertices.data() + t;
        edge(v, v + 3);
        edge(v + 3, v + 6);
        edge(v + 6, v);
    }
    glEnd();
}

// Each triangle's three edges as lines. The faces under them were pushed
// back (Begin), so an edge passes the depth test on the faces it borders
// and stays hidden behind nearer ones, as the desktop's outlines do. The
// desktop's smoothed lines cover about two pixels; WebGL draws one, so the
// edges are drawn four times, the picture moved half a pixel each way.
void drawOutlines() {
    GLint matrixMode = GL_MODELVIEW;
    GLint viewport[4] = {0, 0, 640, 480};
    GLfloat projection[16];
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Half a pixel in normalised device coordinates.
    const GLfloat halfX = 1.0f / static_cast<GLfloat>(std::max(1, viewport[2]));
    const GLfloat halfY = 1.0f / static_cast<GLfloat>(std::max(1, viewport[3]));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    for (int k = 0; k < 4; k++) {
        glLoadIdentity();
        glTranslatef(k & 1 ? halfX : -halfX, k & 2 ? halfY : -halfY, 0.0f);
        glMultMatrixf(projection);
        drawEdges();
    }
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

// Each line as a quad gLineWidth wide, across the line in its x-y plane.
void drawWideLines() {
    const float half = gLineWidth * 0.5f;
    glBegin(GL_QUADS);
    for (size_t l = 0; l + 6 <= gVertices.size(); l += 6) {
        const GLfloat* a = gVertices.data() + l;
        const GLfloat* b = a + 3;
        float dx = b[0] - a[0], dy = b[1] - a[1];
        float length = std::sqrt(dx * dx + dy * dy);
        if (length <= 0.0f) continue;
        float nx = -dy / length * half, ny = dx / length * half;
        glVertex3f(a[0] + nx, a[1] + ny, a[2]);
        glVertex3f(b[0] + nx, b[1] + ny, b[2]);
        glVertex3f(b[0] - nx, b[1] - ny, b[2]);
        glVertex3f(a[0] - nx, a[1] - ny, a[2]);
    }
    glEnd();
}

}  // namespace

void PolygonMode(GLenum, GLenum mode) { gPolygonMode = mode; }

void LineWidth(GLfloat width) {
    gLineWidth = width;
    glLineWidth(1.0f);
}

void Begin(GLenum mode) {
    gMode = mode;
    gCollecting = (mode == GL_TRIANGLES && gPolygonMode == GL_LINE) || (mode == GL_LINES && gLineWidth > 1.0f);
    if (gCollecting) {
        gVertices.clear();
        return;
    }
    gInPrimitive = true;
    gColorCall = ColorCall::None;
    gVertexHasColor = false;
    // Filled triangles are the polyhedra whose edges the scenes outline
    // next; a line has only about the depth of the face it lies on, so the
    // faces go a little deeper than their edges. (The blocks' seams need
    // nothing: they are where a block's sides tie in depth with its front,
    // which a browser drawing with Mesa gets as the desktop does.)
    gOffsetFaces = mode == GL_TRIANGLES;
    if (gOffsetFaces) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
    }
    glBegin(mode);
}

void End() {
    if (!gCollecting) {
        gInPrimitive = false;
        gColorCall = ColorCall::None;
        glEnd();
        if (gOffsetFaces) glDisable(GL_POLYGON_OFFSET_FILL);
        gOffsetFaces = false;
        return;
    }
    gCollecting = false;
    if (gMode == GL_TRIANGLES)
        drawOutlines();
    else
        drawWideLines();
}

void Vertex2i(GLint x, GLint y) { vertex(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0.0f); }
void Vertex2f(GLfloat x, GLfloat y) { vertex(x, y, 0.0f); }
void Vertex3f(GLfloat x, GLfloat y, GLfloat z) { vertex(x, y, z); }

void Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    glColor4ub(r, g, b, a);
    if (!gInPrimitive) return;
    gColorCall = ColorCall::Ub4;
    gColorUb[0] = r, gColorUb[1] = g, gColorUb[2] = b, gColorUb[3] = a;
    gVertexHasColor = true;
}

void Color3ub(GLubyte r, GLubyte g, GLubyte b) {
    glColor3ub(r, g, b);
    if (!gInPrimitive) return;
    gColorCall = ColorCall::Ub3;
    gColorUb[0] = r, gColorUb[1] = g, gColorUb[2] = b;
    gVertexHasColor = true;
}

void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    glColor4f(r, g, b, a);
    if (!gInPrimitive) return;
    gColorCall = ColorCall::F4;
    gColorF[0] = r, gColorF[1] = g, gColorF[2] = b, gColorF[3] = a;
    gVertexHasColor = true;
}

void ShadeModel(GLenum) {}
void Hint(GLenum, GLenum) {}

}  // namespace webgl

namespace {

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The power of two nearest to n (the larger one on a tie).
int nearestPowerOfTwo(int n) {
    int p = 1;
    while (p * 2 <= n) p *= 2;
    return n - p >= p * 2 - n ? p * 2 : p;
}

// Scales a w x h RGBA picture to nw x nh, as the desktop's GLU does: each
// target pixel is the mean of the source area it covers, partly covered
// pixels weighted by their share, truncated. A glyph drawn ten times its
// size shows the difference from a plain box.
std::vector<uint8_t> scale(const uint8_t* src, int w, int h, int nw, int nh) {
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    const float sx = static_cast<float>(w) / static_cast<float>(nw);
    const float sy = static_cast<float>(h) / static_cast<float>(nh);
    for (int y = 0; y < nh; y++) {
        const float y0 = static_cast<float>(y) * sy, y1 = y0 + sy;
        for (int x = 0; x < nw; x++) {
            const float x0 = static_cast<float>(x) * sx, x1 = x0 + sx;
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int j = static_cast<int>(y0); j < h && static_cast<float>(j) < y1; j++) {
                const float wy = std::min(y1, static_cast<float>(j + 1)) - std::max(y0, static_cast<float>(j));
                for (int i = static_cast<int>(x0); i < w && static_cast<float>(i) < x1; i++) {
                    const float wxy = wy * (std::min(x1, static_cast<float>(i + 1)) - std::max(x0, static_cast<float>(i)));
                    const uint8_t* pixel = src + (static_cast<size_t>(j) * w + i) * 4;
                    for (int c = 0; c < 4; c++) sum[c] += static_cast<float>(pixel[c]) * wxy;
                }
            }
            uint8_t* target = out.data() + (static_cast<size_t>(y) * nw + x) * 4;
            for (int c = 0; c < 4; c++) target[c] = static_cast<uint8_t>(std::min(255.0f, sum[c] / (sx * sy)));
        }
    }
    return out;
}

// Resamples a w x h RGBA picture to nw x nh, each target pixel the mean of
// the source pixels its area covers (at least the one under its centre),
// rounded: a mipmap level from the one above.
std::vector<uint8_t> resample(const uint8_t* src, int w, int h, int nw, int nh) {
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; y++) {
        int y0 = y * h / nh, y1 = (y + 1) * h / nh;
        if (y1 <= y0) y1 = y0 + 1;
        for (int x = 0; x < nw; x++) {
            int x0 = x * w / nw, x1 = (x + 1) * w / nw;
            if (x1 <= x0) x1 = x0 + 1;
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; sy++)
                for (int sx = x0; sx < x1; sx++)
                    for (int c = 0; c < 4; c++) sum[c] += src[(static_cast<size_t>(sy) * w + sx) * 4 + c];
            uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; c++)
                out[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

}  // namespace

// WebGL takes no double-precision depth.
extern "C" void glClearDepth(GLclampd depth) { glClearDepthf(static_cast<GLclampf>(depth)); }

// The emulation has no GLU mipmap builder. This one takes what the program
// uploads (RGBA bytes): a picture whose sides are not powers of two (which
// WebGL cannot repeat) is scaled to the nearest ones, then every level
// down to 1 x 1 is the 2 x 2 box mean of the one above.
extern "C" GLint gluBuild2DMipmaps(GLenum target, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                   const void* data) {
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0 || !data) return GLU_INVALID_ENUM;
    int w = width, h = height;
    std::vector<uint8_t> level;
    if (powerOfTwo(w) && powerOfTwo(h)) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        level.assign(bytes, bytes + static_cast<size_t>(w) * h * 4);
    } else {
        int nw = nearestPowerOfTwo(w), nh = nearestPowerOfTwo(h);
        level = scale(static_cast<const uint8_t*>(data), w, h, nw, nh);
        w = nw;
        h = nh;
    }
    for (GLint n = 0;; n++) {
        glTexImage2D(target, n, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        level = resample(level.data(), w, h, nw, nh);
        w = nw;
        h = nh;
    }
    return 0;
}
