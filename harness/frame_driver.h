// frame_driver.h -- the real program's objects driven frame by frame to chosen song
// positions: the virtual audio device's play position is moved and the output step
// run, so the song's own order, row and time reach the scenes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "effects/effect.h"
#include "harness/song_clocks.h"

#include <string>

class Application;

namespace frames {

// The first of the program's picture files that cannot be read from the
// current folder, or "" when all can. Without them the program still runs
// (with blank textures), which a capture must not mistake for the show.
std::string MissingPicture();

class FrameDriver {
public:
    FrameDriver();
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Builds the Application with its window (on SDL's offscreen driver when
    // there is no display) and the virtual audio device, runs the start-up
    // stages and the loading passes, and starts the song without its output
    // thread. steered: the scenes read a SteeredClock instead of the sound.
    // A window of another size than 640 x 480 draws the same picture at that
    // size: the 3D scenes through the viewport, the 2D ones over the same
    // 640 x 480 space stretched to it.
    // afterLoadingPass, when given, runs after each loading pass, with the
    // pass's picture in the buffer ReadFrame reads.
    bool Start(bool steered = false, int width = 640, int height = 480,
               const std::function<void()>& afterLoadingPass = {});

    // Moves the song on (never back) until its time reaches ms or its
    // position reaches `until`, whichever comes first.
    void Advance(uint32_t ms, SongPosition until = 0xFFFFFFFFu);
    uint32_t Time() const;
    SongPosition Position() const;

    // One pass of the timeline (EffectSystem::Frame); false once the show is
    // over at the current position.
    bool Frame();
    // The frame just drawn, RGBA, top row first.
    std::vector<uint8_t> ReadFrame() const;
    void ReadFrame(std::vector<uint8_t>* frame) const;
    // Presents the frame, as the main loop does after each pass.
    void Swap();

    Application* app;
    bool steered;
    SteeredClock clock;
    uint64_t devicePosition;  // bytes
    int width, height;
};

}  // namespace frames
