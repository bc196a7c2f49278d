// credits_scene.h -- the spiked cube and the credit pictures over the grid.
#pragma once

#include "effects/effect.h"

class Texture;

class CreditsScene : public Effect {
public:
    bool Init() override;
    bool Render() override;
    bool PreRender() override { return true; }

    void drawCredits();
    void drawPicture(uint8_t alpha, uint16_t x, uint16_t y);

    Texture* picture = nullptr;
    uint32_t leftMark = 0;
    uint32_t rightMark = 0;
};

// How a credit step sets the blend function before it draws.
enum class CreditBlend {
    Keep,       // whatever an earlier step of the frame left
    Inverting,  // (1 - source colour, 1 - source alpha): white shows dark
    Normal,     // (source alpha, 1 - source alpha)
};

// One picture to draw this frame.
struct CreditDraw {
    const char* key;
    uint8_t alpha;
    uint16_t x;
    uint16_t y;
    CreditBlend blend;
};

constexpr int kCreditStepCount = 14;

// Runs the schedule for one frame at song time t on the given order and
// row: renews the marks and fills `out` (room for kCreditStepCount) with the
// pictures to draw, in order. Returns how many.
int planCredits(uint32_t order, uint32_t row, uint32_t t, uint32_t* leftMark, uint32_t* rightMark, CreditDraw* out);
