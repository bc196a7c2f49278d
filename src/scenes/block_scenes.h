// block_scenes.h -- the swaying block wall, red panel and turning emblem behind
// the invitation (InfoScene) and the greetings (ClosingScene).
#pragma once

#include <cstdint>

#include "effects/effect.h"

// What tells the two block scenes apart.
struct BlockSceneStyle {
    SongPosition startPos;
    SongPosition endPos;  // inclusive
    bool backFaces;       // blocks get a back face too
    float panelBottom;    // lower edge of the red panel
    float tiltAxis[3];    // axis of the first, fixed -60 degree emblem rotation
    float spinAxis[3];    // axis of the animated emblem rotations
    float degreesPerStep; // per 32 rows
    float degreesPerOrder;
};

extern const BlockSceneStyle kInfoStyle;
extern const BlockSceneStyle kClosingStyle;

class BlockScene : public Effect {
public:
    explicit BlockScene(const BlockSceneStyle& style) : style(style) {}
    bool Init() override;
    bool PreRender() override;
    bool Render() override;

    const BlockSceneStyle& style;

private:
    void drawBlockWall();
    void drawBlockEmblem();
};

// Orders 7 to 11, behind the invitation text.
class InfoScene : public BlockScene {
public:
    InfoScene() : BlockScene(kInfoStyle) {}
};

// Order 11 to the end, behind the greetings and the closing fade.
class ClosingScene : public BlockScene {
public:
    ClosingScene() : BlockScene(kClosingStyle) {}
};

// Bright (front and back) and dark (sides) colours of the six palette entries.
struct BlockColour {
    uint8_t bright[3];
    uint8_t dark[3];
};
extern const BlockColour blockPalette[6];

// Emits the quads of one slab: the front face from (x, y) to
// (x + size, y - size) at depth z, one tenth of size deep, inside a
// GL_QUADS batch opened by the caller. An index of 6 or more sets no colour.
void drawBlock(float x, float y, float z, uint32_t colourIndex, float size, bool backFace);

// The emblem's two stepped rotations in degrees, taken from the song
// position: one step every 32 rows, one every order since order 7.
struct EmblemSteps {
    float rowSteps;
    float orderSteps;
};
EmblemSteps emblemSteps(const BlockSceneStyle& style, SongPosition position);
