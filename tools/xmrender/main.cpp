// xmrender -- renders an XM song to a WAV file, or plays it, through the
// program's own loader, player, mixer and output ring.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/song_blob.h"
#include "platform/platform.h"
#include "sound/song_render.h"

namespace {

constexpr uint32_t kRate = 44000;
// Songs that never come back to an order they played stop here.
constexpr double kDefaultLimitSeconds = 20 * 60;
constexpr uint32_t kMaxFileBytes = 64u << 20;

const char kUsage[] =
    "usage: xmrender [--seconds N] [--positions] SONG.xm OUT.wav\n"
    "       xmrender --play [--seconds N] SONG.xm\n"
    "  SONG.xm may be --embedded: the program's own song.\n"
    "  Renders (or plays) the song once through, until it first returns to\n"
    "  an order it has already played, or for N seconds; 44 000 Hz, 16-bit\n"
    "  stereo. --positions prints, per 20 ms block: block order row time_ms.\n";

struct Options {
    const char* song = nullptr;
    const char* out = nullptr;
    bool embedded = false;
    bool play = false;
    bool positions = false;
    double seconds = 0;  // 0: once through
};

int usage(const char* problem) {
    if (problem) std::fprintf(stderr, "xmrender: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

bool parseSeconds(const char* text, double* seconds) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno || end == text || *end || !(v > 0) || v > 24 * 3600) return false;
    *seconds = v;
    return true;
}

bool parseArguments(int argc, char** argv, Options* o, int* status) {
    std::vector<const char*> names;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--play") {
            o->play = true;
        } else if (a == "--positions") {
            o->positions = true;
        } else if (a == "--embedded") {
            o->embedded = true;
            names.push_back(nullptr);
        } else if (a == "--seconds") {
            if (i + 1 >= argc || !parseSeconds(argv[i + 1], &o->seconds)) {
                *status = usage("--seconds needs a number of seconds above 0");
                return false;
            }
            i++;
        } else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            *status = 0;
            return false;
        } else if (a.size() > 1 && a[0] == '-') {
            *status = usage(("unknown option " + a).c_str());
            return false;
        } else {
            names.push_back(argv[i]);
        }
    }
    const size_t wanted = o->play ? 1 : 2;
    if (names.size() != wanted) {
        *status = usage(o->play ? "--play takes one song" : "give a song and an output file");
        return false;
    }
    o->song = names[0];
    if (!o->play) o->out = names[1];
    if (o->play && o->positions) {
        *status = usage("--positions is for rendering");
        return false;
    }
    return true;
}

// The song file as a SongBlob (u32 little-endian size, then the bytes).
bool readBlob(const char* path, std::vector<uint8_t>* blob) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "xmrender: cannot open %s: %s\n", path, std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kMaxFileBytes) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::fprintf(stderr, "xmrender: cannot read %s\n", path);
        return false;
    }
    if (bytes.size() > kMaxFileBytes) {
        std::fprintf(stderr, "xmrender: %s is larger than %u MiB; not an XM song\n", path, kMaxFileBytes >> 20);
        return false;
    }
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    blob->assign({static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                  static_cast<uint8_t>(size >> 24)});
    blob->insert(blob->end(), bytes.begin(), bytes.end());
    return true;
}

// Watches the player, without changing what it does, for the first tick
// that enters an order already played (the song looping).
std::atomic<bool> gLooped{false};
std::atomic<uint32_t> gLoopTimeMs{0};
bool gVisited[256];

void watchTick(const XmSong* song) {
    const SongState state = GetSongState(song);
    if (state.tick == 0 && state.nextOrder >= 0 && !gLooped.load(std::memory_order_relaxed)) {
        const int next = state.nextOrder & 0xFF;
        if (gVisited[next]) {
            gLoopTimeMs.store(state.timeMs, std::memory_order_relaxed);
            gLooped.store(true, std::memory_order_release);
        }
        gVisited[next] = true;
    }
}

// Ctrl-C or a termination request ends --play cleanly.
volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void onSignal(int) { gInterrupted = 1; }

// Stop before the first audible block that ends after the loop point.
bool pastLoop(uint32_t audibleTimeMs) {
    return gLooped.load(std::memory_order_acquire) && audibleTimeMs > gLoopTimeMs.load(std::memory_order_relaxed);
}

class WavFile {
public:
    bool Open(const char* path) {
        file = std::fopen(path, "wb");
        if (!file) return false;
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
        put32(4, static_cast<uint32_t>(36 + dataBytes));
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);  // PCM
        put16(22, 2);
        put32(24, kRate);
        put32(28, kRate * 4);
        put16(32, 4);
        put16(34, 16);
        std::memcpy(h + 36, "data", 4);
        put32(40, static_cast<uint32_t>(dataBytes));
        bool ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file) == sizeof h;
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
        return ok;
    }

private:
    FILE* file = nullptr;
    uint64_t dataBytes = 0;
};

XmSong* loadSong(const Options& o, std::vector<uint8_t>* blob) {
    const uint8_t* source = SongBlob;
    if (!o.embedded) {
        if (!readBlob(o.song, blob)) return nullptr;
        source = blob->data();
    }
    XmSong* song = LoadSongBlob(source);
    if (!song) {
        std::fprintf(stderr, "xmrender: %s is not an XM song this player can load\n",
                     o.embedded ? "the embedded song" : o.song);
    }
    return song;
}

int render(const Options& o, XmSong* song) {
    WavFile wav;
    if (!wav.Open(o.out)) {
        std::fprintf(stderr, "xmrender: cannot write %s: %s\n", o.out, std::strerror(errno));
        return 1;
    }
    SetOutputThreadEnabled(false);
    if (!StartSong(song)) {
        std::fprintf(stderr, "xmrender: cannot start the song\n");
        wav.Close();
        return 1;
    }
    const uint32_t blockFrames = OutputBlockFrames();
    const double limit = o.seconds > 0 ? o.seconds : kDefaultLimitSeconds;
    const uint64_t limitBlocks = static_cast<uint64_t>(limit * kRate / blockFrames + 0.5);
    const bool progress = isatty(2) != 0;
    bool ok = true;
    uint64_t block = 0;
    for (; block < limitBlocks; block++) {
        const int16_t* frames = RenderBlock(block);
        const uint32_t timeMs = GetSongTime(song);
        if (o.seconds <= 0 && pastLoop(timeMs)) break;
        if (o.positions) {
            std::printf("%llu %u %u %u\n", static_cast<unsigned long long>(block), GetSongOrder(song), GetSongRow(song),
                        timeMs);
        }
        if (!frames || !wav.Write(frames, blockFrames)) {
            ok = false;
            break;
        }
        if (progress && block % 250 == 0) {
            std::fprintf(stderr, "\rxmrender: %.0f s rendered", static_cast<double>(block) * blockFrames / kRate);
        }
    }
    if (progress) std::fprintf(stderr, "\r                              \r");
    StopSong(song);
    if (!wav.Close() || !ok) {
        std::fprintf(stderr, "xmrender: cannot write %s\n", o.out);
        return 1;
    }
    if (block >= limitBlocks && o.seconds <= 0) {
        std::fprintf(stderr, "xmrender: the song did not return to an order within %.0f s; stopped there\n", limit);
    }
    std::fprintf(stderr, "xmrender: %llu blocks, %.2f s of audio to %s\n", static_cast<unsigned long long>(block),
                 static_cast<double>(block) * blockFrames / kRate, o.out);
    return 0;
}

int play(const Options& o, XmSong* song) {
    SetOutputThreadEnabled(true);
    if (!StartSong(song)) {
        std::fprintf(stderr, "xmrender: cannot start the song\n");
        return 1;
    }
    const double limit = o.seconds > 0 ? o.seconds : kDefaultLimitSeconds;
    const bool terminal = isatty(1) != 0;
    uint32_t shown = 0xFFFFFFFF;
    bool interrupted = false;
    while (true) {
        if (gInterrupted) {
            interrupted = true;
            break;
        }
        const double played = static_cast<double>(platform::AudioPosition(OutputDevice())) / (4.0 * kRate);
        const uint32_t timeMs = GetSongTime(song);
        if (played >= limit || (o.seconds <= 0 && pastLoop(timeMs))) break;
        const uint32_t position = (GetSongOrder(song) << 16) | GetSongRow(song);
        if (position != shown) {
            shown = position;
            std::printf(terminal ? "\rorder %3u  row %3u  %7.2f s" : "order %u row %u time %.2f s\n", position >> 16,
                        position & 0xFFFF, timeMs / 1000.0);
            std::fflush(stdout);
        }
        platform::SleepMs(5);
    }
    const double played = static_cast<double>(platform::AudioPosition(OutputDevice())) / (4.0 * kRate);
    StopSong(song);
    if (terminal) std::printf("\n");
    std::fprintf(stderr, "xmrender: played %.2f s%s\n", played, interrupted ? " (interrupted)" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int status = 0;
    if (!parseArguments(argc, argv, &o, &status)) return status;

    std::vector<uint8_t> blob;
    XmSong* song = loadSong(o, &blob);
    if (!song) return 1;
    WatchTicks(song, watchTick);
    gVisited[0] = true;  // the song starts at order 0

    if (o.play) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    platform::SelectVirtualAudio(!o.play);
    if (!OpenOutput(kRate)) {
        std::fprintf(stderr, "xmrender: cannot open the audio device at %u Hz\n", kRate);
        FreeSong(song);
        return 1;
    }
    const int result = o.play ? play(o, song) : render(o, song);
    FreeSong(song);
    CloseOutput();
    return result;
}
