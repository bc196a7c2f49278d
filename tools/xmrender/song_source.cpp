// song_source.cpp -- the song xmrender and xmplay work on, and the watch for
// its return to an order already played.
#include "song_source.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/song_blob.h"
#include "sound/song_step.h"

namespace songsource {

namespace {

// A file larger than 64 MiB is refused.
constexpr uint32_t kMaxFileBytes = 64u << 20;

// The song file as a SongBlob (u32 little-endian size, then the bytes).
bool readBlob(const char* tool, const char* path, std::vector<uint8_t>* blob) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", tool, path, std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Stops reading once past the cap, so an oversized file is not read to its end; the check
        // below rejects it.
        if (bytes.size() > kMaxFileBytes) break;
    }
    // fread returns 0 both at end of file and on error; ferror tells the two apart.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path);
        return false;
    }
    if (bytes.size() > kMaxFileBytes) {
        std::fprintf(stderr, "%s: %s is larger than %u MiB; not an XM song\n", tool, path, kMaxFileBytes >> 20);
        return false;
    }
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    // The size prefix is little-endian: a 1000-byte file gives E8 03 00 00. The cast above cannot
    // truncate, because the size is at most 64 MiB.
    blob->assign({static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                  static_cast<uint8_t>(size >> 24)});
    blob->insert(blob->end(), bytes.begin(), bytes.end());
    return true;
}

// Watches the player, without changing what it does, for the first tick
// that enters an order already played (the song looping).
std::atomic<bool> gLooped{false};
std::atomic<uint32_t> gLoopTimeMs{0};
// One entry per order number after the mask to 0..255; true once that order has been entered.
bool gVisited[256];

// Called through WatchTicks for each tick. Only tick 0 with a pending order (nextOrder >= 0)
// counts, and only until the first repeat; later returns are ignored.
void watchTick(const XmSong* song) {
    const SongState state = GetSongState(song);
    if (state.tick == 0 && state.nextOrder >= 0 && !gLooped.load(std::memory_order_relaxed)) {
        const int next = state.nextOrder & 0xFF;
        if (gVisited[next]) {
            // The time is stored before the release store of the flag, so PastLoop's acquire load
            // sees it.
            gLoopTimeMs.store(state.timeMs, std::memory_order_relaxed);
            gLooped.store(true, std::memory_order_release);
        }
        gVisited[next] = true;
    }
}

}  // namespace

XmSong* Load(const char* tool, const char* path, std::vector<uint8_t>* blob) {
    // The embedded song, used when no path was given.
    const uint8_t* source = SongBlob;
    if (path) {
        if (!readBlob(tool, path, blob)) return nullptr;
        source = blob->data();
    }
    // With a file, the blob is what the song reads from; this is why the caller's blob must stay
    // alive.
    XmSong* song = LoadSongBlob(source);
    if (!song) {
        std::fprintf(stderr, "%s: %s is not an XM song this player can load\n", tool, path ? path : "the embedded song");
    }
    return song;
}

void WatchForLoop(XmSong* song) {
    WatchTicks(song, watchTick);
    // A jump back to order 0 then counts as a return, although no tick ever entered it.
    gVisited[0] = true;  // the song starts at order 0
}

bool PastLoop(uint32_t audibleTimeMs) {
    // Strictly later: a block whose time equals the loop time still plays.
    return gLooped.load(std::memory_order_acquire) && audibleTimeMs > gLoopTimeMs.load(std::memory_order_relaxed);
}

namespace {

bool parseSeconds(const char* text, double* seconds) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    // Rejects empty text, trailing characters such as "5s", zero, negatives, NaN (which fails v >
    // 0), and anything above 86 400 s.
    if (errno || end == text || *end || !(v > 0) || v > 24 * 3600) return false;
    *seconds = v;
    return true;
}

}  // namespace

int Usage(const char* tool, const char* usage, const char* problem) {
    if (problem) std::fprintf(stderr, "%s: %s\n", tool, problem);
    std::fputs(usage, stderr);
    return 2;
}

bool ParseArguments(const char* tool, const char* usage, int argc, char** argv, std::initializer_list<Flag> flags,
                    std::vector<const char*>* names, double* seconds, int* status) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        bool own = false;
        // Tool flags are matched before the built-in options, so a tool flag with a built-in's
        // name would hide that option.
        for (const Flag& flag : flags) {
            if (a == flag.name) {
                *flag.given = true;
                own = true;
            }
        }
        if (own) continue;
        if (a == "--embedded") {
            // A null name makes Load use the embedded song.
            names->push_back(nullptr);
        } else if (a == "--seconds") {
            if (i + 1 >= argc || !parseSeconds(argv[i + 1], seconds)) {
                *status = Usage(tool, usage, "--seconds needs a number of seconds above 0");
                return false;
            }
            // Skips the value already consumed.
            i++;
        } else if (a == "-h" || a == "--help") {
            std::fputs(usage, stdout);
            *status = 0;
            return false;
        } else if (a.size() > 1 && a[0] == '-') {
            *status = Usage(tool, usage, ("unknown option " + a).c_str());
            return false;
        } else {
            names->push_back(argv[i]);
        }
    }
    return true;
}

}  // namespace songsource
