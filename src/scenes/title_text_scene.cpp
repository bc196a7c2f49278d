// title_text_scene.cpp -- orders 3 and 4: the title strip over the cube field.
#include "scenes/title_text_scene.h"

#include "scenes/scene_shared.h"
#include "scenes/timeline.h"
#include "textures/texture.h"
#include "platform/gl.h"

namespace {

MeshPulse gPulse = {0.0f, 0};

// The pulse a row sets: out on one beat of the bar, in on the other; none on
// other rows, outside the title's window and in the break before the logos.
float beatPulse(uint32_t order, uint32_t row) {
    const timeline::Position p = timeline::At(order, row);
    if (p < timeline::kTitleText.start || p >= timeline::kBreak) return 0.0f;
    if (row % timeline::kRowsPerBar == timeline::kPulseOutRow) return 0.4f;
    if (row % timeline::kRowsPerBar == timeline::kPulseInRow) return -0.4f;
    return 0.0f;
}

}  // namespace

MeshPulse& titleMeshPulse() { return gPulse; }

void triggerMeshPulse(MeshPulse& pulse, uint32_t order, uint32_t row, uint32_t e) {
    using timeline::kRowsPerOrder;
    const float set = beatPulse(order, row);
    if (set != 0.0f) {
        // Every frame of a beat row re-triggers, so the pulse holds while it lasts.
        pulse.meshPulse = set;
        pulse.meshPulseStartMs = e;
        return;
    }
    // The latest pulse row before this one: the frame on its last block set
    // the pulse at the row's end, and each block's frame after it decayed it.
    const uint32_t first = timeline::OrderOf(timeline::kTitleText.start) * kRowsPerOrder;
    for (uint32_t r = order * kRowsPerOrder + row; r > first;) {
        r--;
        const float latest = beatPulse(r / kRowsPerOrder, r % kRowsPerOrder);
        if (latest == 0.0f) continue;
        pulse.meshPulse = latest;
        pulse.meshPulseStartMs = timeline::SongMsAt(timeline::At((r + 1) / kRowsPerOrder, (r + 1) % kRowsPerOrder));
        for (uint32_t t = pulse.meshPulseStartMs; t < e; t += timeline::kSongMsPerTick) decayMeshPulse(pulse, t);
        return;
    }
}

void decayMeshPulse(MeshPulse& pulse, uint32_t e) {
    // The step grows with the time since the trigger, taken once per frame.
    const float step = static_cast<float>(e - pulse.meshPulseStartMs) * 0.001f;
    if (pulse.meshPulse < 0.0f) {
        pulse.meshPulse += step;
        if (pulse.meshPulse > 0.0f) pulse.meshPulse = 0.0f;
    } else if (pulse.meshPulse > 0.0f) {
        pulse.meshPulse -= step;
        if (pulse.meshPulse < 0.0f) pulse.meshPulse = 0.0f;
    }
}

bool TitleTextScene::Init() {
    // A program that builds its scenes again (the tools do) starts at rest.
    gPulse = {0.0f, 0};
    texture = scenes::findTexture("Korvan10Text");
    // Not decoded yet: blank pixels until loading completes.
    if (texture) texture->Upload(true);
    startPos = timeline::kTitleText.start;
    endPos = timeline::kTitleText.end;
    mode = kEffectByPosition;
    return true;
}

bool TitleTextScene::PreRender() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool TitleTextScene::Render() {
    const uint32_t e = elapsedMs;
    // The strip uses this binding; the cube field and the cube bind nothing.
    scenes::bindTexture(texture);
    scenes::drawCubeField(scenes::CubeFieldVariant::Opaque, e, 255);

    MeshPulse& pulse = titleMeshPulse();
    // The beat is asked afresh, as one record (order and row of one block).
    const SongPosition now = SongPositionNow();
    triggerMeshPulse(pulse, timeline::OrderOf(now), timeline::RowOf(now), e);
    scenes::drawSpikedCube(scenes::SpikedCubeVariant::Pulsing, 1.0f + pulse.meshPulse, 1.0f - pulse.meshPulse, 200);

    // Lettering strip: translucent, slanted, the title repeated ten times and
    // scrolling 0.2 texture heights per second. Without the lettering there
    // would only be a blank slab, so it is left out.
    if (texture) {
        const float o = static_cast<float>(e) * 0.0002f;
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4ub(255, 255, 255, 150);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, o + 10.0f);
        glVertex3f(5.0f, 40.0f, -80.0f);
        glTexCoord2f(1.0f, o + 10.0f);
        glVertex3f(30.0f, 40.0f, -60.0f);
        glTexCoord2f(1.0f, o);
        glVertex3f(0.0f, -40.0f, -30.0f);
        glTexCoord2f(0.0f, o);
        glVertex3f(-25.0f, -40.0f, -50.0f);
        glEnd();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
    }

    scenes::drawCornerOverlay(scenes::CornerOverlay::Dark, e);
    return true;
}
