// main.cpp -- invtro-frame: renders the show at chosen song positions into PNG files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame_driver.h"
#include "platform/platform.h"
#include "png_writer.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: invtro-frame [--out DIR] [--step MS] [--warmup MS] SPEC...\n"
                 "  SPEC  ORDER:ROW[+MS]  a song position (decimal), optionally MS into the row\n"
                 "        MSms            a song time in milliseconds\n"
                 "Frames are drawn every --step ms of song time (default 16) from --warmup ms\n"
                 "(default 2000) before each SPEC, so that effects that carry state from frame\n"
                 "to frame (trails, beat pulses) look as they do in the running program. Each\n"
                 "SPEC is written as DIR/frame-OO-RRR-TTTTTTms.png (DIR defaults to .).\n");
}

bool parseSpec(const char* s, uint32_t* ms) {
    char* end = nullptr;
    unsigned long a = std::strtoul(s, &end, 10);
    if (end == s) return false;
    if (std::strcmp(end, "ms") == 0) {
        *ms = static_cast<uint32_t>(a);
        return true;
    }
    if (*end != ':') return false;
    const char* rowText = end + 1;
    unsigned long row = std::strtoul(rowText, &end, 10);
    if (end == rowText || row >= frames::kRowsPerOrder) return false;
    unsigned long offset = 0;
    if (*end == '+') {
        const char* offsetText = end + 1;
        offset = std::strtoul(offsetText, &end, 10);
        if (end == offsetText || offset >= frames::kMsPerRow) return false;
    }
    if (*end) return false;
    *ms = frames::TimeOfPosition((static_cast<uint32_t>(a) << 16) | static_cast<uint32_t>(row)) +
          static_cast<uint32_t>(offset);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir = ".";
    uint32_t step = 16, warmup = 2000;
    std::vector<uint32_t> targets;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            outDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--step") && i + 1 < argc) {
            step = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--warmup") && i + 1 < argc) {
            warmup = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            uint32_t ms = 0;
            if (!parseSpec(argv[i], &ms)) {
                usage();
                return 2;
            }
            targets.push_back(ms);
        }
    }
    if (targets.empty() || step == 0) {
        usage();
        return 2;
    }
    std::sort(targets.begin(), targets.end());

    int result = 0;
    {
        frames::FrameDriver driver;
        if (!driver.Start()) {
            std::fprintf(stderr, "invtro-frame: the program could not start\n");
            return 1;
        }
        // One continuous run of frames while the warm-ups overlap, a jump
        // otherwise.
        uint32_t next = 0;
        bool running = false;
        for (uint32_t target : targets) {
            uint32_t from = target > warmup ? target - warmup : 0;
            if (!running || from > next) next = from;
            running = true;
            bool shown = true;
            for (; next < target; next += step) {
                shown = driver.FrameAt(next);
                driver.Swap();
            }
            next = target;
            shown = driver.FrameAt(target);
            const SongPosition p = frames::PositionOfTime(target);
            char name[96];
            std::snprintf(name, sizeof name, "/frame-%02u-%03u-%06ums.png", p >> 16, p & 0xFFFF, target);
            std::vector<uint8_t> pixels = driver.ReadFrame();
            if (!png::WriteRgb(outDir + name, pixels.data(), 640, 480)) {
                std::fprintf(stderr, "invtro-frame: cannot write %s%s\n", outDir.c_str(), name);
                result = 1;
            } else {
                std::printf("%s%s  order %u row %u  %u ms%s\n", outDir.c_str(), name, p >> 16, p & 0xFFFF, target,
                            shown ? "" : "  (past the end of the show: nothing drawn)");
            }
            driver.Swap();
            next += step;
        }
    }
    platform::Shutdown();
    return result;
}
