// main.cpp -- invtro-frame: renders the show at chosen song positions and
// times into PNG files.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness/frame_driver.h"
#include "harness/when.h"
#include "platform/platform.h"
#include "png_writer.h"
#include "scenes/timeline.h"

namespace {

// snprintf truncates anything past the 1400-character buffer; the WHEN syntax is appended
// afterwards as a std::string, so it is not limited.
std::string usage() {
    char text[1400];
    std::snprintf(text, sizeof text,
                  "usage: invtro-frame [--out DIR] [--step MS] [--warmup MS] [--frame-times FILE] [--steered]\n"
                  "                    WHEN...\n"
                  "       invtro-frame --help\n"
                  "The song plays on the virtual audio device; for each WHEN, in the order\n"
                  "given (the song only moves forward), frames are drawn every --step ms of\n"
                  "song time (default 16) from about --warmup ms of song time (default 2000)\n"
                  "before it, so that what carries over from frame to frame (trails, beat\n"
                  "pulses) looks as in the running program; the frame at WHEN is written as\n"
                  "DIR/frame-OO-RRR-TTTTTTms.png, TTTTTT its song time (DIR defaults to .). An\n"
                  "audio time is drawn at the song time of its block of sound, as a capture\n"
                  "draws it. --steered sets the song position and time directly (%u ms of\n"
                  "song time per row) instead of playing the song.\n"
                  "--frame-times FILE draws the frames at the song times (ms, increasing) that\n"
                  "FILE lists instead, as another run drew them, so that its frame-to-frame\n"
                  "state is the same; past its last time, frames follow --step again.\n",
                  timeline::kSongMsPerRow);
    return text + when::Syntax();
}

// Usage errors exit with 2; failures while running exit with 1.
int bad(const std::string& problem) {
    std::fprintf(stderr, "invtro-frame: %s\n%s", problem.c_str(), usage().c_str());
    return 2;
}

// A whole number of ms.
bool parseMs(const char* text, uint32_t* ms) {
    // A leading digit is required because strtoul would otherwise skip spaces and accept a sign
    // ("-5" would wrap). The *end test rejects trailing text such as "16ms", and values above one
    // hour are refused.
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno || *end || value > 3600ul * 1000) return false;
    *ms = static_cast<uint32_t>(value);
    return true;
}

// A parsed WHEN; text keeps the argument as typed for messages and isPosition chooses how value is
// read.
struct Target {
    bool isPosition;
    uint32_t value;  // a song position, or song time in ms
    std::string text;
};

// Song times in ms, separated by white space, not decreasing.
bool readFrameTimes(const char* path, std::vector<uint32_t>* times) {
    // Appends to *times and compares with its last entry, so a second --frame-times file must
    // continue from where the first ended. Equal neighbours are allowed, and an empty file gives
    // no times and succeeds.
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    unsigned long ms = 0;
    bool ok = true;
    while (std::fscanf(f, "%lu", &ms) == 1) {
        // The upper bound matters where unsigned long is 64 bits and would hold values a uint32_t
        // cannot.
        if (ms > 0xFFFFFFFFul || (!times->empty() && ms < times->back())) {
            ok = false;
            break;
        }
        times->push_back(static_cast<uint32_t>(ms));
    }
    // fscanf also stops at a word that is not a number; only stopping at end of file counts as
    // success.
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
        const std::string a = argv[i];
        // Options and WHENs may be mixed in any order; an option that needs a value checks here
        // that one follows.
        const bool hasValue = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            std::fputs(usage().c_str(), stdout);
            return 0;
        } else if (a == "--out") {
            if (!hasValue || !*argv[i + 1]) return bad("--out needs a folder");
            outDir = argv[++i];
        } else if (a == "--step" || a == "--warmup") {
            uint32_t* ms = a == "--step" ? &step : &warmup;
            if (!hasValue || !parseMs(argv[i + 1], ms)) return bad(a + " needs a whole number of ms of song time");
            i++;
        } else if (a == "--frame-times") {
            if (!hasValue) return bad("--frame-times needs a file");
            if (!readFrameTimes(argv[++i], &frameTimes)) {
                std::fprintf(stderr, "invtro-frame: cannot read increasing song times from %s\n", argv[i]);
                return 2;
            }
        } else if (a == "--steered") {
            steered = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return bad("unknown option " + a);
        } else {
            when::Point p;
            std::string problem;
            if (!when::Parse(argv[i], &p, &problem)) return bad(problem);
            // The frame a capture draws at an audio time is its block's.
            if (p.kind == when::kAudioTime) p = {when::kSongTime, when::SongMsAtAudioMs(p.value)};
            targets.push_back({p.kind == when::kPosition, p.value, a});
        }
    }
    if (targets.empty()) return bad("give at least one WHEN");
    // A zero step would never advance the song, and the drawing loop below would never end.
    if (step == 0) return bad("--step must be at least 1 ms");

    int result = 0;
    {
        platform::SetMessageHook(messageToStderr);
        // Pictures are checked before anything starts, so a run from the wrong folder fails with a
        // clear message.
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
        // Persists across targets, so each listed frame time is drawn at most once, in order.
        size_t nextTime = 0;  // the first of frameTimes not drawn yet
        for (const Target& target : targets) {
            // Where the warm-up starts: from a position's song time.
            const uint32_t targetMs = target.isPosition ? timeline::SongMsAt(target.value) : target.value;
            // 0xFFFFFFFF means no bound: a position target stops on the position and a time target
            // stops on the time.
            const SongPosition until = target.isPosition ? target.value : 0xFFFFFFFFu;
            const uint32_t limit = target.isPosition ? 0xFFFFFFFFu : target.value;
            auto reached = [&] { return target.isPosition ? driver.Position() >= until : driver.Time() >= limit; };
            // Already there is fine; a WHEN the song has passed is not.
            if (target.isPosition ? driver.Position() > until : driver.Time() > limit + 20) {
                std::fprintf(stderr, "invtro-frame: %s is behind the song; give WHENs in song order\n",
                             target.text.c_str());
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
                // Also stops when the driver could not land on ms, which happens when a time
                // target clamps it to limit.
                if (reached() && (lastAtMs || driver.Time() != ms)) break;
                driver.Frame();
                driver.Swap();
            }
            // Jumps to the warm-up start only when no listed times remain; for a target at 10000
            // ms with the default warm-up, that is 8000 ms. A target within the warm-up of the
            // start needs no jump.
            if (nextTime >= frameTimes.size() && targetMs > warmup) driver.Advance(targetMs - warmup, until);
            // Frames are drawn and presented every step until the target is reached, so
            // carried-over state builds up as in the running program.
            while (!reached()) {
                driver.Frame();
                driver.Swap();
                driver.Advance(driver.Time() + step, until);
                if (!target.isPosition && driver.Time() > limit) break;
            }
            // A time target's frame is always drawn exactly at its time, even when stepping
            // overshot it.
            if (!target.isPosition) driver.Advance(limit);
            const bool shown = driver.Frame();
            // The target's own frame uses up the matching listed time, so the next target does not
            // draw it again.
            if (nextTime < frameTimes.size() && frameTimes[nextTime] == driver.Time()) nextTime++;
            const SongPosition p = driver.Position();
            const uint32_t t = driver.Time();
            char name[96];
            // For position 0x20005 at 15660 ms this gives "/frame-02-005-015660ms.png", which is
            // appended to outDir.
            std::snprintf(name, sizeof name, "/frame-%02u-%03u-%06ums.png", p >> 16, p & 0xFFFF, t);
            // Read before the Swap below, while the frame is still in the buffer it was drawn
            // into.
            std::vector<uint8_t> pixels = driver.ReadFrame();
            if (!png::WriteRgb(outDir + name, pixels.data(), 640, 480)) {
                std::fprintf(stderr, "invtro-frame: cannot write %s%s\n", outDir.c_str(), name);
                result = 1;
            } else {
                // A frame past the show's end is still written, with a note.
                std::printf("%s%s  order %u row %u  song time %u ms%s\n", outDir.c_str(), name, p >> 16, p & 0xFFFF, t,
                            shown ? "" : "  (the show is over here: nothing drawn)");
            }
            driver.Swap();
        }
    }
    platform::Shutdown();
    return result;
}
