// credits_scene.cpp -- credit pictures placed on the song's rows, each fading over 1275 ms.
#include "scenes/credits_scene.h"

#include "scenes/scene_shared.h"
#include "scenes/timeline.h"
#include "textures/texture.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

enum class Column { Left, Right };

struct CreditStep {
    Column column;
    const char* key;
    CreditBlend blend;
};

constexpr uint32_t kToEnd = 0xFFFFFFFFu;

// Roles on the left, people on the right, then the group and the party; one
// step per cue of the timeline, in its order.
const CreditStep kSchedule[kCreditStepCount] = {
    {Column::Left, "codeTGA", CreditBlend::Keep},       {Column::Right, "quellartTGA", CreditBlend::Keep},
    {Column::Left, "codeTGA", CreditBlend::Keep},       {Column::Right, "pimTGA", CreditBlend::Keep},
    {Column::Left, "gfxTGA", CreditBlend::Keep},        {Column::Right, "orvelTGA", CreditBlend::Keep},
    {Column::Left, "gfxTGA", CreditBlend::Keep},        {Column::Right, "rostikTGA", CreditBlend::Keep},
    {Column::Left, "musicTGA", CreditBlend::Inverting}, {Column::Right, "mavoTGA", CreditBlend::Keep},
    {Column::Left, "vorlaneTGA", CreditBlend::Normal},  {Column::Right, "korvan10TGA", CreditBlend::Keep},
    {Column::Left, "vorlaneTGA", CreditBlend::Inverting}, {Column::Right, "invtroTGA", CreditBlend::Keep},
};
static_assert(kCreditStepCount == timeline::kCreditCueCount, "one credit step per cue");

// A picture may show from its cue's row until the next cue of its column in
// the same order, or to the end of the order when there is none.
uint32_t lastDrawRow(int step) {
    const uint32_t order = timeline::OrderOf(timeline::kCreditCues[step]);
    for (int later = step + 1; later < kCreditStepCount; later++) {
        const timeline::Position cue = timeline::kCreditCues[later];
        if (timeline::OrderOf(cue) == order && kSchedule[later].column == kSchedule[step].column)
            return timeline::RowOf(cue);
    }
    return kToEnd;
}

}  // namespace

int planCredits(uint32_t order, uint32_t row, uint32_t t, uint32_t* leftMark, uint32_t* rightMark, CreditDraw* out) {
    int count = 0;
    for (int i = 0; i < kCreditStepCount; i++) {
        const CreditStep& step = kSchedule[i];
        const timeline::Position cue = timeline::kCreditCues[i];
        if (timeline::OrderOf(cue) != order) continue;
        uint32_t* mark = step.column == Column::Left ? leftMark : rightMark;
        // The cue's row and the one after renew the mark, so a frame that
        // skips the cue row still starts the fade.
        const uint32_t first = timeline::RowOf(cue);
        if (row >= first && row <= first + 1) *mark = t;
        if (row < first || row > lastDrawRow(i)) continue;
        // Past them with a mark from before their end, no frame fell on them
        // (a slow machine): the fade starts where the last frame on them
        // would have started it, at the end of the second row.
        const uint32_t renewedUntil = timeline::SongMsAt(timeline::At(order, first + 2));
        if (row > first + 1 && *mark < renewedUntil) *mark = renewedUntil;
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
    startPos = timeline::kCredits.start;
    endPos = timeline::kCredits.end;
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
    // Asked afresh: the schedule follows what is audible now. One reading,
    // so that order and row belong to the same block.
    const SongPosition now = SongPositionNow();
    const uint32_t order = timeline::OrderOf(now);
    const uint32_t row = timeline::RowOf(now);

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
    scenes::drawTexturedRect(static_cast<float>(x - w), static_cast<float>(y - h), static_cast<float>(x + w),
                             static_cast<float>(y + h), 0.0f);
}
