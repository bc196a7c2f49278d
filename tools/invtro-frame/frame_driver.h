// frame_driver.h -- the real program's objects driven frame by frame at chosen song times.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/effect.h"

class Application;

namespace frames {

// The song's timing: speed 3 at 125 BPM is 60 ms of song time per row, and
// every order has 128 rows.
constexpr uint32_t kMsPerRow = 60;
constexpr uint32_t kRowsPerOrder = 128;
uint32_t TimeOfPosition(SongPosition position);
SongPosition PositionOfTime(uint32_t ms);

// Song position and time as the frames see them.
struct SteeredClock : SongClock {
    uint32_t ms = 0;
    uint32_t GetSongPosition() override { return PositionOfTime(ms); }
    uint32_t GetTime() override { return ms; }
};

class FrameDriver {
public:
    FrameDriver();
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Builds the Application with its window (on SDL's offscreen driver when
    // there is no display), runs the three start-up stages and the loading
    // passes, and starts the song. Messages go to stderr, never to a box.
    bool Start();
    // Draws one frame at song time ms with EffectSystem::Frame; false once
    // the show is over there.
    bool FrameAt(uint32_t ms);
    // The frame just drawn, RGBA, top row first.
    std::vector<uint8_t> ReadFrame() const;
    // Presents the frame, as the main loop does after each pass.
    void Swap();

    Application* app;
    SteeredClock clock;
};

}  // namespace frames
