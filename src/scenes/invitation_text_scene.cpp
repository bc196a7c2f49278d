// invitation_text_scene.cpp -- typed text blocks with flying characters, the
// closing fade and the two title lines.
#include "scenes/invitation_text_scene.h"

#include <cassert>
#include <cstring>

#include "data/pictures.h"
#include "data/texts.h"
#include "scenes/scene_shared.h"
#include "scenes/timeline.h"
#include "text/bitmap_font.h"
#include "platform/gl.h"
#include "video/gl_window.h"

int advanceReveal(TextReveal& reveal, const char* text, uint32_t t, uint32_t blockStartMs) {
    assert(text);
    const uint16_t n = static_cast<uint16_t>(std::strlen(text));
    int placed = 0;
    while (reveal.revealed < n) {
        const uint32_t due = reveal.revealed == 0 ? blockStartMs : reveal.lastRevealMs + kRevealPaceMs;
        if (due > t) break;
        reveal.revealed++;
        reveal.lastRevealMs = due;
        // The terminating zero stops the skip, so revealed never passes n.
        while (text[reveal.revealed] == '\n') reveal.revealed++;
        placed++;
    }
    return placed;
}

int fadeOutAlpha(uint32_t T) {
    if (T < timeline::kFadeOutStartMs) return 0;
    const int a = static_cast<int>(static_cast<float>(T - timeline::kFadeOutStartMs) * 0.000055555556f * 255.0f);
    return a > 255 ? 255 : a;
}

int closingTitlesAlpha(uint32_t T) {
    if (T <= timeline::kClosingTitlesStartMs) return -1;
    // Rises by 255 over 18.1 s, starting 64 below zero. (No random flash.)
    const int a = static_cast<int>(static_cast<float>(T - timeline::kClosingTitlesStartMs) * 0.014088398f - 64.0f);
    return a < 0 ? 0 : (a > 255 ? 255 : a);
}

namespace {

// One character's texture, opaque white, on the quad centred at (x, y) and
// 2 halfWidth x 2 halfHeight in size at depth z; texture row t = 1 on top.
void drawGlyphQuad(const MemoryTexture* glyph, float x, float y, float halfWidth, float halfHeight, float z) {
    glyph->Bind();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    scenes::drawTexturedRect(x - halfWidth, y + halfHeight, x + halfWidth, y - halfHeight, z);
}

}  // namespace

float flyScale(uint32_t d) { return static_cast<float>(75 - static_cast<int32_t>(d)) * 0.12f + 1.0f; }

InvitationTextScene::InvitationTextScene()
    : greetingsStarted(0),
      blockStart{},
      blockEnd{},
      lastRevealMs(0),
      revealed(0),
      cursorX(0.0f),
      cursorY(0.0f),
      cursorZ(0.0f),
      flyScaleX(1.0f),
      flyScaleY(1.0f),
      flyX(0.0f),
      flyY(0.0f),
      flyZ(0.0f),
      partyNameTexture(nullptr),
      mottoTexture(nullptr) {
    for (MemoryTexture*& glyph : glyphTextures) glyph = nullptr;
}

InvitationTextScene::~InvitationTextScene() {
    for (MemoryTexture* glyph : glyphTextures) delete glyph;
    delete partyNameTexture;
    delete mottoTexture;
}

void InvitationTextScene::ResetCursor() {
    cursorX = 0.0f;
    cursorY = 12.0f;
    cursorZ = -50.0f;
}

// A text texture, named and uploaded; null when the font lacks a character.
MemoryTexture* InvitationTextScene::renderGlyph(const char* text) {
    MemoryTexture* texture = gGLWindow->fontStorage->RenderText(text);
    if (texture) {
        texture->GenName();
        texture->Upload(true);
    }
    return texture;
}

bool InvitationTextScene::Init() {
    startPos = timeline::kInvitationText.start;
    endPos = timeline::kInvitationText.end;
    mode = kEffectByPosition;
    blockStart[0] = timeline::kInvitationBlock.start;
    blockEnd[0] = timeline::kInvitationBlock.end;
    blockStart[1] = timeline::kGreetingsBlock.start;
    blockEnd[1] = timeline::kGreetingsBlock.end;

    // The text textures need the window's font and GL context.
    if (!gGLWindow || !gGLWindow->fontStorage) return true;
    fontTexture.LoadAlpha(fontData, true, 0, 0);
    gGLWindow->fontStorage->SetFont(fontTexture.image, 32);

    revealed = 0;
    lastRevealMs = 0;
    flyScaleX = flyScaleY = 1.0f;
    for (const char* c = fontCharset; *c; c++) {
        const uint8_t byte = static_cast<uint8_t>(*c);
        const char one[2] = {*c, 0};
        delete glyphTextures[byte];
        glyphTextures[byte] = renderGlyph(one);
    }
    delete glyphTextures[static_cast<uint8_t>(' ')];
    glyphTextures[static_cast<uint8_t>(' ')] = renderGlyph(" ");
    greetingsStarted = 0;
    ResetCursor();
    delete partyNameTexture;
    delete mottoTexture;
    partyNameTexture = renderGlyph(partyNameLine);
    mottoTexture = renderGlyph(mottoLine);
    return true;
}

bool InvitationTextScene::Render() {
    const SongPosition p = position;
    const uint32_t t = elapsedMs;
    const char* text;
    SongPosition start;
    if (blockStart[0] <= p && p < blockEnd[0]) {
        text = invitationText;
        start = blockStart[0];
    } else if (blockStart[1] <= p && p < blockEnd[1]) {
        text = greetingsText;
        start = blockStart[1];
        if (!greetingsStarted) {
            greetingsStarted = 1;
            ResetCursor();
            revealed = 0;  // lastRevealMs keeps its value
        }
    } else {
        return true;
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);

    const uint16_t n = static_cast<uint16_t>(std::strlen(text));
    // The block's characters fall due from the song time of its first row,
    // not from its first frame, which a slow machine draws later.
    TextReveal reveal = {revealed, lastRevealMs};
    advanceReveal(reveal, text, t, timeline::SongMsAt(start));
    revealed = reveal.revealed;
    lastRevealMs = reveal.lastRevealMs;

    for (uint16_t i = 0; i < revealed; i++) drawPlacedGlyph(static_cast<uint8_t>(text[i]));
    if (revealed < n) drawFlyingGlyph(static_cast<uint8_t>(text[revealed]), t - lastRevealMs);
    ResetCursor();  // the next frame lays the text out again

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    drawFadeOut();
    drawClosingTitles();
    return true;
}

// A unit square on the cursor, then one step right; a line break moves the
// cursor to the start of the next line.
void InvitationTextScene::drawPlacedGlyph(uint8_t c) {
    if (c == '\n') {
        cursorX = 0.0f;
        cursorY -= 1.1f;
        return;
    }
    MemoryTexture* glyph = glyphTextures[c];
    if (!glyph) return;
    drawGlyphQuad(glyph, cursorX, cursorY, 0.5f, 0.5f, cursorZ);
    cursorX += 1.0f;
}

// The next character flies from (0, 0, -10) at ten times its size straight
// to the cursor, which it reaches at d = 75.
void InvitationTextScene::drawFlyingGlyph(uint8_t c, uint32_t d) {
    if (c == '\n') return;
    MemoryTexture* glyph = glyphTextures[c];
    if (!glyph) return;
    flyScaleX = flyScaleY = flyScale(d);
    const float k = 0.013333334f;
    const float fd = static_cast<float>(d);
    flyX = cursorX * k * fd;
    flyY = cursorY * k * fd;
    flyZ = (cursorZ + 10.0f) * k * fd - 10.0f;
    drawGlyphQuad(glyph, flyX, flyY, flyScaleX / 2.0f, flyScaleY / 2.0f, flyZ);
}

// Black over the whole screen, rising with the song time from the fade start.
void InvitationTextScene::drawFadeOut() {
    const uint32_t T = gSongTimeMs;
    if (T < timeline::kFadeOutStartMs) return;
    scenes::drawBlackVeil(static_cast<uint8_t>(fadeOutAlpha(T)));
}

// The party's name and its motto, stretched into two boxes, fading in on the
// black after the timeline's title start.
void InvitationTextScene::drawClosingTitles() {
    const int a = closingTitlesAlpha(gSongTimeMs);
    if (a < 0) return;
    gGLWindow->BeginOrtho2D();
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(255, 255, 255, static_cast<GLubyte>(a));
    struct Box {
        MemoryTexture* texture;
        float left, top, right, bottom;
    };
    const Box boxes[] = {{partyNameTexture, 240, 160, 400, 200}, {mottoTexture, 160, 280, 480, 320}};
    for (const Box& box : boxes) {
        // A title the font could not render is left out rather than drawn
        // with whatever texture is bound.
        if (!box.texture) continue;
        box.texture->Bind();
        scenes::drawTexturedRect(box.left, box.top, box.right, box.bottom, 0.0f);
    }
    gGLWindow->EndOrtho2D();
    glDisable(GL_BLEND);
}
