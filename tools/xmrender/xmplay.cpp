// xmplay -- plays an XM song through the audio device with the program's
// own loader, player, mixer, output ring and output thread; `xmrender
// --play` runs it. Kept apart from xmrender so that rendering links no
// audio system.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "song_source.h"
#include "sound/song_render.h"

namespace {

using songsource::kRate;

const char kUsage[] =
    "usage: xmplay [--seconds N] SONG.xm\n"
    "  SONG.xm may be --embedded: the program's own song.\n"
    "  Plays the song once through, until it first returns to an order it\n"
    "  has already played, or for N seconds; 44 000 Hz, 16-bit stereo.\n";

// Ctrl-C or a termination request ends the run cleanly.
volatile std::sig_atomic_t gInterrupted = 0;

// Only sets the flag; play polls it every 5 ms and stops.
extern "C" void onSignal(int) { gInterrupted = 1; }

int play(XmSong* song, double seconds) {
    // The output thread feeds the device here, unlike xmrender, which pulls blocks itself.
    SetOutputThreadEnabled(true);
    if (!StartSong(song)) {
        std::fprintf(stderr, "xmplay: cannot start the song\n");
        return 1;
    }
    const double limit = seconds > 0 ? seconds : songsource::kDefaultLimitSeconds;
    const bool terminal = isatty(1) != 0;
    // All ones, so the first position read always differs and gets printed.
    uint32_t shown = 0xFFFFFFFF;
    bool interrupted = false;
    while (true) {
        if (gInterrupted) {
            interrupted = true;
            break;
        }
        // The device position is taken as bytes at 4 per frame, so 176 000 means 1 s actually
        // played.
        const double played = static_cast<double>(platform::AudioPosition(OutputDevice())) / (4.0 * kRate);
        const uint32_t timeMs = GetSongTime(song);
        // The time limit uses audio already played; the loop check uses song time and applies only
        // without --seconds.
        if (played >= limit || (seconds <= 0 && songsource::PastLoop(timeMs))) break;
        // Order in the high 16 bits, row in the low 16.
        const uint32_t position = GetSongPositionOf(song);
        if (position != shown) {
            shown = position;
            // On a terminal one line is rewritten in place; otherwise one line is printed per
            // change.
            std::printf(terminal ? "\rorder %3u  row %3u  %7.2f s" : "order %u row %u time %.2f s\n", position >> 16,
                        position & 0xFFFF, timeMs / 1000.0);
            std::fflush(stdout);
        }
        platform::SleepMs(5);
    }
    const double played = static_cast<double>(platform::AudioPosition(OutputDevice())) / (4.0 * kRate);
    StopSong(song);
    if (terminal) std::printf("\n");
    // An interrupted run still exits with 0.
    std::fprintf(stderr, "xmplay: played %.2f s%s\n", played, interrupted ? " (interrupted)" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    std::vector<const char*> names;
    int status = 0;
    if (!songsource::ParseArguments("xmplay", kUsage, argc, argv, {}, &names, &seconds, &status)) return status;
    if (names.size() != 1) return songsource::Usage("xmplay", kUsage, "give one song");

    std::vector<uint8_t> blob;
    XmSong* song = songsource::Load("xmplay", names[0], &blob);
    if (!song) return 1;
    songsource::WatchForLoop(song);
    // Handlers are set before the device opens, so Ctrl-C during playback goes through play's
    // cleanup.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    platform::SelectVirtualAudio(false);
    if (!OpenOutput(kRate)) {
        std::fprintf(stderr, "xmplay: cannot open the audio device at %u Hz\n", kRate);
        FreeSong(song);
        return 1;
    }
    const int result = play(song, seconds);
    FreeSong(song);
    CloseOutput();
    return result;
}
