// credits_scene.cpp -- credit pictures placed on the song's rows, each fading over 1275 ms.
#include "scenes/credits_scene.h"

#include "scenes/scene_shared.h"
#include "textures/texture.h"
#include "video/gl.h"
#include "video/gl_window.h"

namespace {

enum class Column { Left, Right };

struct CreditStep {
    uint32_t order;
    Column column;
    uint32_t resetFirst, resetLast;  // rows that renew the column's mark
    uint32_t drawFirst, drawLast;    // rows on which the picture may show
    const char* key;
    CreditBlend blend;
};

constexpr uint32_t kToEnd = 0xFFFFFFFFu;

// Roles on the left, people on the right, then the group and the party.
const CreditStep kSchedule[kCreditStepCount] = {
    {1, Column::Left, 0, 1, 0, 32, "codeTGA", CreditBlend::Keep},
    {1, Column::Right, 8, 9, 8, 40, "quellartTGA", CreditBlend::Keep},
    {1, Column::Left, 32, 33, 32, 64, "codeTGA", CreditBlend::Keep},
    {1, Column::Right, 40, 41, 40, 72, "pimTGA", CreditBlend::Keep},
    {1, Column::Left, 64, 65, 64, 96, "gfxTGA", CreditBlend::Keep},
    {1, Column::Right, 72, 73, 72, 104, "orvelTGA", CreditBlend::Keep},
    {1, Column::Left, 96, 97, 96, 110, "gfxTGA", CreditBlend::Keep},
    {1, Column::Right, 104, 105, 104, 116, "rostikTGA", CreditBlend::Keep},
    {1, Column::Left, 110, 111, 110, 124, "musicTGA", CreditBlend::Inverting},
    {1, Column::Right, 116, 117, 116, kToEnd, "mavoTGA", CreditBlend::Keep},
    {1, Column::Left, 124, 125, 124, kToEnd, "vorlaneTGA", CreditBlend::Normal},
    {2, Column::Right, 0, 1, 0, 12, "korvan10TGA", CreditBlend::Keep},
    {2, Column::Left, 6, 7, 6, kToEnd, "vorlaneTGA", CreditBlend::Inverting},
    {2, Column::Right, 12, 13, 12, kToEnd, "invtroTGA", CreditBlend::Keep},
};

}  // namespace

int planCredits(uint32_t order, uint32_t row, uint32_t t, uint32_t* leftMark, uint32_t* rightMark, CreditDraw* out) {
    int count = 0;
    for (const CreditStep& step : kSchedule) {
        if (step.order != order) continue;
        uint32_t* mark = step.column == Column::Left ? leftMark : rightMark;
        if (row >= step.resetFirst && row <= step.resetLast) *mark = t;
        if (row < step.drawFirst || row > step.drawLast) continue;
        // 255 steps of 5 ms; a mark from long ago (or 0) draws nothing.
        uint32_t fade = (t - *mark) / 5;
        if (fade >= 255) continue;
        CreditDraw& d = out[count++];
        d.key = step.key;
        d.alpha = static_cast<uint8_t>(255 - fade);
        d.x = step.column == Column::Left ? 210 : 430;
        d.y = step.column == Column::Left ? 100 : 380;
        d.blend = step.blend;
    }
    return count;
}

bool CreditsScene::Init() {
    startPos = 0x10000;
    endPos = 0x30000;
    mode = kEffectByPosition;
    return true;
}

bool CreditsScene::Render() {
    scenes::drawSpikedCube(scenes::SpikedCubeVariant::Plain, 1.0f, 1.0f, 200);
    drawCredits();
    scenes::drawCornerOverlay(scenes::CornerOverlay::Light, elapsedMs);
    return true;
}

void CreditsScene::drawCredits() {
    gGLWindow->BeginOrtho2D();
    // Asked afresh: the schedule follows what is audible now.
    const uint32_t order = scenes::songOrder();
    const uint32_t row = scenes::songRow();

    // Textured pictures, normally blended.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    CreditDraw draws[kCreditStepCount];
    int count = planCredits(order, row, elapsedMs, &leftMark, &rightMark, draws);
    for (int i = 0; i < count; i++) {
        // A step's blend stays for the steps after it in the same frame.
        if (draws[i].blend == CreditBlend::Inverting)
            glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        else if (draws[i].blend == CreditBlend::Normal)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        picture = scenes::findTexture(draws[i].key);
        drawPicture(draws[i].alpha, draws[i].x, draws[i].y);
    }

    glDisable(GL_TEXTURE_2D);
    gGLWindow->EndOrtho2D();
}

void CreditsScene::drawPicture(uint8_t alpha, uint16_t x, uint16_t y) {
    // A missing picture has no size to draw.
    if (!picture) return;
    const int32_t w = picture->width;
    const int32_t h = picture->height;
    picture->Bind();
    glColor4ub(255, 255, 255, alpha);
    // Twice the picture's size, centred; t = 1 at the top of the screen.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(x - w, y - h);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(x + w, y - h);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(x + w, y + h);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(x - w, y + h);
    glEnd();
}
