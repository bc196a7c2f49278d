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

// The beat pulse carried from frame to frame: positive while the red mesh is
// enlarged, negative while the white one is.
struct MeshPulse {
    float meshPulse;
    uint32_t meshPulseStartMs;  // elapsedMs at which the pulse was last set
};

// Sets the pulse on the timeline's pulse rows at scene time e, except in
// the break.
void triggerMeshPulse(MeshPulse& pulse, uint32_t order, uint32_t row, uint32_t e);
// One frame of decay toward 0 at scene time e; never crosses 0.
void decayMeshPulse(MeshPulse& pulse, uint32_t e);
// The scene's own pulse, kept for the whole program.
MeshPulse& titleMeshPulse();
