// opening_scene.cpp -- the opening picture over order 0.
#include "scenes/opening_scene.h"

#include "scenes/scene_shared.h"
#include "scenes/timeline.h"
#include "textures/texture.h"
#include "platform/gl.h"
#include "video/gl_window.h"

float openingAlpha(uint32_t t, SongPosition p) {
    if (p < timeline::kOpeningFadeOut) return static_cast<float>(t) * 0.00033333333f;
    if (t < timeline::kOpeningBlueMs) return static_cast<float>(timeline::kOpeningBlueMs - t) * 0.00035714285f;
    return 0.0f;
}

bool OpeningScene::Init() {
    texture = scenes::findTexture("Korvan10InitGFX");
    // Not decoded yet: this gives it blank pixels until loading completes.
    if (texture) texture->Upload(true);
    startPos = timeline::kOpening.start;
    endPos = timeline::kOpening.end;
    mode = kEffectByPosition;
    return true;
}

bool OpeningScene::PreRender() {
    // The dark blue the picture fades out into.
    glClearColor(0.007843138f, 0.19607843f, 0.57254905f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool OpeningScene::Render() {
    const uint32_t t = elapsedMs;
    const SongPosition p = position;
    gGLWindow->BeginOrtho2D();
    scenes::bindTexture(texture);

    // Fade-in discards the destination so the picture rises out of black;
    // fade-out mixes it over the blue clear colour.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    if (p < 80)
        glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, openingAlpha(t, p));

    // Without a picture there is nothing to fade: the clear colour shows.
    if (texture) scenes::drawTexturedRect(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    gGLWindow->EndOrtho2D();
    return true;
}
