// scene_shared.cpp -- spiked cube, cube field, circle and corner overlays.
#include "scenes/scene_shared.h"

#include <cmath>

#include "effects/effect.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace scenes {

// Uses the float overload of std::sin, so the result is rounded to single precision rather than
// kept in double.
float fsin(float x) { return std::sin(x); }
float fcos(float x) { return std::cos(x); }

namespace {
// A is every cube corner's coordinate magnitude and B each pyramid apex's distance from the centre
// along its axis; B > A puts each apex outside its face.
constexpr float A = 1.9892f;
constexpr float B = 3.0397f;
}  // namespace

// The first ten vertices serve the -x pyramid; every other pyramid has its
// apex and four base corners twice, once per mesh.
const float spikedCubeVertices[kSpikedCubeVertexCount * 3] = {
    -B, 0, 0,   -B, 0, 0,   -A, A, A,   -A, A, A,   -A, A, -A,
    -A, A, -A,  -A, -A, A,  -A, -A, A,  -A, -A, -A, -A, -A, -A,
    0, 0, -B,   A, A, -A,   -A, A, -A,  -A, -A, -A, A, -A, -A,
    0, 0, -B,   A, A, -A,   -A, A, -A,  -A, -A, -A, A, -A, -A,
    0, 0, B,    -A, A, A,   A, A, A,    A, -A, A,   -A, -A, A,
    0, 0, B,    -A, A, A,   A, A, A,    A, -A, A,   -A, -A, A,
    0, B, 0,    A, A, -A,   A, A, A,    -A, A, A,   -A, A, -A,
    0, B, 0,    A, A, -A,   A, A, A,    -A, A, A,   -A, A, -A,
    B, 0, 0,    A, -A, -A,  A, -A, A,   A, A, A,    A, A, -A,
    B, 0, 0,    A, -A, -A,  A, -A, A,   A, A, A,    A, A, -A,
    0, -B, 0,   -A, -A, -A, -A, -A, A,  A, -A, A,   A, -A, -A,
    0, -B, 0,   -A, -A, -A, -A, -A, A,  A, -A, A,   A, -A, -A,
};

// Index triples into spikedCubeVertices. For each pyramid this mesh holds two opposite faces, each
// listed twice through the duplicated vertices, and spikedCubeWhite holds the other two. Together
// the two meshes cover all 24 faces twice, and neighbouring faces alternate colour.
const uint32_t spikedCubeRed[kSpikedCubeTriangleCount * 3] = {
    22, 21, 20, 24, 23, 20, 27, 26, 25, 29, 28, 25, 52, 51, 50, 54, 53, 50,
    57, 56, 55, 59, 58, 55, 42, 40, 43, 41, 44, 40, 47, 45, 48, 46, 49, 45,
    32, 31, 30, 34, 33, 30, 37, 36, 35, 39, 38, 35, 12, 11, 10, 14, 13, 10,
    17, 16, 15, 19, 18, 15, 3,  0,  6,  4,  8,  0,  2,  1,  7,  5,  9,  1,
};

const uint32_t spikedCubeWhite[kSpikedCubeTriangleCount * 3] = {
    52, 50, 53, 51, 54, 50, 57, 55, 58, 56, 59, 55, 42, 41, 40, 44, 43, 40,
    47, 46, 45, 49, 48, 45, 32, 30, 33, 31, 34, 30, 37, 35, 38, 36, 39, 35,
    22, 20, 23, 21, 24, 20, 27, 25, 28, 26, 29, 25, 12, 10, 13, 11, 14, 10,
    17, 15, 18, 16, 19, 15, 3,  4,  0,  8,  6,  0,  2,  5,  1,  9,  7,  1,
};

// Each index is scaled by 3 to reach its (x, y, z). For example, index 20 reads vertices[60..62],
// the +z apex (0, 0, B). All triangles go out in one glBegin/glEnd pair.
void drawIndexedTriangles(int32_t triangleCount, const uint32_t* indices, const float* vertices) {
    glBegin(GL_TRIANGLES);
    for (int32_t k = 0; k < triangleCount; k++) {
        for (int j = 0; j < 3; j++) {
            const float* v = vertices + 3 * indices[3 * k + j];
            glVertex3f(v[0], v[1], v[2]);
        }
    }
    glEnd();
}

namespace {

// The push/pop pair keeps the scale from leaking into the outline pass or the caller's matrix.
void drawScaledMesh(const uint32_t* mesh, float scale) {
    glPushMatrix();
    glScalef(scale, scale, scale);
    drawIndexedTriangles(kSpikedCubeTriangleCount, mesh, spikedCubeVertices);
    glPopMatrix();
}

}  // namespace

// Starts from glLoadIdentity, so any transform the caller set up is discarded.
void drawSpikedCube(SpikedCubeVariant variant, float redScale, float whiteScale, uint8_t alpha) {
    const float T = static_cast<float>(gSongTimeMs);

    // Place and tumble: three rotations at different rates never repeat soon.
    glLoadIdentity();
    if (variant == SpikedCubeVariant::Plain)
        glTranslatef(0.0f, 0.0f, -20.0f);
    else
        glTranslatef(-5.0f, 2.0f, -20.0f);
    // The rates are 1/19, 1/41 and 1/27 degree per ms. At T = 19000 ms the x rotation is 1000
    // degrees, the y rotation about 463 and the z rotation about 704.
    glRotatef(T * 0.05263158f, 1.0f, 0.0f, 0.0f);
    glRotatef(T * 0.024390243f, 0.0f, 1.0f, 0.0f);
    glRotatef(T * 0.037037037f, 0.0f, 0.0f, 1.0f);

    // Untextured, translucent, depth-tested.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Solid pass: both meshes (each triangle is listed twice, which makes the
    // translucent faces denser).
    glColor4ub(255, 0, 0, alpha);
    // Only Pulsing scales its meshes; the other variants ignore redScale and whiteScale.
    if (variant == SpikedCubeVariant::Pulsing)
        drawScaledMesh(spikedCubeRed, redScale);
    else
        drawIndexedTriangles(kSpikedCubeTriangleCount, spikedCubeRed, spikedCubeVertices);
    glColor4ub(255, 255, 255, alpha);
    if (variant == SpikedCubeVariant::Pulsing)
        drawScaledMesh(spikedCubeWhite, whiteScale);
    else
        drawIndexedTriangles(kSpikedCubeTriangleCount, spikedCubeWhite, spikedCubeVertices);

    // Outline pass: the red mesh's edges as smooth black lines; the
    // less-or-equal depth test lets them show on the faces they border.
    glEnable(GL_LINE_SMOOTH);
    // Fading keeps its outlines as translucent as its faces. The other variants draw opaque black
    // lines and turn blending off first.
    if (variant == SpikedCubeVariant::Fading) {
        glColor4ub(0, 0, 0, alpha);
    } else {
        glDisable(GL_BLEND);
        glColor4ub(0, 0, 0, 255);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Pulsing outlines the red mesh at each of the two scales, Fading draws the same outline twice
    // at one scale, and Plain draws it once.
    switch (variant) {
    case SpikedCubeVariant::Pulsing:
        drawScaledMesh(spikedCubeRed, redScale);
        drawScaledMesh(spikedCubeRed, whiteScale);
        break;
    case SpikedCubeVariant::Fading:
        drawIndexedTriangles(kSpikedCubeTriangleCount, spikedCubeRed, spikedCubeVertices);
        drawIndexedTriangles(kSpikedCubeTriangleCount, spikedCubeRed, spikedCubeVertices);
        break;
    case SpikedCubeVariant::Plain:
        drawIndexedTriangles(kSpikedCubeTriangleCount, spikedCubeRed, spikedCubeVertices);
        break;
    }

    // Back to filled polygons.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LINE_SMOOTH);
    // Plain and Pulsing already disabled blending before their outlines. So every variant returns
    // with blending, texturing and line smoothing off and the depth test on.
    if (variant == SpikedCubeVariant::Fading) glDisable(GL_BLEND);
}

// Emits 20 vertices, which make five quads; it must run inside a GL_QUADS batch. The side colours
// are the front colours halved: (2, 50, 146) becomes (1, 25, 73).
void drawCube(float x, float y, float z, bool highlight, uint8_t alpha) {
    // Front face at z.
    if (highlight)
        glColor4ub(255, 0, 0, alpha);
    else
        glColor4ub(2, 50, 146, alpha);
    glVertex3f(x, y, z);
    glVertex3f(x + 5, y, z);
    glVertex3f(x + 5, y - 5, z);
    glVertex3f(x, y - 5, z);

    // Side faces at half brightness; the back face is never seen.
    if (highlight)
        glColor4ub(128, 0, 0, alpha);
    else
        glColor4ub(1, 25, 73, alpha);
    // Top, bottom, left and right faces in turn, each running from the front edge back to z - 5,
    // away from the viewer.
    glVertex3f(x, y, z);
    glVertex3f(x + 5, y, z);
    glVertex3f(x + 5, y, z - 5);
    glVertex3f(x, y, z - 5);

    glVertex3f(x, y - 5, z);
    glVertex3f(x + 5, y - 5, z);
    glVertex3f(x + 5, y - 5, z - 5);
    glVertex3f(x, y - 5, z - 5);

    glVertex3f(x, y, z);
    glVertex3f(x, y - 5, z);
    glVertex3f(x, y - 5, z - 5);
    glVertex3f(x, y, z - 5);

    glVertex3f(x + 5, y, z);
    glVertex3f(x + 5, y - 5, z);
    glVertex3f(x + 5, y - 5, z - 5);
    glVertex3f(x + 5, y, z - 5);
}

namespace {

// One cube outside the wave grid. It follows the same wave with its own phase, and lift moves it
// nearer the viewer.
struct FixedCube {
    float x, y;
    float phase;  // radians
    float lift;   // toward the viewer
    bool highlight;
};

// Phases step by 100 degrees so that neighbours never bob together.
const FixedCube kFixedCubes[kFixedCubeCount] = {
    {-55, -10, 0.34906584f, 0, false}, {-40, -15, 2.0943949f, 0, false}, {-60, -20, 3.839724f, 0, false},
    {-50, -20, 5.5850534f, 0, false},  {-40, -20, 1.0471975f, 0, false}, {-55, -25, 2.7925267f, 0, false},
    {-45, -25, 4.5378556f, 0, false},  {-60, -30, 0.0f, 0, false},       {-50, -30, 1.7453291f, 0, false},
    {40, 50, 3.4906583f, 0, false},    {45, 55, 5.2359877f, 0, false},   {50, 50, 0.6981317f, 0, false},
    {55, 55, 2.443461f, 0, false},     {60, 60, 4.18879f, 0, false},     {-55, -30, 5.934119f, 2, true},
    {55, 50, 1.3962634f, 2, true},
};

}  // namespace

// z swings between -110 and -100 at 2 radians per second of e. Neighbours 5 apart in X differ by
// 50 degrees of phase; neighbours 5 apart in Y differ by 750, which is the same as 30.
float cubeFieldGridZ(int32_t X, int32_t Y, uint32_t e) {
    // Ten degrees of phase per unit of 15Y + X: the wave runs diagonally.
    float phase = static_cast<float>(15 * Y + X) * 0.17453292f + static_cast<float>(e) * 0.002f;
    return 5.0f * fsin(phase) - 105.0f;
}

// index is used unchecked, so it must be 0..15. A lift of 2 (the two highlighted cubes) sets them
// 2 units in front of the wave.
float cubeFieldFixedZ(int index, uint32_t e) {
    const FixedCube& c = kFixedCubes[index];
    return 5.0f * fsin(static_cast<float>(e) * 0.002f + c.phase) - 105.0f + c.lift;
}

// Y runs 45..-45 and X runs -35..55, both in steps of 5. That gives 19 rows of 19, or 361 grid
// cubes, plus the fixed ones, all in one GL_QUADS batch.
void drawCubeField(CubeFieldVariant variant, uint32_t e, uint8_t alpha) {
    const float T = static_cast<float>(gSongTimeMs);

    // Untextured, depth-tested; blended only while fading.
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    // The opaque variant overrides the alpha argument, so callers may pass anything.
    if (variant == CubeFieldVariant::Opaque) {
        glDisable(GL_BLEND);
        alpha = 255;
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    // Tilted back a little, with a wobble of at most one degree.
    glRotatef(-5.0f, 1.0f, 0.0f, 0.0f);
    // cos and sin are bounded by 1, so each axis wobbles by at most one degree. At 0.0005 radian
    // per ms the wobble repeats about every 12.6 s of song time.
    glRotatef(fcos(T * 0.0005f), 1.0f, 0.0f, 0.0f);
    glRotatef(fsin(T * 0.0005f), 0.0f, 1.0f, 0.0f);

    glBegin(GL_QUADS);
    for (int32_t Y = 45; Y >= -45; Y -= 5)
        for (int32_t X = -35; X <= 55; X += 5)
            drawCube(static_cast<float>(X), static_cast<float>(Y), cubeFieldGridZ(X, Y, e), false, alpha);
    for (int i = 0; i < kFixedCubeCount; i++)
        drawCube(kFixedCubes[i].x, kFixedCubes[i].y, cubeFieldFixedZ(i, e), kFixedCubes[i].highlight, alpha);
    glEnd();
}

// Over the logo scene's first 5000 ms this falls from 255 to 6; d = 4999 gives 255 - 249.
uint8_t fadingCubeAlpha(uint32_t d) { return static_cast<uint8_t>(255 - d / 20); }

// d = 0 gives 200 and d = 4999 gives 200 - 199 = 1.
uint8_t fadingSpikedCubeAlpha(uint32_t d) { return static_cast<uint8_t>(200 - d / 25); }

// Starts at angle 0, the point (cx + radius, cy), and steps 2π/32. Step 32 lands back at angle 2π,
// which closes the outline.
void drawCircle(int32_t centreX, int32_t centreY, float radius) {
    const float cx = static_cast<float>(centreX);
    const float cy = static_cast<float>(centreY);
    float prevX = cx + radius;
    float prevY = cy;
    for (int i = 1; i <= 32; i++) {
        float a = static_cast<float>(i) * 6.283185f * 0.03125f;
        float x = fcos(a) * radius + cx;
        float y = fsin(a) * radius + cy;
        glBegin(GL_LINES);
        glVertex2f(prevX, prevY);
        glVertex2f(x, y);
        glEnd();
        prevX = x;
        prevY = y;
    }
}

// phase stays in 0..2549, so alpha runs from 255 down to 1 and radius from 0 to about 51 pixels.
// For example, at t = 2000 the first ring has phase 2000, alpha 55 and radius 40. The second ring
// has phase 3300 % 2550 = 750, alpha 180 and radius 15.
Ring cornerRing(uint32_t t, uint32_t lead) {
    Ring ring;
    ring.phase = (t + lead) % 2550;
    // Never fully transparent: 255 at the start of a ping, 1 at its end.
    ring.alpha = static_cast<uint8_t>(255 - ring.phase / 10);
    ring.radius = static_cast<float>(ring.phase) * 0.02f;
    return ring;
}

namespace {

// A pixel range from `from` to `to`, used for both the stripe width and the stripe height.
struct Span {
    int32_t from, to;
};

// Stripe colour and opacity, the two sets of three stripes, and the point the rings grow from.
struct OverlayLayout {
    uint8_t r, g, b, a;
    Span vertical[3];    // x ranges over the full height
    Span horizontal[3];  // y ranges over the full width
    int32_t ringX, ringY;
};

// The light variant is the dark one mirrored through the screen centre; the
// rings start where the two widest stripes cross.
const OverlayLayout kDarkOverlay = {
    0, 0, 0, 128, {{591, 594}, {598, 606}, {610, 630}}, {{431, 434}, {438, 446}, {450, 470}}, 620, 460};
const OverlayLayout kLightOverlay = {
    255, 255, 255, 128, {{10, 30}, {34, 42}, {46, 49}}, {{10, 30}, {34, 42}, {46, 49}}, 20, 20};

// One quad's four corners, emitted inside the caller's GL_QUADS batch.
void drawStripe(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
}

// Rings are white in both variants; only the ring's own alpha fades them.
void drawRing(const OverlayLayout& layout, const Ring& ring) {
    glColor4ub(255, 255, 255, ring.alpha);
    drawCircle(layout.ringX, layout.ringY, ring.radius);
}

}  // namespace

// All drawing happens between BeginOrtho2D and EndOrtho2D, in 640 x 480 pixel coordinates. The six
// stripes go out in one quad batch before the rings are drawn over them.
void drawCornerOverlay(CornerOverlay variant, uint32_t t) {
    const OverlayLayout& layout = variant == CornerOverlay::Dark ? kDarkOverlay : kLightOverlay;
    gGLWindow->BeginOrtho2D();

    // Stripes: untextured, half-transparent.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(layout.r, layout.g, layout.b, layout.a);
    glBegin(GL_QUADS);
    for (const Span& s : layout.vertical) drawStripe(s.from, 0, s.to, 480);
    for (const Span& s : layout.horizontal) drawStripe(0, s.from, 640, s.to);
    glEnd();

    // Rings: thick smooth lines, blended.
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(3.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawRing(layout, cornerRing(t, 0));
    drawRing(layout, cornerRing(t, 1300));

    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    gGLWindow->EndOrtho2D();
}

// Returns null when no texture manager exists, instead of dereferencing it.
Texture* findTexture(const char* key) { return gTextureManager ? gTextureManager->Find(key) : nullptr; }

// Binding name 0 leaves no texture bound.
void bindTexture(const Texture* texture) {
    if (texture)
        texture->Bind();
    else
        glBindTexture(GL_TEXTURE_2D, 0);
}

// Texture row t = 1 goes along `top` and t = 0 along `bottom`, so the picture's orientation
// follows top and bottom whichever way the y axis points.
void drawTexturedRect(float left, float top, float right, float bottom, float z) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(left, top, z);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(right, top, z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(right, bottom, z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(left, bottom, z);
    glEnd();
}

// A single 640 x 480 quad under the ortho projection, black with the given alpha, drawn over
// whatever the frame already holds.
void drawBlackVeil(uint8_t alpha) {
    gGLWindow->BeginOrtho2D();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(0, 0, 0, alpha);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(0, 480);
    glVertex2i(640, 480);
    glVertex2i(640, 0);
    glEnd();
    gGLWindow->EndOrtho2D();
}

}  // namespace scenes
