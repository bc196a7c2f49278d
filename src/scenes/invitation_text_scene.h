// invitation_text_scene.h -- the invitation and greetings typed character by
// character over the block wall, the fade to black and the closing titles.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "textures/texture.h"

// Where typing stands in a text block.
struct TextReveal {
    uint16_t revealed;      // characters already placed
    uint32_t lastRevealMs;  // song time at which the last one was due
};

// One character is placed every kRevealPaceMs of song time from the block's
// start, whatever the frame rate.
constexpr uint32_t kRevealPaceMs = 76;

// Brings the reveal up to song time t: places every character due by then
// (the first at blockStartMs, each next one kRevealPaceMs after the one
// before), each with the line breaks right after it (they never fly). The
// last placement keeps its due time, not t, so the next character's flight
// follows its own schedule. Returns how many characters were placed.
int advanceReveal(TextReveal& reveal, const char* text, uint32_t t, uint32_t blockStartMs);

// Alpha of the black fade at song time T (from the timeline's fade start,
// full 18 s later).
int fadeOutAlpha(uint32_t T);
// Alpha of the closing title lines at song time T (from just after the
// timeline's title start, clamped to 0..255); -1 when they are not drawn.
int closingTitlesAlpha(uint32_t T);
// Size of the flying character d ms after the last placement: 10 at d = 0,
// 1 at d = 75 (it is placed at 76).
float flyScale(uint32_t d);

class InvitationTextScene : public Effect {
public:
    InvitationTextScene();
    ~InvitationTextScene() override;

    bool Init() override;
    bool Render() override;

    void ResetCursor();

    MemoryTexture fontTexture;
    MemoryTexture* glyphTextures[256];
    uint8_t greetingsStarted;
    SongPosition blockStart[10];
    SongPosition blockEnd[10];  // exclusive
    uint32_t lastRevealMs;
    uint16_t revealed;
    float cursorX, cursorY, cursorZ;
    float flyScaleX, flyScaleY;
    float flyX, flyY, flyZ;
    MemoryTexture* partyNameTexture;
    MemoryTexture* mottoTexture;

private:
    MemoryTexture* renderGlyph(const char* text);
    void drawPlacedGlyph(uint8_t c);
    void drawFlyingGlyph(uint8_t c, uint32_t d);
    void drawFadeOut();
    void drawClosingTitles();
};
