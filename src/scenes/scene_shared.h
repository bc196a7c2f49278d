// scene_shared.h -- geometry, drawing routines and helpers that several scenes share.
#pragma once

#include <cstdint>

class Texture;

namespace scenes {

// Sine and cosine of a single-precision argument, rounded to single precision.
float fsin(float x);
float fcos(float x);

// ---------------------------------------------------------------------------
// Spiked cube: a cube with a pyramid on each face, as two interlocking meshes
// that colour the pyramid faces like a chequerboard.
// ---------------------------------------------------------------------------

constexpr int kSpikedCubeVertexCount = 60;
constexpr int kSpikedCubeTriangleCount = 24;
extern const float spikedCubeVertices[kSpikedCubeVertexCount * 3];
extern const uint32_t spikedCubeRed[kSpikedCubeTriangleCount * 3];
extern const uint32_t spikedCubeWhite[kSpikedCubeTriangleCount * 3];

// One GL_TRIANGLES batch of index triples into (x, y, z) vertices; a count of
// 0 or less still issues the empty batch.
void drawIndexedTriangles(int32_t triangleCount, const uint32_t* indices, const float* vertices);

enum class SpikedCubeVariant {
    Pulsing,  // title text: meshes scaled by the beat pulse
    Fading,   // logos: translucent outlines, fades with the scene time
    Plain,    // credits: centred, outlined once
};

// The tumbling red-and-white solid with its black outline. redScale and
// whiteScale matter only to the pulsing variant; alpha is 200 except in the
// fading variant. Rotation follows the song time gSongTimeMs.
void drawSpikedCube(SpikedCubeVariant variant, float redScale, float whiteScale, uint8_t alpha);

// ---------------------------------------------------------------------------
// Cube field: a far plane of small cubes on a travelling wave.
// ---------------------------------------------------------------------------

// Five faces of the cube from (x, y - 5, z - 5) to (x + 5, y, z), inside a
// GL_QUADS batch opened by the caller.
void drawCube(float x, float y, float z, bool highlight, uint8_t alpha);

enum class CubeFieldVariant { Opaque, Fading };

// Depth of the grid cube at (X, Y) and of fixed cube i (0..15) at scene time e.
float cubeFieldGridZ(int32_t X, int32_t Y, uint32_t e);
float cubeFieldFixedZ(int index, uint32_t e);
constexpr int kFixedCubeCount = 16;

// 19 x 19 grid cubes and the sixteen fixed ones. e is the scene's elapsedMs
// (the wave), the wobble follows gSongTimeMs; alpha counts in the fading
// variant only (the opaque one draws every cube at 255, without blending).
void drawCubeField(CubeFieldVariant variant, uint32_t e, uint8_t alpha);

// Fading variants of the logo scene, d ms after its start.
uint8_t fadingCubeAlpha(uint32_t d);
uint8_t fadingSpikedCubeAlpha(uint32_t d);

// ---------------------------------------------------------------------------
// Circle and corner overlays (2D window pixels, origin top left).
// ---------------------------------------------------------------------------

// A 32-segment outline, each segment its own GL_LINES primitive, in the
// current colour, line width and matrices.
void drawCircle(int32_t centreX, int32_t centreY, float radius);

enum class CornerOverlay {
    Dark,   // black stripes at the bottom-right corner
    Light,  // white stripes at the top-left corner
};

// One of the two expanding rings at time t: lead is 0 for the first ring and
// 1300 for the second.
struct Ring {
    uint32_t phase;
    uint8_t alpha;
    float radius;
};
Ring cornerRing(uint32_t t, uint32_t lead);

// One textured quad with the whole texture: texture row t = 1 along `top`,
// s = 0 along `left`, corners from the top left clockwise as seen. Works in
// window pixels (top < bottom) and in scene units (top > bottom) alike.
void drawTexturedRect(float left, float top, float right, float bottom, float z);

// Black over the whole 640 x 480 screen at the given opacity, blended over
// what is there (the logo scene's veil, the closing fade). Leaves texturing
// off and blending on.
void drawBlackVeil(uint8_t alpha);

// Three stripes along each of two edges and two rings pinging from their
// crossing; t is the calling scene's elapsedMs. Leaves texturing, blending
// and line smoothing off, line width 1, depth test on.
void drawCornerOverlay(CornerOverlay variant, uint32_t t);

// ---------------------------------------------------------------------------
// Access to the program's services.
// ---------------------------------------------------------------------------

// The texture of a key, or null (also when there is no texture manager).
Texture* findTexture(const char* key);
// Binds the texture, or unbinds when there is none, so that a missing
// picture never shows another scene's.
void bindTexture(const Texture* texture);

}  // namespace scenes
