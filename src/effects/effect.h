// effect.h -- the scheduled drawing unit, its global list and the timeline driver.
//
// SongPosition: (order << 16) | row, compared as an unsigned integer.
// Song time: milliseconds of music mixed up to the block now audible.
#pragma once

#include <cstdint>

typedef uint32_t SongPosition;

enum EffectMode : uint32_t {
    kEffectAlways = 0,    // selected on every frame
    kEffectByTime = 1,    // selected inside [startMs, endMs] of song time
    kEffectByPosition = 2 // selected inside [startPos, endPos] of SongPosition
};

class Effect {
public:
    // Appends the new effect at the tail of the global list.
    Effect();
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Sets the schedule and looks up textures; called once at start-up.
    virtual bool Init() { return true; }
    // A slot of the effect interface that no scene fills; kept so that the
    // interface keeps the shape the scenes were written against.
    virtual bool Reserved() { return true; }
    virtual bool Render() = 0;
    // Before Render on each selected frame; most scenes clear here.
    virtual bool PreRender() { return true; }
    virtual bool PostRender() { return true; }

    Effect* next;
    // Song time minus startMs, refreshed every frame; startMs stays 0 for
    // scenes scheduled by position, so for them it is the song time itself.
    uint32_t elapsedMs;
    SongPosition position;  // read just before this frame's calls
    uint32_t startMs;
    uint32_t endMs;         // inclusive; 0 = no end
    SongPosition startPos;
    SongPosition endPos;    // inclusive; 0 = no end
    uint8_t enabled;
    uint32_t mode;          // EffectMode
};

extern Effect* gEffectHead;
extern Effect* gEffectTail;
// The song time read by the current frame: "now" for every scene.
extern uint32_t gSongTimeMs;

// Where the effect system reads the song position and time; the sound
// system by default, replaceable for tests.
struct SongClock {
    virtual ~SongClock() = default;
    virtual uint32_t GetSongPosition() = 0;
    virtual uint32_t GetTime() = 0;
};

// What the timeline's last frame drew: the song position and time of the
// last scene it drew (the top of the picture; the scenes of one frame read
// the same block unless the sound moved on while they drew), and how many
// frames have drawn a scene since Init. The browser page's test hooks read
// it at each present.
struct FrameRecord {
    uint32_t frames;
    SongPosition position;
    uint32_t songTimeMs;
};

class EffectSystem {
public:
    // An empty timeline; the scenes register themselves as they are made.
    EffectSystem();
    // Deletes every effect in list order.
    ~EffectSystem();
    EffectSystem(const EffectSystem&) = delete;
    EffectSystem& operator=(const EffectSystem&) = delete;

    // Calls every effect's Init and finds the end of the show.
    bool Init();
    // One timeline pass; false once the song has reached the end of the show.
    bool Frame();

    SongPosition endPos;
    // The one song clock of the show: the sound system unless a test or tool
    // sets its own. Scenes that ask for the position during a frame read it
    // through SongPositionNow.
    SongClock* clock;
    FrameRecord drawn;

private:
    SongPosition furthest;  // the latest position a frame has seen
};

// The effect system now alive, published by its constructor; null when none.
extern EffectSystem* gEffectSystem;

// The song position of the sound now audible, read afresh from the effect
// system's clock as one record (order and row together); 0 without one.
SongPosition SongPositionNow();
