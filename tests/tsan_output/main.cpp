// main.cpp -- streams a song on the real output thread, with the virtual
// device moved along the wall clock, while this thread reads the queries.
// ThreadSanitizer fails the run on any race between the two.
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "sound/sound_local.h"
#include "support/synth_song.h"

namespace {

// Stands in for the player until it exists: on the output thread it moves
// the song on and retriggers voices, touching what the player would.
std::vector<int16_t> gData(256 + 8);
XmSample gSample{};

void Tick(XmSong* song) {
    const int tick = song->tick++;
    song->row = tick % 64;
    song->order = tick / 64;
    for (int c = 0; c < 8; c++) {
        MixVoice& v = gVoices[c + ((tick / 3) % 2) * 32];
        if ((tick + c) % 3) continue;
        v.sample = &gSample;
        v.position = 0;
        v.direction = 1;
        v.leftTarget = 40 + c * 10;
        v.rightTarget = 120 - c * 10;
        SetVoiceStep(&v, 8000 + 1500 * c + 37 * (tick % 50));
    }
}

int fail(const char* what) {
    std::fprintf(stderr, "tsan_output: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    for (int i = 0; i < 256; i++) gData[i] = static_cast<int16_t>((i - 128) * 200);
    gData[256] = gData[0];
    gSample.data = gData.data();
    gSample.length = 256;
    gSample.loopLength = 256;
    gSample.loopType = 2;

    platform::SelectVirtualAudio(true);
    UseMemoryFileCallbacks();
    if (!OpenOutput(44000)) return fail("cannot open the virtual output");
    XmSong song{};
    song.defaultSpeed = 3;
    song.defaultBpm = 125;
    song.initialGlobalVolume = 64;
    song.tickHandler = Tick;
    if (!StartSong(&song)) return fail("cannot start the song");

    // Three seconds of play position following the clock.
    const uint64_t start = platform::NowMs();
    uint32_t lastTime = 0;
    uint32_t reads = 0;
    while (true) {
        const uint64_t elapsed = platform::NowMs() - start;
        if (elapsed >= 3000) break;
        platform::SetVirtualAudioPosition(OutputDevice(), elapsed * 44 * 4);
        const uint32_t time = GetSongTime(&song);
        const uint32_t row = GetSongRow(&song);
        const uint32_t order = GetSongOrder(&song);
        if (time < lastTime) return fail("song time went backwards");
        if (row > 63 || order > 255) return fail("record out of range");
        lastTime = time;
        reads++;
        platform::SleepMs(1);
    }
    // Let the thread catch up with the final position, then stop it.
    platform::SleepMs(50);
    const uint32_t finalTime = GetSongTime(&song);
    StopSong(&song);
    CloseOutput();
    std::printf("tsan_output: %u reads, audible song time %u ms after 3000 ms of play position\n", reads, finalTime);
    // 150 blocks of 19 ms were played; the record is that of the last one.
    if (finalTime < 2500 || finalTime > 3000) return fail("the thread did not follow the play position");
    return 0;
}
