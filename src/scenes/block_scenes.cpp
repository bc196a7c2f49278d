// block_scenes.cpp -- the block wall scenes: palette, wall and emblem layouts,
// the sway, the red panel and the stepped emblem rotations.
#include "scenes/block_scenes.h"

#include "scenes/scene_shared.h"
#include "scenes/timeline.h"
#include "platform/gl.h"

const BlockSceneStyle kInfoStyle = {
    timeline::kInfo.start, timeline::kInfo.end, false, -30.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 22.5f, 90.0f,
};

// Large steps about the diagonal: the emblem jumps to an unrelated attitude
// every 32 rows.
const BlockSceneStyle kClosingStyle = {
    timeline::kClosing.start, timeline::kClosing.end, true, -20.0f, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 913.9f, 655.3f,
};

const BlockColour blockPalette[6] = {
    {{103, 107, 116}, {51, 53, 58}},
    {{103, 132, 188}, {51, 66, 94}},
    {{228, 119, 125}, {114, 59, 62}},
    {{0, 0, 0}, {0, 0, 0}},
    {{2, 50, 146}, {1, 25, 73}},
    {{255, 0, 0}, {128, 0, 0}},
};

namespace {

// Palette indices of the 6 x 6 wall, top row first.
const uint8_t kWall[6][6] = {
    {0, 0, 1, 0, 0, 1},
    {0, 0, 0, 0, 1, 0},
    {1, 0, 1, 0, 1, 1},
    {0, 1, 0, 1, 0, 0},
    {1, 2, 1, 1, 1, 0},
    {1, 1, 1, 0, 0, 0},
};

// Palette indices of the 5 x 5 emblem, bottom row (y = -10) first.
const uint8_t kEmblem[5][5] = {
    {4, 3, 4, 3, 3},
    {5, 4, 3, 3, 4},
    {4, 3, 4, 3, 3},
    {4, 4, 3, 3, 3},
    {4, 3, 4, 4, 3},
};

void brightColour(uint32_t index) {
    if (index < 6) glColor3ub(blockPalette[index].bright[0], blockPalette[index].bright[1], blockPalette[index].bright[2]);
}

void darkColour(uint32_t index) {
    if (index < 6) glColor3ub(blockPalette[index].dark[0], blockPalette[index].dark[1], blockPalette[index].dark[2]);
}

}  // namespace

void drawBlock(float x, float y, float z, uint32_t colourIndex, float size, bool backFace) {
    const float x2 = x + size;
    const float y2 = y - size;
    const float z2 = z - 0.1f * size;

    brightColour(colourIndex);
    glVertex3f(x, y, z);
    glVertex3f(x2, y, z);
    glVertex3f(x2, y2, z);
    glVertex3f(x, y2, z);
    if (backFace) {
        glVertex3f(x, y, z2);
        glVertex3f(x2, y, z2);
        glVertex3f(x2, y2, z2);
        glVertex3f(x, y2, z2);
    }

    darkColour(colourIndex);
    // top
    glVertex3f(x, y, z);
    glVertex3f(x2, y, z);
    glVertex3f(x2, y, z2);
    glVertex3f(x, y, z2);
    // bottom
    glVertex3f(x, y2, z);
    glVertex3f(x2, y2, z);
    glVertex3f(x2, y2, z2);
    glVertex3f(x, y2, z2);
    // left
    glVertex3f(x, y, z);
    glVertex3f(x, y2, z);
    glVertex3f(x, y2, z2);
    glVertex3f(x, y, z2);
    // right
    glVertex3f(x2, y, z);
    glVertex3f(x2, y2, z);
    glVertex3f(x2, y2, z2);
    glVertex3f(x2, y, z2);
}

EmblemSteps emblemSteps(const BlockSceneStyle& style, SongPosition position) {
    const uint32_t row = timeline::RowOf(position);
    const uint32_t order = timeline::OrderOf(position);
    // Unsigned: never negative inside either window.
    return {static_cast<float>(row / timeline::kRowsPerBar) * style.degreesPerStep,
            static_cast<float>(order - timeline::kEmblemFirstOrder) * style.degreesPerOrder};
}

bool BlockScene::Init() {
    startPos = style.startPos;
    endPos = style.endPos;
    mode = kEffectByPosition;
    return true;
}

bool BlockScene::PreRender() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool BlockScene::Render() {
    drawBlockWall();
    drawBlockEmblem();
    scenes::drawCornerOverlay(scenes::CornerOverlay::Dark, elapsedMs);
    return true;
}

// The wall sways by at most a degree about x and y with the song time; the
// translucent red panel hangs in front of it.
void BlockScene::drawBlockWall() {
    const float T = static_cast<float>(gSongTimeMs);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glRotatef(-3.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(scenes::fcos(T * 0.0005f), 1.0f, 0.0f, 0.0f);
    glRotatef(scenes::fsin(T * 0.0005f), 0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 6; c++)
            drawBlock(static_cast<float>(-60 + 20 * c), static_cast<float>(60 - 20 * r), -105.0f, kWall[r][c], 20.0f,
                      style.backFaces);
    glEnd();

    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(128, 0, 0, 128);
    glBegin(GL_QUADS);
    glVertex3f(-10.0f, 30.0f, -100.0f);
    glVertex3f(60.0f, 30.0f, -100.0f);
    glVertex3f(60.0f, style.panelBottom, -100.0f);
    glVertex3f(-10.0f, style.panelBottom, -100.0f);
    glEnd();
    glDisable(GL_BLEND);
}

// The emblem turns slowly and steps with the song position; the stepped
// blocks stand out by palette index (z = index - 3).
void BlockScene::drawBlockEmblem() {
    const float* tilt = style.tiltAxis;
    const float* a = style.spinAxis;
    glLoadIdentity();
    glTranslatef(-13.0f, 3.0f, -40.0f);
    glRotatef(-60.0f, tilt[0], tilt[1], tilt[2]);
    glRotatef(static_cast<float>(elapsedMs) * 0.002f, a[0], a[1], a[2]);
    const EmblemSteps steps = emblemSteps(style, position);
    glRotatef(steps.rowSteps, a[0], a[1], a[2]);
    glRotatef(steps.orderSteps, a[0], a[1], a[2]);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++) {
            const uint32_t index = kEmblem[r][c];
            drawBlock(static_cast<float>(-10 + 4 * c), static_cast<float>(-10 + 4 * r),
                      static_cast<float>(index) - 3.0f, index, 4.0f, style.backFaces);
        }
    glEnd();
}
