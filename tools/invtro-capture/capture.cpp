// capture.cpp -- the capture loop: the song moved on block by block on the
// virtual audio device, the real program's frame drawn at each frame's
// audible block, read back and handed to the encoder, the PNG writer and the
// checksum list; the blocks' samples kept for the sound.
#include "capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "encoder.h"
#include "harness/frame_driver.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "png_writer.h"
#include "scenes/timeline.h"
#include "sound/song_render.h"

namespace capture {

const char kUsage[] =
    "usage: invtro-capture [options] OUT.mp4\n"
    "       invtro-capture [options] --frames DIR | --wav OUT.wav | --hash FILE\n"
    "Records the show as the running program shows it, frame by frame from the\n"
    "song's own clock: frame k is what is on screen when the sound k / FPS seconds\n"
    "past the start is audible. By default from the song's start to the show's end\n"
    "(order 17, row 95), then up to 2 s of the song's release over the last frame.\n"
    "  --fps N        frames per second, 1 to 120 (default 60)\n"
    "  --size WxH     picture size, 4:3 and even, 160x120 to 4096x3072 (default\n"
    "                 640x480); the scenes are drawn at that size\n"
    "  --from WHEN    start of the span (default the song's start)\n"
    "  --to WHEN      end of the span, not included (default the show's end and\n"
    "                 the release; `end` says so)\n"
    "                 WHEN: ORDER:ROW, a song position (e.g. 5:0), or a time into\n"
    "                 the sound: 12.5s, 12500ms or 12.5\n"
    "  --loading      start with the loading screen, as the program does after\n"
    "                 the dialog (one loading pass per 1/30 s, over silence)\n"
    "  --frames DIR   also (or only) write the frames as DIR/frame-NNNNNN.png\n"
    "  --wav FILE     also (or only) write the span's sound as 44 000 Hz WAV\n"
    "  --hash FILE    also (or only) write one checksum line per frame:\n"
    "                 frame, time in ms, order:row, checksum of the RGBA pixels\n"
    "  --quiet        no progress bar and no final line\n"
    "  --help         this text\n"
    "OUT.mp4 is H.264 (yuv420p) with AAC sound at 48 000 Hz, encoded by the FFmpeg\n"
    "program ($INVTRO_FFMPEG, else ffmpeg on the PATH). The window is drawn off\n"
    "screen (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise).\n"
    "Exit codes: 0 done, 1 failed while capturing, 2 bad arguments, 3 no encoder,\n"
    "4 an output cannot be written, 5 no GL, 6 the pictures (Data/) are not in the\n"
    "current folder, 7 interrupted (Ctrl+C or SIGTERM): the outputs are finished\n"
    "and hold the span up to there.\n";

namespace {

constexpr uint32_t kRate = 44000;
constexpr uint32_t kSamplesPerMs = kRate / 1000;
// The song's release after the show's end, cut short where the song would
// start over.
constexpr uint32_t kTailMs = 2000;
// No span is longer than a few rounds of the song.
constexpr uint64_t kMaxBlocks = 3 * 60 * 50 * 5;

int bad(const std::string& problem) {
    std::fprintf(stderr, "invtro-capture: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return kExitBadArguments;
}

bool parseUnsigned(const char* text, unsigned long max, unsigned long* value, const char** rest) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtoul(text, &end, 10);
    *rest = end;
    return errno == 0 && *value <= max;
}

bool parseMark(const char* text, bool isEnd, Mark* mark) {
    if (isEnd && !std::strcmp(text, "end")) {
        *mark = {Mark::kShowEnd, 0};
        return true;
    }
    unsigned long order = 0, row = 0;
    const char* rest = nullptr;
    if (std::strchr(text, ':')) {
        if (!parseUnsigned(text, timeline::kOrders - 1, &order, &rest) || *rest != ':') return false;
        if (!parseUnsigned(rest + 1, timeline::kRowsPerOrder - 1, &row, &rest) || *rest) return false;
        *mark = {Mark::kPosition, timeline::At(static_cast<uint32_t>(order), static_cast<uint32_t>(row))};
        return true;
    }
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno || end == text) return false;
    double ms;
    if (!std::strcmp(end, "ms")) {
        ms = v;
    } else if (!std::strcmp(end, "s") || !*end) {
        ms = v * 1000;
    } else {
        return false;
    }
    if (!(ms >= 0) || ms > 3600 * 1000) return false;
    *mark = {Mark::kTime, static_cast<uint32_t>(ms + 0.5)};
    return true;
}

bool parseSize(const char* text, int* width, int* height) {
    unsigned long w = 0, h = 0;
    const char* rest = nullptr;
    if (!parseUnsigned(text, 100000, &w, &rest) || (*rest != 'x' && *rest != 'X')) return false;
    if (!parseUnsigned(rest + 1, 100000, &h, &rest) || *rest) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Audio ms at which a mark is expected, at the timeline's pace.
uint32_t expectedMs(const Mark& m) {
    if (m.kind == Mark::kTime) return m.value;
    if (m.kind == Mark::kPosition) return timeline::MsAt(m.value);
    return timeline::MsAt(timeline::kShowEnd) + kTailMs;
}

std::string clockText(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// Checksum of a frame's bytes, a word at a time (FNV-1a's constants).
uint64_t checksum(const uint8_t* bytes, size_t size, uint64_t h = 0xcbf29ce484222325ull) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
    }
    for (; i < size; i++) h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

bool messageToStderr(const char* caption, const char* text, bool) {
    std::fprintf(stderr, "invtro-capture: %s: %s\n", caption, text);
    return false;
}

class Progress {
public:
    Progress(bool enabled, uint64_t expected) : on(enabled), tty(isatty(2) != 0), expected(expected) {}

    void Frame(uint64_t done, double elapsed) {
        if (!on) return;
        if (done > expected) expected = done;
        const double fraction = expected ? static_cast<double>(done) / static_cast<double>(expected) : 0;
        const int percent = static_cast<int>(fraction * 100);
        // In place on a terminal, ten times a second; elsewhere (a log) a
        // line per ten per cent.
        if (tty ? elapsed - shownAt < 0.1 : percent / 10 == shownPercent / 10) return;
        shownAt = elapsed;
        shownPercent = percent;
        const double fps = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
        const double left = fps > 0 ? static_cast<double>(expected - done) / fps : 0;
        char bar[31];
        const int filled = static_cast<int>(fraction * 30);
        for (int i = 0; i < 30; i++) bar[i] = i < filled ? '#' : '-';
        bar[30] = 0;
        std::fprintf(stderr, "%s[%s] %3d%%  frame %llu/%llu  %.1f fps  %s left%s", tty ? "\r" : "", bar, percent,
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(expected), fps,
                     clockText(left).c_str(), tty ? "  " : "\n");
    }

    void Done() {
        if (on && tty) std::fprintf(stderr, "\r%78s\r", "");
    }

private:
    bool on, tty;
    uint64_t expected;
    double shownAt = -1;
    int shownPercent = -10;
};

bool writable(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "invtro-capture: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::fclose(f);
    return true;
}

// Ctrl+C and SIGTERM reach the program as a Quit event (the platform layer
// turns terminal signals into one). Nothing else queues events here: the
// window is off screen.
bool quitAsked() {
    platform::Event event;
    bool quit = false;
    while (platform::PollEvent(&event)) quit = quit || event.type == platform::EventType::Quit;
    return quit;
}

bool usableDirectory(const std::string& dir) {
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "invtro-capture: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK) != 0) {
        std::fprintf(stderr, "invtro-capture: cannot write into %s\n", dir.c_str());
        return false;
    }
    return true;
}

double cpuSeconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

bool ParseArguments(int argc, char** argv, Options* o, int* code) {
    *code = kExitBadArguments;
    std::vector<std::string> names;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            *code = kExitOk;
            return false;
        } else if (a == "--quiet") {
            o->quiet = true;
        } else if (a == "--loading") {
            o->loading = true;
        } else if (a == "--fps") {
            unsigned long fps = 0;
            const char* rest = nullptr;
            if (!hasValue || !parseUnsigned(argv[i + 1], 120, &fps, &rest) || *rest || fps == 0) {
                bad("--fps needs a whole number of frames per second from 1 to 120");
                return false;
            }
            o->fps = static_cast<int>(fps);
            i++;
        } else if (a == "--size") {
            if (!hasValue || !parseSize(argv[i + 1], &o->width, &o->height)) {
                bad("--size needs WIDTHxHEIGHT, e.g. 1440x1080");
                return false;
            }
            // Even sides for the encoder's 4:2:0 colour; 4:3 because the
            // scenes' 2D layout is a 640 x 480 space stretched to the frame.
            if (o->width % 2 || o->height % 2 || o->width * 3 != o->height * 4 || o->width < 160 ||
                o->width > 4096) {
                bad("--size must be 4:3 with even sides, from 160x120 to 4096x3072");
                return false;
            }
            i++;
        } else if (a == "--from" || a == "--to") {
            Mark* mark = a == "--from" ? &o->from : &o->to;
            if (!hasValue || !parseMark(argv[i + 1], a == "--to", mark)) {
                bad(a + " needs ORDER:ROW (order below 18, row below 128) or a time such as 12.5s or 800ms");
                return false;
            }
            i++;
        } else if (a == "--frames" || a == "--wav" || a == "--hash") {
            if (!hasValue || !*argv[i + 1]) {
                bad(a + " needs a path");
                return false;
            }
            (a == "--frames" ? o->framesDir : a == "--wav" ? o->wavPath : o->hashPath) = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            bad("unknown option " + a);
            return false;
        } else {
            names.push_back(a);
        }
    }
    if (names.size() > 1) {
        bad("give one output file");
        return false;
    }
    if (!names.empty()) o->out = names[0];
    if (o->out.empty() && o->framesDir.empty() && o->wavPath.empty() && o->hashPath.empty()) {
        bad("give an output: OUT.mp4, --frames DIR, --wav OUT.wav or --hash FILE");
        return false;
    }
    if (o->loading && !(o->from.kind == Mark::kTime && o->from.value == 0)) {
        bad("--loading is for captures from the song's start");
        return false;
    }
    if (o->from.kind == Mark::kPosition && o->from.value >= timeline::kShowEnd) {
        bad("--from must be before the show's end, order 17 row 95");
        return false;
    }
    if (o->to.kind == Mark::kPosition && o->to.value > timeline::kShowEnd) {
        bad("--to must be at or before the show's end, order 17 row 95");
        return false;
    }
    if (o->from.kind == o->to.kind && o->from.kind != Mark::kShowEnd && o->from.value >= o->to.value) {
        bad("--to must come after --from");
        return false;
    }
    return true;
}

int Run(const Options& o, Timings* timings) {
    const auto started = std::chrono::steady_clock::now();
    const std::string ffmpeg = FfmpegProgram();
    if (!o.out.empty()) {
        const std::string missing = MissingEncoder(ffmpeg);
        if (!missing.empty()) {
            std::fprintf(stderr, "invtro-capture: no encoder: %s\n", missing.c_str());
            return kExitNoEncoder;
        }
    }
    for (const std::string* path : {&o.out, &o.wavPath, &o.hashPath}) {
        if (!path->empty() && !writable(*path)) return kExitUnwritable;
    }
    if (!o.framesDir.empty() && !usableDirectory(o.framesDir)) return kExitUnwritable;

    const bool drawing = !o.out.empty() || !o.framesDir.empty() || !o.hashPath.empty();
    if (drawing) {
        const std::string missing = frames::MissingPicture();
        if (!missing.empty()) {
            std::fprintf(stderr, "invtro-capture: cannot read %s: run it in the folder that holds Data/\n",
                         missing.c_str());
            return kExitNoPictures;
        }
    }
    FILE* hashFile = nullptr;
    std::vector<int16_t> sound;  // every block from the song's start
    uint64_t s0 = 0;             // the span's first sample
    uint64_t frames = 0;
    uint64_t loadingFrames = 0;  // frames of the loading screen before the song
    uint64_t framesHash = 0xcbf29ce484222325ull;
    SongPosition firstPosition = 0, lastPosition = 0;
    int result = kExitOk;
    bool interrupted = false;  // the span ends where Ctrl+C came
    Timings t;
    {
        VideoEncoder encoder;
        if (!o.out.empty() && !encoder.Open(ffmpeg, o.out, o.width, o.height, o.fps, kRate)) {
            std::fprintf(stderr, "invtro-capture: cannot start %s\n", ffmpeg.c_str());
            return kExitFailed;
        }
        if (!o.hashPath.empty()) hashFile = std::fopen(o.hashPath.c_str(), "w");
        std::vector<uint8_t> pixels(static_cast<size_t>(o.width) * o.height * 4, 0);
        // The sound goes to the encoder with the frames, in samples of the
        // span: silence under the loading screen, then `sound` from s0.
        bool encoderStopped = false;
        bool inSong = false;  // past the loading screen
        uint64_t soundSent = 0;
        std::vector<int16_t> silence;
        // The span's sound up to sample `end`, or as much of it as the mixer
        // has made, to go with the next frame.
        auto soundUpTo = [&](uint64_t end, const int16_t** samples, size_t* count) {
            const uint64_t silent = loadingFrames * kRate / static_cast<uint64_t>(o.fps);
            const uint64_t kept = sound.size() / 2;
            if (inSong) end = std::min(end, silent + (kept > s0 ? kept - s0 : 0));
            *count = end > soundSent ? static_cast<size_t>(end - soundSent) : 0;
            if (!inSong) {
                if (silence.size() < *count * 2) silence.resize(*count * 2, 0);
                *samples = silence.data();
            } else {
                *samples = sound.data() + (s0 + soundSent - silent) * 2;
            }
            soundSent += *count;
        };
        // One frame of `pixels` to every output; `when` labels it in the
        // checksum list.
        auto emit = [&](const std::string& when) {
            const auto t0 = std::chrono::steady_clock::now();
            if (drawing) {
                const uint64_t h = checksum(pixels.data(), pixels.size());
                framesHash = checksum(reinterpret_cast<const uint8_t*>(&h), sizeof h, framesHash);
                if (hashFile) {
                    std::fprintf(hashFile, "%llu %s %016llx\n", static_cast<unsigned long long>(frames), when.c_str(),
                                 static_cast<unsigned long long>(h));
                }
            }
            const int16_t* samples = nullptr;
            size_t count = 0;
            if (!o.out.empty()) {
                const uint64_t fps = static_cast<uint64_t>(o.fps);
                soundUpTo(inSong ? loadingFrames * kRate / fps + (frames + 1 - loadingFrames) * kRate / fps
                                 : (frames + 1) * kRate / fps,
                          &samples, &count);
            }
            if (!o.out.empty() && !encoder.Write(pixels.data(), samples, count)) {
                encoderStopped = true;
                return false;
            }
            if (!o.framesDir.empty()) {
                char name[32];
                std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frames));
                if (!png::WriteRgb(o.framesDir + name, pixels.data(), o.width, o.height)) {
                    std::fprintf(stderr, "invtro-capture: cannot write %s%s\n", o.framesDir.c_str(), name);
                    return false;
                }
            }
            t.encode += since(t0);
            frames++;
            return true;
        };

        // The capture never needs a visible window.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::SetMessageHook(messageToStderr);
        frames::FrameDriver driver;
        // The loading screen, before the song starts: the program presents
        // twice per loading pass, so at 60 Hz a pass is on screen 1/30 s.
        uint64_t loadingPasses = 0;
        auto loadingPass = [&] {
            loadingPasses++;
            const auto t0 = std::chrono::steady_clock::now();
            driver.ReadFrame(&pixels);
            t.readback += since(t0);
            while (result == kExitOk && frames < loadingPasses * static_cast<uint64_t>(o.fps) / 30) {
                if (!emit("- loading")) result = kExitFailed;
            }
        };
        const bool started = driver.Start(false, o.width, o.height,
                                          o.loading ? std::function<void()>(loadingPass) : std::function<void()>());
        if (!started || !OutputDevice() || OutputBlockFrames() == 0) {
            std::fprintf(stderr, "invtro-capture: no GL: the program could not open its window and GL context\n");
            if (hashFile) std::fclose(hashFile);
            encoder.Close();
            // Nothing was captured: no empty file may look like a result.
            for (const std::string* path : {&o.out, &o.wavPath, &o.hashPath}) {
                if (!path->empty()) std::remove(path->c_str());
            }
            platform::Shutdown();
            return kExitNoGl;
        }
        loadingFrames = frames;
        inSong = true;
        const uint64_t blockFrames = OutputBlockFrames();
        uint64_t block = 0;
        auto keep = [&](const int16_t* samples) {
            if (samples) sound.insert(sound.end(), samples, samples + blockFrames * 2);
            return samples != nullptr;
        };
        // Moves the audible block on to `target`, keeping every block's sound.
        auto moveTo = [&](uint64_t target) {
            const auto t0 = std::chrono::steady_clock::now();
            bool ok = true;
            while (ok && block < target) ok = keep(RenderBlock(++block));
            driver.devicePosition = block * blockFrames * 4;
            t.sound += since(t0);
            return ok;
        };
        keep(RenderBlock(0));

        if (o.from.kind == Mark::kPosition) {
            while (driver.Position() < o.from.value && block < kMaxBlocks) moveTo(block + 1);
            s0 = block * blockFrames;
        } else {
            s0 = static_cast<uint64_t>(o.from.value) * kSamplesPerMs;
        }
        const uint64_t endEstimate = static_cast<uint64_t>(expectedMs(o.to)) * kSamplesPerMs;
        Progress progress(!o.quiet, endEstimate > s0 ? (endEstimate - s0) * o.fps / kRate : 1);

        const auto loopStart = std::chrono::steady_clock::now();
        bool inTail = false;
        uint64_t tailStart = 0;
        while (result == kExitOk) {
            if (quitAsked()) {
                interrupted = true;
                break;
            }
            const uint64_t sk = s0 + (frames - loadingFrames) * kRate / static_cast<uint64_t>(o.fps);
            if (!moveTo(sk / blockFrames) || block >= kMaxBlocks) {
                std::fprintf(stderr, "invtro-capture: the sound stopped before the span's end\n");
                result = kExitFailed;
                break;
            }
            const SongPosition position = driver.Position();
            if (o.to.kind == Mark::kTime && sk >= static_cast<uint64_t>(o.to.value) * kSamplesPerMs) break;
            if (o.to.kind == Mark::kPosition && position >= o.to.value) break;
            if (o.to.kind == Mark::kShowEnd) {
                if (!inTail && position >= timeline::kShowEnd) {
                    inTail = true;
                    tailStart = sk;
                }
                if (inTail && (sk - tailStart >= kTailMs * kSamplesPerMs || position < timeline::kShowEnd)) break;
            }
            if (frames == loadingFrames) firstPosition = position;
            lastPosition = position;
            if (drawing && !inTail) {
                // The show's last frames hold the picture it ended on.
                auto t0 = std::chrono::steady_clock::now();
                const bool shown = driver.Frame();
                // The GL draws when asked for the pixels; waiting here tells
                // drawing and reading back apart.
                glFinish();
                t.draw += since(t0);
                t0 = std::chrono::steady_clock::now();
                if (shown) driver.ReadFrame(&pixels);
                t.readback += since(t0);
                t0 = std::chrono::steady_clock::now();
                driver.Swap();
                t.draw += since(t0);
                if (!shown && o.to.kind == Mark::kShowEnd) {
                    inTail = true;
                    tailStart = sk;
                }
            }
            char when[48];
            std::snprintf(when, sizeof when, "%.3f %u:%u", static_cast<double>(sk) * 1000.0 / kRate, position >> 16,
                          position & 0xFFFF);
            if (!emit(when)) {
                result = kExitFailed;
                break;
            }
            progress.Frame(frames - loadingFrames, since(loopStart));
        }
        progress.Done();
        // The sound to the end of the last frame.
        const uint64_t sEnd = s0 + (frames - loadingFrames) * kRate / static_cast<uint64_t>(o.fps);
        if (result == kExitOk && sEnd > s0) moveTo((sEnd - 1) / blockFrames);
        if (result == kExitOk && frames == loadingFrames && !interrupted) {
            std::fprintf(stderr, "invtro-capture: the span from --from to --to holds no frame\n");
            result = kExitBadArguments;
        }
        if (hashFile && std::fclose(hashFile) != 0 && result == kExitOk) {
            std::fprintf(stderr, "invtro-capture: cannot write %s\n", o.hashPath.c_str());
            result = kExitFailed;
        }
        if (result == kExitOk && sEnd > sound.size() / 2) {
            std::fprintf(stderr, "invtro-capture: the sound is shorter than the picture\n");
            result = kExitFailed;
        }
        const uint64_t silent = loadingFrames * kRate / static_cast<uint64_t>(o.fps);
        if (result == kExitOk && !o.out.empty()) {
            // The rest of the last frames' sound.
            const int16_t* samples = nullptr;
            size_t count = 0;
            soundUpTo(silent + (sEnd - s0), &samples, &count);
            if (!encoder.Write(nullptr, samples, count)) encoderStopped = true;
        }
        const auto finishStart = std::chrono::steady_clock::now();
        // The encoder may take the last frames into its pipes and fail only
        // when it ends.
        if (!o.out.empty() && !encoder.Close() && result != kExitBadArguments) encoderStopped = true;
        if (encoderStopped) {
            std::fprintf(stderr, "invtro-capture: the encoder stopped at frame %llu; its messages are above\n",
                         static_cast<unsigned long long>(frames));
            result = kExitFailed;
        }
        t.encoderCpu = encoder.cpuSeconds;
        t.convertCpu = encoder.convertCpu;
        t.pipeCpu = encoder.pipeCpu;
        t.encoderWait = encoder.waitSeconds;
        if (result == kExitOk && !o.wavPath.empty()) {
            // Silence under the loading screen, then the span's samples.
            std::vector<int16_t> spanSound(silent * 2, 0);
            spanSound.insert(spanSound.end(), sound.begin() + static_cast<long>(s0 * 2),
                             sound.begin() + static_cast<long>(sEnd * 2));
            if (!WriteWav(o.wavPath, spanSound.data(), spanSound.size() / 2, kRate)) {
                std::fprintf(stderr, "invtro-capture: cannot write %s\n", o.wavPath.c_str());
                result = kExitFailed;
            }
        }
        t.finish = since(finishStart);
    }
    platform::Shutdown();
    if (!o.out.empty() && result != kExitOk) std::remove(o.out.c_str());

    t.processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    t.mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    t.frames = frames;
    t.seconds = static_cast<double>(frames) / o.fps;
    t.total = since(started);
    if (timings) *timings = t;
    if (result == kExitOk && interrupted) result = kExitInterrupted;
    auto tellInterrupted = [&] {
        if (result != kExitInterrupted) return;
        std::fprintf(stderr, "invtro-capture: interrupted at frame %llu (order %u row %u); the outputs hold the span up to there\n",
                     static_cast<unsigned long long>(frames), lastPosition >> 16, lastPosition & 0xFFFF);
    };
    if ((result != kExitOk && result != kExitInterrupted) || o.quiet) {
        tellInterrupted();
        return result;
    }

    std::string written;
    auto add = [&](const std::string& what) { written += (written.empty() ? "" : ", ") + what; };
    if (!o.out.empty()) {
        struct stat st;
        char size[32] = "?";
        if (stat(o.out.c_str(), &st) == 0) std::snprintf(size, sizeof size, "%.1f MB", st.st_size / 1e6);
        add(o.out + " (" + size + ")");
    }
    if (!o.framesDir.empty()) add(std::to_string(frames) + " PNG files in " + o.framesDir);
    if (!o.wavPath.empty()) add("sound in " + o.wavPath);
    if (!o.hashPath.empty()) add("checksums in " + o.hashPath);
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "%llu frames, %d x %d at %d fps, %.3f s from order %u row %u to order %u row %u, in %s (%.1f fps)",
                  static_cast<unsigned long long>(frames), o.width, o.height, o.fps, t.seconds, firstPosition >> 16,
                  firstPosition & 0xFFFF, lastPosition >> 16, lastPosition & 0xFFFF, clockText(t.total).c_str(),
                  t.total > 0 ? static_cast<double>(frames) / t.total : 0.0);
    std::fprintf(stderr, "invtro-capture: wrote %s: %s", written.c_str(), summary);
    if (drawing) std::fprintf(stderr, "; frames checksum %016llx", static_cast<unsigned long long>(framesHash));
    std::fprintf(stderr, "\n");
    tellInterrupted();
    return result;
}

}  // namespace capture
