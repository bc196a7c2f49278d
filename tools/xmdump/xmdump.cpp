// xmdump.cpp -- loads any XM file through the program's own loader and
// player and prints, tick by tick, order, row, speed, tempo and each
// channel's period and volume, until the song loops back on itself.
//
//   xmdump [--rows] [--ticks N] file.xm
//     --rows     one line per row (order and row only), for comparing the
//                order/row sequence with another player
//     --ticks N  stop after N ticks at the latest (default 100000)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "sound/song_step.h"

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>* blob) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    blob->assign(4, 0);  // SongBlob: u32 byte count, then the bytes
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) blob->insert(blob->end(), buffer, buffer + n);
    std::fclose(file);
    uint32_t size = static_cast<uint32_t>(blob->size() - 4);
    for (int i = 0; i < 4; i++) (*blob)[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool rowsOnly = false;
    long maxTicks = 100000;
    const char* path = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--rows")) {
            rowsOnly = true;
        } else if (!std::strcmp(argv[i], "--ticks") && i + 1 < argc) {
            maxTicks = std::strtol(argv[++i], nullptr, 10);
        } else {
            path = argv[i];
        }
    }
    if (!path) {
        std::fprintf(stderr, "usage: xmdump [--rows] [--ticks N] file.xm\n");
        return 2;
    }
    std::vector<uint8_t> blob;
    if (!ReadFile(path, &blob)) {
        std::fprintf(stderr, "xmdump: cannot read %s\n", path);
        return 1;
    }
    XmSong* song = LoadSongBlob(blob.data());
    if (!song) {
        std::fprintf(stderr, "xmdump: %s is not a loadable XM file\n", path);
        return 1;
    }
    StartStepping(song, 44000);
    const SongInfo info = GetSongInfo(song);
    std::printf("# %d channels, %d orders, %d patterns, %d instruments, %s frequencies, speed %d, %d BPM\n",
                info.channels, info.orders, info.patterns, info.instruments,
                info.linearFrequencies ? "linear" : "Amiga", info.speed, info.bpm);
    if (!rowsOnly) std::printf("# order row tick speed bpm | per channel: period (with its delta)/volume\n");

    std::set<uint32_t> visited;
    for (long t = 0; t < maxTicks; t++) {
        // A row reached again while no pattern loop was counting means the
        // song has wrapped around: the rest would repeat. The count is read
        // before the row runs, since a loop's last pass sets it back to 0.
        const SongState before = GetSongState(song);
        const bool rowTick = before.tick == 0;
        StepTick(song);
        const SongState s = GetSongState(song);
        uint32_t key = static_cast<uint32_t>(s.order) << 16 | static_cast<uint32_t>(s.row);
        if (rowTick && !visited.insert(key).second && !before.loopCounting) {
            std::printf("# end: back to order %d row %d\n", s.order, s.row);
            break;
        }
        if (rowsOnly) {
            if (rowTick) std::printf("%3d %3d\n", s.order, s.row);
            continue;
        }
        std::printf("%3d %3d %3d %3d %3d |", s.order, s.row, before.tick, s.speed, s.bpm);
        for (int c = 0; c < s.channelCount; c++) {
            const ChannelReading ch = GetChannelReading(c);
            std::printf(" %5d/%2d", ch.period, ch.volume);
        }
        std::printf("\n");
    }
    FreeSong(song);
    return 0;
}
