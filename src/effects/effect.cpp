// effect.cpp -- the effect list and the per-frame selection by song position.
#include "effects/effect.h"

#include <cassert>

#include "sound/sound_system.h"

Effect* gEffectHead = nullptr;
Effect* gEffectTail = nullptr;
uint32_t gSongTimeMs = 0;
EffectSystem* gEffectSystem = nullptr;

Effect::Effect() {
    next = nullptr;
    if (!gEffectHead) {
        gEffectHead = this;
    } else {
        gEffectTail->next = this;
    }
    gEffectTail = this;
    elapsedMs = 0;
    position = 0;
    startMs = 0;
    endMs = 0;
    startPos = 0;
    endPos = 0;
    enabled = 1;
    mode = kEffectAlways;
}

// Effects never leave the list; the effect system deletes them all at once.
Effect::~Effect() = default;

namespace {

struct SoundSystemClock : SongClock {
    uint32_t GetSongPosition() override { return gSoundSystem ? gSoundSystem->GetSongPosition() : 0; }
    uint32_t GetTime() override { return gSoundSystem ? gSoundSystem->GetTime() : 0; }
};

SoundSystemClock gSoundSystemClock;

bool selected(const Effect& e, uint32_t t, SongPosition pos) {
    switch (e.mode) {
    case kEffectByTime:
        return e.endMs > 0 ? (e.startMs <= t && t <= e.endMs) : e.startMs <= t;
    case kEffectByPosition:
        return e.endPos > 0 ? (e.startPos <= pos && pos <= e.endPos) : e.startPos <= pos;
    default:
        return true;
    }
}

}  // namespace

EffectSystem::EffectSystem() : endPos(0), clock(&gSoundSystemClock), drawn{0, 0, 0}, furthest(0) {
    gEffectSystem = this;
}

EffectSystem::~EffectSystem() {
    Effect* e = gEffectHead;
    while (e) {
        Effect* following = e->next;
        delete e;
        e = following;
    }
    // Start a later system (tests build several) from an empty list.
    gEffectHead = nullptr;
    gEffectTail = nullptr;
    if (gEffectSystem == this) gEffectSystem = nullptr;
}

SongPosition SongPositionNow() {
    return gEffectSystem && gEffectSystem->clock ? gEffectSystem->clock->GetSongPosition() : 0;
}

bool EffectSystem::Init() {
    endPos = 0;
    furthest = 0;
    drawn = FrameRecord{0, 0, 0};
    for (Effect* e = gEffectHead; e; e = e->next) {
        e->Init();
        if (e->mode == kEffectByPosition && e->endPos > endPos) endPos = e->endPos;
    }
    return true;
}

bool EffectSystem::Frame() {
    assert(clock);  // a test or tool that sets its own clock must keep one
    SongPosition pos = clock->GetSongPosition();
    // The song starts over a little after the show's end. An order before
    // one already drawn means the frames were held up across the end (a
    // machine or a page that stalled) for longer than that: the show is over
    // too, rather than playing again.
    if (pos >= endPos || (pos >> 16) < (furthest >> 16)) return false;
    if (pos > furthest) furthest = pos;
    bool drewAny = false;
    for (Effect* e = gEffectHead; e; e = e->next) {
        if (!e->enabled) continue;
        // Read again for every effect, and the position again after the
        // selection: each scene draws with the block audible as it draws.
        uint32_t t = clock->GetTime();
        gSongTimeMs = t;
        e->elapsedMs = t - e->startMs;
        if (!selected(*e, t, pos)) continue;
        e->position = clock->GetSongPosition();
        e->PreRender();
        e->Render();
        e->PostRender();
        drawn.position = e->position;
        drawn.songTimeMs = t;
        drewAny = true;
    }
    if (drewAny) drawn.frames++;
    return true;
}
