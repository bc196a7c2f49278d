// xmrender -- renders an XM song to a WAV file through the program's own
// loader, player, mixer and output ring, on the virtual audio device: it
// links no audio system. --play hands the song to xmplay, built beside it,
// which plays it through the audio device.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "song_source.h"
#include "sound/song_render.h"

namespace {

using songsource::kRate;

const char kUsage[] =
    "usage: xmrender [--seconds N] [--positions] SONG.xm OUT.wav\n"
    "       xmrender --play [--seconds N] SONG.xm\n"
    "  SONG.xm may be --embedded: the program's own song.\n"
    "  Renders (or plays) the song once through, until it first returns to\n"
    "  an order it has already played, or for N seconds; 44 000 Hz, 16-bit\n"
    "  stereo. --positions prints, per 20 ms block: block order row time_ms.\n"
    "  --play runs xmplay, found beside xmrender, with the other arguments.\n";

// The run xmrender was asked for, filled by parseArguments; out stays null under --play.
struct Options {
    const char* song = nullptr;  // null: the embedded song
    const char* out = nullptr;
    bool play = false;
    bool positions = false;
    double seconds = 0;  // 0: once through
};

int usage(const char* problem) { return songsource::Usage("xmrender", kUsage, problem); }

// Returns false with *status set when main must exit at once. --play wants one song name and
// rendering wants a song and an output file; names[0] is null for --embedded.
bool parseArguments(int argc, char** argv, Options* o, int* status) {
    std::vector<const char*> names;
    if (!songsource::ParseArguments("xmrender", kUsage, argc, argv, {{"--play", &o->play}, {"--positions", &o->positions}},
                                    &names, &o->seconds, status)) {
        return false;
    }
    const size_t wanted = o->play ? 1 : 2;
    if (names.size() != wanted) {
        *status = usage(o->play ? "--play takes one song" : "give a song and an output file");
        return false;
    }
    o->song = names[0];
    if (!o->play) o->out = names[1];
    // Checked after the name count, so a wrong count is reported first.
    if (o->play && o->positions) {
        *status = usage("--positions is for rendering");
        return false;
    }
    return true;
}

// Replaces this process with xmplay from xmrender's own folder, given the
// arguments but --play. Returns only when that fails.
int handOverToPlayer(int argc, char** argv) {
    char self[PATH_MAX];
    // readlink does not terminate the string, so one byte is kept back for the terminator written
    // below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string player = "xmplay";
    // If readlink fails, the bare name is used, and execv does not search PATH for it.
    if (n > 0) {
        self[n] = '\0';
        const char* slash = std::strrchr(self, '/');
        // Keeps everything up to and including the last slash: /opt/bin/xmrender gives
        // /opt/bin/xmplay, and a path with no slash gives just xmplay.
        player = std::string(self, slash ? static_cast<size_t>(slash - self + 1) : 0) + "xmplay";
    }
    std::vector<char*> args = {const_cast<char*>(player.c_str())};
    for (int i = 1; i < argc; i++) {
        // Every --play is dropped so that xmplay sees only options it parses; --positions was
        // already refused with --play.
        if (std::strcmp(argv[i], "--play") != 0) args.push_back(argv[i]);
    }
    // execv needs the argument array ended by a null pointer.
    args.push_back(nullptr);
    execv(player.c_str(), args.data());
    // Reached only when execv failed, so errno still holds its reason.
    std::fprintf(stderr, "xmrender: --play needs %s: %s\n", player.c_str(), std::strerror(errno));
    return 1;
}

// Writes a WAV in three steps. Open writes a zeroed 44-byte header, Write appends interleaved
// 16-bit stereo frames, and Close goes back and fills in the header with the sizes it now knows.
class WavFile {
public:
    bool Open(const char* path) {
        file = std::fopen(path, "wb");
        if (!file) return false;
        // Large writes: a song's WAV is tens of megabytes, and stdio's own
        // buffer of a few kilobytes made the system calls cost more than
        // the mixing. (Without a buffer of ours the C library keeps its
        // size; not zeroed, so that a short render touches less of it.)
        buffer.reset(new char[kWriteBufferBytes]);
        // setvbuf must come before any I/O on the stream, so it precedes the header write. The
        // buffer must outlive the stream.
        std::setvbuf(file, buffer.get(), _IOFBF, kWriteBufferBytes);
        uint8_t header[44] = {};
        return std::fwrite(header, 1, sizeof header, file) == sizeof header;
    }
    bool Write(const int16_t* samples, size_t frames) {
        // Little-endian on every machine we build for.
        if (std::fwrite(samples, 4, frames, file) != frames) return false;
        dataBytes += frames * 4;
        return true;
    }
    bool Close() {
        // Fails on a file never opened or already closed; render calls Close even after a failed
        // StartSong.
        if (!file) return false;
        uint8_t h[44];
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; i++) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        auto put16 = [&](int at, uint32_t v) {
            h[at] = static_cast<uint8_t>(v);
            h[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        std::memcpy(h, "RIFF", 4);
        // RIFF size counts all bytes after this field: 36 header bytes plus the data. One second
        // is 176 000 data bytes, giving 176 036.
        put32(4, static_cast<uint32_t>(36 + dataBytes));
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);  // PCM
        put16(22, 2);
        put32(24, kRate);
        // Byte rate: 44 000 frames times 4 bytes is 176 000 per second; the next field is 4 bytes
        // per frame.
        put32(28, kRate * 4);
        put16(32, 4);
        put16(34, 16);
        std::memcpy(h + 36, "data", 4);
        put32(40, static_cast<uint32_t>(dataBytes));
        // fclose below also flushes whatever data is still buffered.
        bool ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file) == sizeof h;
        // fclose runs even when the header write failed, so the stream is always released.
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
        return ok;
    }

private:
    static constexpr size_t kWriteBufferBytes = 256 * 1024;
    FILE* file = nullptr;
    std::unique_ptr<char[]> buffer;
    uint64_t dataBytes = 0;
};

int render(const Options& o, XmSong* song) {
    WavFile wav;
    if (!wav.Open(o.out)) {
        std::fprintf(stderr, "xmrender: cannot write %s: %s\n", o.out, std::strerror(errno));
        return 1;
    }
    // Blocks are pulled here with RenderBlock rather than by an output thread, as fast as mixing
    // allows.
    SetOutputThreadEnabled(false);
    if (!StartSong(song)) {
        std::fprintf(stderr, "xmrender: cannot start the song\n");
        wav.Close();
        return 1;
    }
    const uint32_t blockFrames = OutputBlockFrames();
    const double limit = o.seconds > 0 ? o.seconds : songsource::kDefaultLimitSeconds;
    // Rounds to the nearest block. With 20 ms blocks of 880 frames, the default 1200 s gives 1200
    // × 44 000 / 880 = 60 000 blocks.
    const uint64_t limitBlocks = static_cast<uint64_t>(limit * kRate / blockFrames + 0.5);
    // Progress is shown only when stderr is a terminal, so redirected output gets no carriage
    // returns.
    const bool progress = isatty(2) != 0;
    bool ok = true;
    uint64_t block = 0;
    for (; block < limitBlocks; block++) {
        const int16_t* frames = RenderBlock(block);
        const uint32_t timeMs = GetSongTime(song);
        // The loop ends a run only without --seconds. The block that passes the loop point is
        // neither printed nor written.
        if (o.seconds <= 0 && songsource::PastLoop(timeMs)) break;
        if (o.positions) {
            std::printf("%llu %u %u %u\n", static_cast<unsigned long long>(block), GetSongOrder(song), GetSongRow(song),
                        timeMs);
        }
        // A missing block counts as a failure, just as a short write does.
        if (!frames || !wav.Write(frames, blockFrames)) {
            ok = false;
            break;
        }
        // Every 250 blocks, which is 5 s with 20 ms blocks.
        if (progress && block % 250 == 0) {
            std::fprintf(stderr, "\rxmrender: %.0f s rendered", static_cast<double>(block) * blockFrames / kRate);
        }
    }
    // Blanks the progress line, then returns the cursor to its start.
    if (progress) std::fprintf(stderr, "\r                              \r");
    StopSong(song);
    // Close runs even after a failed write, so the file is closed and its header matches what was
    // written.
    if (!wav.Close() || !ok) {
        std::fprintf(stderr, "xmrender: cannot write %s\n", o.out);
        return 1;
    }
    // Reaching the limit without --seconds means no return to an order was seen.
    if (block >= limitBlocks && o.seconds <= 0) {
        std::fprintf(stderr, "xmrender: the song did not return to an order within %.0f s; stopped there\n", limit);
    }
    std::fprintf(stderr, "xmrender: %llu blocks, %.2f s of audio to %s\n", static_cast<unsigned long long>(block),
                 static_cast<double>(block) * blockFrames / kRate, o.out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int status = 0;
    if (!parseArguments(argc, argv, &o, &status)) return status;
    // Returns only if execv failed, so no song is loaded in this process for --play.
    if (o.play) return handOverToPlayer(argc, argv);

    // Holds the loaded file and must outlive the song; it is destroyed only after FreeSong.
    std::vector<uint8_t> blob;
    XmSong* song = songsource::Load("xmrender", o.song, &blob);
    if (!song) return 1;
    songsource::WatchForLoop(song);

    // true selects the virtual device, so no audio system is needed; xmplay passes false.
    platform::SelectVirtualAudio(true);
    if (!OpenOutput(kRate)) {
        std::fprintf(stderr, "xmrender: cannot open the virtual audio device at %u Hz\n", kRate);
        FreeSong(song);
        return 1;
    }
    const int result = render(o, song);
    FreeSong(song);
    CloseOutput();
    return result;
}
