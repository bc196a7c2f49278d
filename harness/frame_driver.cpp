// frame_driver.cpp -- start-up, loading and frames of the real Application, without a clock.
#include "harness/frame_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "harness/gl_capture.h"
#include "harness/headless.h"
#include "platform/platform.h"
#include "scenes/timeline.h"
#include "sound/song_render.h"
#include "sound/sound_system.h"
#include "textures/texture_manager.h"
#include "video/gl_window.h"

namespace frames {

std::string MissingPicture() {
    for (const TextureEntry* entry = TextureTable; entry->key; entry++) {
        if (entry->kind != kTextureTgaFile) continue;
        FILE* f = std::fopen(entry->path, "rb");
        if (!f) return entry->path;
        std::fclose(f);
    }
    return "";
}

FrameDriver::FrameDriver() : app(nullptr), steered(false), devicePosition(0), width(640), height(480) {}

FrameDriver::~FrameDriver() {
    delete app;
    gApplication = nullptr;
    SetOutputThreadEnabled(true);
    platform::SelectVirtualAudio(false);
}

bool FrameDriver::Start(bool steeredClock, int frameWidth, int frameHeight,
                        const std::function<void()>& afterLoadingPass) {
    steered = steeredClock;
    width = frameWidth;
    height = frameHeight;
    UseOffscreenVideoWithoutDisplay();
    if (!platform::Startup()) return false;
    // The ring is refilled here, on demand, from the device position we set.
    platform::SelectVirtualAudio(true);
    SetOutputThreadEnabled(false);

    app = new Application(WndProc);
    gApplication = app;
    if (!app->window->Create(width, height, 32, false, nullptr)) return false;
    // The window's own size is the 2D pass's coordinate space, which the
    // scenes draw in 640 x 480 units.
    app->window->width = 640;
    app->window->height = 480;
    int8_t stage = 0;
    while (stage == 0) stage = app->InitStage();
    if (stage < 0) return false;
    // Loading passes until the pictures are in and the song has started.
    for (int pass = 0; !app->loaded && pass < 100000; pass++) {
        app->Frame();
        if (afterLoadingPass) afterLoadingPass();
    }
    if (!app->loaded) return false;

    if (steered) app->effects->clock = &clock;
    return true;
}

uint32_t FrameDriver::Time() const { return steered ? clock.ms : gSoundSystem->GetTime(); }

SongPosition FrameDriver::Position() const {
    return steered ? timeline::PositionAtSongMs(clock.ms) : gSoundSystem->GetSongPosition();
}

void FrameDriver::Advance(uint32_t ms, SongPosition until) {
    if (steered) {
        uint32_t target = std::max(ms, clock.ms);
        if (until != 0xFFFFFFFFu) target = std::min(target, std::max(clock.ms, timeline::SongMsAt(until)));
        clock.ms = target;
        return;
    }
    if (!OutputDevice() || OutputBlockFrames() == 0) return;
    const uint64_t blockBytes = static_cast<uint64_t>(OutputBlockFrames()) * 4;
    // One 20 ms block at a time: the play cursor moves on, the output step
    // refills what was played and the audible block's record is the answer.
    // The song loops for ever (about 7000 blocks a round), so a bound keeps
    // a target it never reaches from hanging.
    for (int blocks = 0; blocks < 20000; blocks++) {
        if (Time() >= ms || Position() >= until) return;
        devicePosition += blockBytes;
        RenderBlock(devicePosition / blockBytes);
    }
}

bool FrameDriver::Frame() { return app->effects->Frame(); }

std::vector<uint8_t> FrameDriver::ReadFrame() const { return testgl::ReadFrame(width, height); }

void FrameDriver::ReadFrame(std::vector<uint8_t>* frame) const { testgl::ReadFrame(frame, width, height); }

void FrameDriver::Swap() { app->window->Swap(); }

}  // namespace frames
