// logo_scene.cpp -- orders 5 and 6: flying, tumbling, fading logos.
#include "scenes/logo_scene.h"

#include <algorithm>
#include <iterator>

#include "scenes/scene_random.h"
#include "scenes/scene_shared.h"
#include "scenes/timeline.h"
#include "textures/texture.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

const char* const kLogoKeys[6] = {"logo5Tga", "logo6Tga", "logo7Tga", "logo8Tga", "logo9Tga", "logo10Tga"};

// 1/32767 in single precision: maps a draw onto [0, 1].
constexpr float kUnit = 3.0518509e-5f;

}  // namespace

bool spawnLogo(LogoSlot& slot, int32_t threshold) {
    if (scenes::rand() >= threshold) return false;
    slot.active = 1;
    slot.x = (1.0f - 2.0f * static_cast<float>(scenes::rand()) * kUnit) * 10.0f;
    slot.y = (1.0f - 2.0f * static_cast<float>(scenes::rand()) * kUnit) * 10.0f;
    slot.z = static_cast<float>(scenes::rand()) * kUnit * -100.0f;
    slot.logoTexture = scenes::findTexture(kLogoKeys[scenes::rand() % 6]);
    return true;
}

uint8_t logoAlpha(float z) {
    if (z < -50.0f) return 255;
    // The product is taken in double precision: z = -50 gives 5.1 * z just
    // above -255, which truncates to -254 (alpha 253), not -255.
    const int32_t scaled = static_cast<int32_t>(static_cast<double>(5.1f) * static_cast<double>(z));
    return static_cast<uint8_t>(255 - scaled);
}

uint8_t veilAlpha(uint32_t d) {
    const uint32_t n = (d - 5000) / 20;
    // Lighter and lighter, so the trails grow, down to a floor of 10.
    return n < 245 ? static_cast<uint8_t>(255 - n) : 10;
}

bool LogoScene::Init() {
    // Not decoded yet: blank pixels until loading completes.
    for (const char* key : kLogoKeys) {
        Texture* logo = scenes::findTexture(key);
        if (logo) logo->Upload(true);
    }
    tallLogos[0] = scenes::findTexture("logo7Tga");
    tallLogos[1] = scenes::findTexture("logo9Tga");
    startPos = timeline::kLogos.start;
    endPos = timeline::kLogos.end;
    mode = kEffectByPosition;
    lastUpdateMs = elapsedMs;
    lastStepMs = timeline::SongMsAt(timeline::kLogos.start);
    scenes::srand(kLogoSeed);
    for (LogoSlot& slot : logos) {
        slot.active = 0;
        spawnLogo(slot, kLogoInitThreshold);
    }
    return true;
}

void LogoScene::takeSceneStart() {
    if (position == timeline::kLogos.start) {
        sceneStartMs = elapsedMs;
        sceneStarted = true;
    } else if (!sceneStarted) {
        // A slow machine skipped the row: the phase must not depend on that.
        sceneStartMs = timeline::SongMsAt(timeline::kLogos.start + 1);
        sceneStarted = true;
    }
}

bool LogoScene::PreRender() {
    // A frame on the start row takes its start in Render, after this test
    // (so the first one does not clear over the title scene's last picture).
    if (position != timeline::kLogos.start) takeSceneStart();
    // Only the first five seconds clear; afterwards the veil darkens the
    // previous picture so the logos leave trails.
    if (elapsedMs - sceneStartMs < 5000) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    return true;
}

bool LogoScene::Render() {
    const uint32_t e = elapsedMs;
    takeSceneStart();
    const uint32_t d = e - sceneStartMs;

    if (d < 5000) {
        // The title scene's cubes fade out behind the first logos.
        scenes::drawCubeField(scenes::CubeFieldVariant::Fading, e, scenes::fadingCubeAlpha(d));
        scenes::drawSpikedCube(scenes::SpikedCubeVariant::Fading, 1.0f, 1.0f, scenes::fadingSpikedCubeAlpha(d));
    } else {
        // Veil over the previous frame: untextured black, blended.
        scenes::drawBlackVeil(veilAlpha(d));
    }

    updateLogos(e);
    scenes::drawCornerOverlay(scenes::CornerOverlay::Dark, e);
    return true;
}

void LogoScene::updateLogos(uint32_t e) {
    const uint32_t steps = e > lastStepMs ? (e - lastStepMs) / timeline::kSongMsPerTick : 0;
    if (steps == 0) {
        // A second frame within one block shows what the first one showed.
        for (const LogoSlot& slot : shown)
            if (slot.active && slot.z < -1.0f) drawLogo(slot);
        return;
    }
    for (uint32_t i = 1; i <= steps; i++) stepLogos(lastStepMs + i * timeline::kSongMsPerTick, i == steps);
    lastStepMs += steps * timeline::kSongMsPerTick;
}

void LogoScene::stepLogos(uint32_t t, bool draw) {
    if (draw) std::copy(std::begin(logos), std::end(logos), std::begin(shown));
    // 20 units per second, by the song time since the last update.
    const float advance = static_cast<float>(t - lastUpdateMs) * 0.02f;
    for (LogoSlot& slot : logos) {
        if (slot.active && slot.z < -1.0f) {
            if (draw) drawLogo(slot);
            slot.z += advance;
        } else if (slot.active) {
            slot.active = 0;
        } else {
            // A logo spawned now is first drawn on the next step.
            spawnLogo(slot, kLogoFrameThreshold);
        }
    }
    lastUpdateMs = t;
}

void LogoScene::drawLogo(const LogoSlot& slot) {
    texture = slot.logoTexture;
    scenes::bindTexture(texture);
    // Two of the six logos are half again as high.
    const float s = texture && (texture == tallLogos[0] || texture == tallLogos[1]) ? 1.5f : 1.0f;

    // Textured, blended, over everything already drawn.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(255, 255, 255, logoAlpha(slot.z));

    // Tumbling about x as it flies: 200 degrees per second.
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(slot.x, slot.y, slot.z);
    glRotatef(10.0f * slot.z, 1.0f, 0.0f, 0.0f);
    // Without its picture a logo would be a blank card: only the quad is
    // left out, the flight goes on.
    if (texture) scenes::drawTexturedRect(-2.0f, 2.0f * s, 2.0f, -2.0f * s, 0.0f);
    glPopMatrix();
    glDisable(GL_BLEND);
}
