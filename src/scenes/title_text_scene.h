// title_text_scene.h -- cube field, beat-pulsing spiked cube and the scrolling title strip.
#pragma once

#include "effects/effect.h"

class Texture;

class TitleTextScene : public Effect {
public:
    bool Init() override;
    bool Render() override;
    bool PreRender() override;

    Texture* texture = nullptr;
};

// The beat pulse: positive while the red mesh is enlarged, negative while the
// white one is.
struct MeshPulse {
    float meshPulse;
    uint32_t meshPulseStartMs;  // song time at which the pulse was last set
};

// Sets the pulse for a frame at scene time e on the given row. A pulse row
// sets it afresh (except in the break), on every frame of the row. After the
// row it is what frames on every 20 ms block since the row's end would have
// left, each decaying it once: the same at any frame rate.
void triggerMeshPulse(MeshPulse& pulse, uint32_t order, uint32_t row, uint32_t e);
// One step of decay toward 0 at scene time e, by the time since the pulse was
// set; never crosses 0.
void decayMeshPulse(MeshPulse& pulse, uint32_t e);
// The scene's own pulse, kept for the whole program.
MeshPulse& titleMeshPulse();
