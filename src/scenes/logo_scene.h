// logo_scene.h -- logos flying out of the depth, then leaving trails under a veil.
#pragma once

#include "effects/effect.h"

class Texture;

struct LogoSlot {
    uint8_t active;
    float x, y, z;  // the logo flies along +z
    Texture* logoTexture;
};

constexpr int kLogoSlotCount = 40;
constexpr int32_t kLogoInitThreshold = 1638;   // about 5 % of the slots at Init
constexpr int32_t kLogoFrameThreshold = 3276;  // about 10 % per free slot per frame
constexpr uint32_t kLogoSeed = 16691178;

class LogoScene : public Effect {
public:
    bool Init() override;
    bool Render() override;
    bool PreRender() override;

    // Moves and spawns the logos once per 20 ms block of song time up to e
    // (19 ms of song time each), however many frames the machine draws, and
    // draws them as the last step found them.
    void updateLogos(uint32_t e);
    void stepLogos(uint32_t t, bool draw);
    void drawLogo(const LogoSlot& slot);

    // The scene's start in song time: from the last frame drawn at order 5,
    // row 0, or, when no frame fell on that row, from the song time of that
    // row's end, which such a frame would have read last.
    void takeSceneStart();

    Texture* texture = nullptr;
    // The logos half again as high, looked up once by Init.
    Texture* tallLogos[2] = {nullptr, nullptr};
    uint32_t sceneStartMs = 0;
    bool sceneStarted = false;
    uint32_t lastUpdateMs = 0;
    uint32_t lastStepMs = 0;  // song time of the last step; the first is a block after the window's start
    LogoSlot logos[kLogoSlotCount] = {};
    LogoSlot shown[kLogoSlotCount] = {};  // as the last step drew them
};

// Activates the slot when a draw from scenes::rand() falls below threshold,
// then draws x, y, z and the texture in that order. Returns whether it did.
bool spawnLogo(LogoSlot& slot, int32_t threshold);
// A logo's alpha at depth z (it fades out as it comes near).
uint8_t logoAlpha(float z);
// The black veil's alpha d ms after the scene start (d >= 5000).
uint8_t veilAlpha(uint32_t d);
