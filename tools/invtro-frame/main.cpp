// main.cpp -- invtro-frame: renders the show at chosen song positions into PNG files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness/frame_driver.h"
#include "platform/platform.h"
#include "png_writer.h"
#include "scenes/timeline.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: invtro-frame [--out DIR] [--step MS] [--warmup MS] [--frame-times FILE] [--steered]\n"
                 "                    WHEN...\n"
                 "  WHEN  ORDER:ROW  a song position (decimal), e.g. 5:0\n"
                 "        MSms       a song time in milliseconds, e.g. 7300ms\n"
                 "The song plays on the virtual audio device; for each WHEN, in the order\n"
                 "given (the song only moves forward), frames are drawn every --step ms of\n"
                 "song time (default 16) from about --warmup ms (default 2000) before it, so\n"
                 "that what carries over from frame to frame (trails, beat pulses) looks as\n"
                 "in the running program; the frame at WHEN is written as\n"
                 "DIR/frame-OO-RRR-TTTTTTms.png (DIR defaults to .). --steered sets the song\n"
                 "position and time directly (%u ms of song time per row) instead of playing\n"
                 "the song.\n"
                 "--frame-times FILE draws the frames at the song times (ms, increasing) that\n"
                 "FILE lists instead, as another run drew them, so that its frame-to-frame\n"
                 "state is the same; past its last time, frames follow --step again.\n",
                 timeline::kSongMsPerRow);
}

struct Target {
    bool isPosition;
    uint32_t value;
};

bool parseWhen(const char* s, Target* target) {
    char* end = nullptr;
    unsigned long a = std::strtoul(s, &end, 10);
    if (end == s) return false;
    if (std::strcmp(end, "ms") == 0) {
        *target = {false, static_cast<uint32_t>(a)};
        return true;
    }
    if (*end != ':' || a > 255) return false;
    const char* rowText = end + 1;
    unsigned long row = std::strtoul(rowText, &end, 10);
    if (end == rowText || *end || row > 255) return false;
    *target = {true, (static_cast<uint32_t>(a) << 16) | static_cast<uint32_t>(row)};
    return true;
}

// Song times in ms, separated by white space, not decreasing.
bool readFrameTimes(const char* path, std::vector<uint32_t>* times) {
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    unsigned long ms = 0;
    bool ok = true;
    while (std::fscanf(f, "%lu", &ms) == 1) {
        if (ms > 0xFFFFFFFFul || (!times->empty() && ms < times->back())) {
            ok = false;
            break;
        }
        times->push_back(static_cast<uint32_t>(ms));
    }
    if (ok && !std::feof(f)) ok = false;  // something that is not a number
    std::fclose(f);
    return ok;
}

bool messageToStderr(const char* caption, const char* text, bool) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir = ".";
    uint32_t step = 16, warmup = 2000;
    bool steered = false;
    std::vector<Target> targets;
    std::vector<uint32_t> frameTimes;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            outDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--step") && i + 1 < argc) {
            step = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--warmup") && i + 1 < argc) {
            warmup = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--frame-times") && i + 1 < argc) {
            if (!readFrameTimes(argv[++i], &frameTimes)) {
                std::fprintf(stderr, "invtro-frame: cannot read increasing song times from %s\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--steered")) {
            steered = true;
        } else {
            Target t;
            if (!parseWhen(argv[i], &t)) {
                usage();
                return 2;
            }
            targets.push_back(t);
        }
    }
    if (targets.empty() || step == 0) {
        usage();
        return 2;
    }

    int result = 0;
    {
        platform::SetMessageHook(messageToStderr);
        const std::string missing = frames::MissingPicture();
        if (!missing.empty()) {
            std::fprintf(stderr, "invtro-frame: cannot read %s: run it in the folder that holds Data/\n",
                         missing.c_str());
            return 1;
        }
        frames::FrameDriver driver;
        if (!driver.Start(steered)) {
            std::fprintf(stderr, "invtro-frame: the program could not start\n");
            return 1;
        }
        size_t nextTime = 0;  // the first of frameTimes not drawn yet
        for (const Target& target : targets) {
            // Where the warm-up starts: from a position's song time.
            const uint32_t targetMs = target.isPosition ? timeline::SongMsAt(target.value) : target.value;
            const SongPosition until = target.isPosition ? target.value : 0xFFFFFFFFu;
            const uint32_t limit = target.isPosition ? 0xFFFFFFFFu : target.value;
            auto reached = [&] { return target.isPosition ? driver.Position() >= until : driver.Time() >= limit; };
            // Already there is fine; a WHEN the song has passed is not.
            if (target.isPosition ? driver.Position() > until : driver.Time() > limit + 20) {
                std::fprintf(stderr, "invtro-frame: %s%u is behind the song; give WHENs in song order\n",
                             target.isPosition ? "position 0x" : "", target.value);
                result = 1;
                continue;
            }
            // The other run's frames first, up to the target; of the frames
            // it drew at the target's time, the last is the target's own.
            for (; nextTime < frameTimes.size(); nextTime++) {
                const uint32_t ms = frameTimes[nextTime];
                if (ms < driver.Time()) continue;
                driver.Advance(target.isPosition ? ms : std::min(ms, limit), until);
                const bool lastAtMs = nextTime + 1 == frameTimes.size() || frameTimes[nextTime + 1] != ms;
                if (reached() && (lastAtMs || driver.Time() != ms)) break;
                driver.Frame();
                driver.Swap();
            }
            if (nextTime >= frameTimes.size() && targetMs > warmup) driver.Advance(targetMs - warmup, until);
            while (!reached()) {
                driver.Frame();
                driver.Swap();
                driver.Advance(driver.Time() + step, until);
                if (!target.isPosition && driver.Time() > limit) break;
            }
            if (!target.isPosition) driver.Advance(limit);
            const bool shown = driver.Frame();
            if (nextTime < frameTimes.size() && frameTimes[nextTime] == driver.Time()) nextTime++;
            const SongPosition p = driver.Position();
            const uint32_t t = driver.Time();
            char name[96];
            std::snprintf(name, sizeof name, "/frame-%02u-%03u-%06ums.png", p >> 16, p & 0xFFFF, t);
            std::vector<uint8_t> pixels = driver.ReadFrame();
            if (!png::WriteRgb(outDir + name, pixels.data(), 640, 480)) {
                std::fprintf(stderr, "invtro-frame: cannot write %s%s\n", outDir.c_str(), name);
                result = 1;
            } else {
                std::printf("%s%s  order %u row %u  %u ms%s\n", outDir.c_str(), name, p >> 16, p & 0xFFFF, t,
                            shown ? "" : "  (the show is over here: nothing drawn)");
            }
            driver.Swap();
        }
    }
    platform::Shutdown();
    return result;
}
