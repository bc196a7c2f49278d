// player_bench.cpp -- prints how long loading a song of the program's shape
// takes (12 channels, 18 orders of 128-row patterns, 11 instruments) and how
// long one player tick takes with every channel busy with notes and effects.
// The tick runs on the output thread once per 20 ms block.
#include <chrono>
#include <cstdio>

#include "harness/xm_builder.h"
#include "sound/song_step.h"

namespace {

// Builds a 21-pattern song where every channel gets a note or effect on every row, so each tick
// has work on all 12 channels.
XmBuilder BusySong() {
    XmBuilder xm(12);
    xm.speed = 3;
    for (int o = 0; o < 18; o++) xm.orders.push_back(static_cast<uint8_t>(o % 21));
    // Pushing 0 to 17 and then dropping the first entry leaves the order list as patterns 1
    // through 17.
    xm.orders.erase(xm.orders.begin());
    const uint8_t effects[][2] = {{0x0, 0x37}, {0x4, 0x48}, {0x3, 0x08}, {0xA, 0x02}, {0x1B, 0x31},
                                  {0x1, 0x01}, {0x6, 0x21}, {0xE, 0xD1}, {0x7, 0x44}, {0x9, 0x02}};
    for (int p = 0; p < 21; p++) {
        xm.AddPattern(128);
        for (uint32_t r = 0; r < 128; r++) {
            for (int c = 0; c < 12; c++) {
                // Adding 3 per channel lets neighbouring channels use different effects on the
                // same row; for example, r=2, c=1, p=0 gives index 5, which is {0x1, 0x01}.
                const uint8_t* e = effects[(r + static_cast<uint32_t>(c) * 3 + static_cast<uint32_t>(p)) % 10];
                // A note falls where r+c is a multiple of 4, in the range 37 to 72; for example,
                // r=3, c=1 gives 37+4=41.
                uint8_t note = (r + static_cast<uint32_t>(c)) % 4 == 0 ? static_cast<uint8_t>(37 + (r + c) % 36) : 0;
                // c%11+1 maps the channels onto instruments 1 to 11, the eleven added below.
                xm.Cell(p, r, c) = MakeCell(note, static_cast<uint8_t>(c % 11 + 1), 0x30, e[0], e[1]);
            }
        }
    }
    for (int i = 0; i < 11; i++) {
        BuilderSample s;
        s.sixteenBit = i % 2 == 0;
        for (int k = 0; k < 4000; k++) s.frames.push_back((k * 37 % 200) - 100);
        s.loopBits = 1;
        s.loopStart = 1000;
        s.loopLength = 3000;
        xm.AddInstrument(s);
    }
    return xm;
}

}  // namespace

int main() {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> blob = BusySong().Blob();
    const int loads = 20;
    auto start = Clock::now();
    // Destroying each load keeps memory flat, so each of the 20 timings is a fresh load.
    for (int i = 0; i < loads; i++) DestroySong(LoadBlob(blob));
    double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / loads;

    SongPtr song(LoadBlob(blob));
    if (!song) {
        std::fprintf(stderr, "player_bench: the song does not load\n");
        return 1;
    }
    StartStepping(song.get(), 44000);
    const int ticks = 200000;
    start = Clock::now();
    for (int i = 0; i < ticks; i++) StepTick(song.get());
    double tickUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / ticks;
    std::printf("song: %zu bytes, load %.2f ms\n", blob.size() - 4, loadMs);
    // A 20 ms block is 20000 us, so the percentage is tickUs/200; for example, 50 us is 0.25 %.
    std::printf("player tick, 12 busy channels: %.3f us (%.4f %% of a 20 ms block)\n", tickUs, tickUs / 200.0);
    return 0;
}
