// opening_scene.h -- the opening picture, fading in from black and out into blue.
#pragma once

#include "effects/effect.h"

class Texture;

class OpeningScene : public Effect {
public:
    bool Init() override;
    bool Render() override;
    bool PreRender() override;

    Texture* texture = nullptr;
};

// The picture's alpha at song time t and position p (before GL's clamping to
// [0, 1]): rising over 3 s until row 80, then falling to 0 at 7300 ms.
float openingAlpha(uint32_t t, SongPosition p);
