// main.cpp -- streams a song on the real output thread, with the virtual
// device moved along the wall clock, while this thread reads the queries.
// ThreadSanitizer fails the run on any race between the two.
#include <cstdio>
#include <vector>

#include "harness/synth_song.h"
#include "platform/platform.h"
#include "sound/output.h"
#include "sound/song.h"
#include "sound/song_file.h"

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "tsan_output: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    // 8 channels, 4 orders of 32 rows at speed 3: 7.68 s, so the song also
    // loops back to its start while we listen.
    const std::vector<uint8_t> blob = synthsong::Compose(8, 4, 32, 3, 125).Blob();
    platform::SelectVirtualAudio(true);
    UseMemoryFileCallbacks();
    if (!OpenOutput(44000)) return fail("cannot open the virtual output");
    XmSong* song = LoadSong(blob.data());
    if (!song) return fail("cannot load the song");
    if (!StartSong(song)) return fail("cannot start the song");

    // Six seconds of play position following the clock.
    const uint64_t start = platform::NowMs();
    uint32_t lastTime = 0;
    uint32_t lastPosition = 0;
    uint32_t reads = 0;
    while (true) {
        const uint64_t elapsed = platform::NowMs() - start;
        if (elapsed >= 6000) break;
        platform::SetVirtualAudioPosition(OutputDevice(), elapsed * 44 * 4);
        const uint32_t time = GetSongTime(song);
        const uint32_t row = GetSongRow(song);
        const uint32_t order = GetSongOrder(song);
        // Within the first 7.68 s the song does not loop: the position, read
        // from one record, only moves forward.
        const uint32_t position = GetSongPositionOf(song);
        if (time < lastTime) return fail("song time went backwards");
        if (position < lastPosition) return fail("song position went backwards");
        lastPosition = position;
        if (row > 31 || order > 3) return fail("record out of range");
        lastTime = time;
        reads++;
        platform::SleepMs(1);
    }
    // The final position, 6 s: block 300, whose record ends 301 blocks of
    // 19 ms into the song. Give the thread time to get there, then stop it.
    platform::SetVirtualAudioPosition(OutputDevice(), 6000ull * 44 * 4);
    uint32_t finalTime = 0;
    for (int wait = 0; wait < 1000 && finalTime != 301 * 19; wait++) {
        platform::SleepMs(10);
        finalTime = GetSongTime(song);
    }
    FreeSong(song);
    CloseOutput();
    std::printf("tsan_output: %u reads, audible song time %u ms at 6000 ms of play position\n", reads, finalTime);
    if (finalTime != 301 * 19) return fail("the thread did not follow the play position");
    return 0;
}
