// capture.cpp -- the capture: the song moved on block by block on the
// virtual audio device, the real program's frame drawn at each frame's
// audible block and handed to one writer per output (the MP4 through the
// encoder, the PNG files, the checksum list); the blocks' samples kept for
// the sound, which the MP4 takes frame by frame and the WAV file at the end.
#include "capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "encoder.h"
#include "harness/frame_driver.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "png_writer.h"
#include "scenes/timeline.h"
#include "sound/song_render.h"

namespace capture {

std::string Usage() {
    return "usage: invtro-capture [options] [--] OUT.mp4\n"
           "       invtro-capture [options] --frames DIR | --wav OUT.wav | --hash FILE\n"
           "Records the show as the running program shows it, frame by frame from the\n"
           "song's own clock: frame k is what is on screen when the sound k / FPS seconds\n"
           "past the start is audible (k / FPS s of audio time). By default from the\n"
           "song's start to the show's end (order 17, row 95), then up to 2 s of the\n"
           "song's release over the last frame.\n"
           "  --fps N        frames per second, 1 to 120 (default 60)\n"
           "  --size WxH     picture size, 4:3 and even, 160x120 to 4096x3072 (default\n"
           "                 640x480); the scenes are drawn at that size\n"
           "  --from WHEN    start of the span (default the song's start, audio:0s)\n"
           "  --to WHEN      end of the span, not included (default the show's end and\n"
           "                 the release; `end` says so)\n"
           "  --loading      start with the loading screen, as the program does after\n"
           "                 the dialog (one loading pass per 1/30 s, over silence)\n"
           "  --frames DIR   also (or only) write the frames as DIR/frame-NNNNNN.png\n"
           "  --wav FILE     also (or only) write the span's sound as 44 000 Hz WAV\n"
           "  --hash FILE    also (or only) write one checksum line per frame: frame,\n"
           "                 audio time in ms, order:row, checksum of the RGBA pixels\n"
           "  --quiet        no progress bar and no final line\n"
           "  --help         this text\n"
           "  --             the next argument is OUT.mp4, even if it starts with -\n" +
           when::Syntax() +
           "OUT.mp4 is H.264 (yuv420p) with AAC sound at 48 000 Hz, encoded by the FFmpeg\n"
           "program ($INVTRO_FFMPEG, else ffmpeg on the PATH). The window is drawn off\n"
           "screen (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise).\n"
           "Exit codes: 0 done, 1 failed while capturing, 2 bad arguments, 3 no encoder,\n"
           "4 an output cannot be written, 5 no GL, 6 the pictures (Data/) are not in the\n"
           "current folder, 7 interrupted (Ctrl+C or SIGTERM): the outputs are finished\n"
           "and hold the span up to there.\n";
}

namespace {

constexpr uint32_t kRate = 44000;
constexpr uint32_t kSamplesPerMs = kRate / 1000;
constexpr uint64_t samplesIn(uint32_t ms) { return static_cast<uint64_t>(ms) * kSamplesPerMs; }
// The song's release after the show's end, cut short where the song would
// start over.
constexpr uint32_t kTailMs = 2000;
// No span is longer than a few rounds of the song.
constexpr uint64_t kMaxBlocks = 3 * 60 * 50 * 5;
constexpr uint64_t kChecksumStart = 0xcbf29ce484222325ull;

// ---------------------------------------------------------------------------
// The command line

int bad(const std::string& problem) {
    std::fprintf(stderr, "invtro-capture: %s\n%s", problem.c_str(), Usage().c_str());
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

bool parseSize(const char* text, int* width, int* height) {
    unsigned long w = 0, h = 0;
    const char* rest = nullptr;
    if (!parseUnsigned(text, 100000, &w, &rest) || (*rest != 'x' && *rest != 'X')) return false;
    if (!parseUnsigned(rest + 1, 100000, &h, &rest) || *rest) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// A WAV file alone needs no picture.
bool drawsFrames(const Options& o) { return !o.out.empty() || !o.framesDir.empty() || !o.hashPath.empty(); }

// Audio ms at which the span's end is expected, at the timeline's pace.
uint32_t expectedEndMs(const std::optional<when::Point>& to) {
    if (!to) return timeline::MsAt(timeline::kShowEnd) + kTailMs;
    switch (to->kind) {
    case when::kPosition: return timeline::MsAt(to->value);
    case when::kSongTime: return when::AudioMsAtSongMs(to->value);
    case when::kAudioTime: break;
    }
    return to->value;
}

// ---------------------------------------------------------------------------
// Helpers

std::string clockText(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// Checksum of a frame's bytes, a word at a time (FNV-1a's constants).
uint64_t checksum(const uint8_t* bytes, size_t size, uint64_t h = kChecksumStart) {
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


// ---------------------------------------------------------------------------
// The span: the capture's frames on its sound. The sound under the frames
// is silence under the loading screen, then the song's own samples from
// `start`; each frame covers kRate / fps samples of it. Every step from
// frames to samples is taken here.

struct Span {
    uint64_t fps = 60;
    uint64_t loadingFrames = 0;  // the loading screen's, before the song's
    uint64_t start = 0;          // the song's sample under the first song frame

    // Samples of silence under the loading screen.
    uint64_t Silence() const { return loadingFrames * kRate / fps; }
    // Samples of the sound under the first n frames.
    uint64_t SoundUnder(uint64_t n) const {
        return n <= loadingFrames ? n * kRate / fps : Silence() + (n - loadingFrames) * kRate / fps;
    }
    // The song's sample audible when frame n (n >= loadingFrames) is drawn,
    // which is also where the song's part of SoundUnder(n) ends.
    uint64_t SongSample(uint64_t n) const { return start + (n - loadingFrames) * kRate / fps; }
    // Frames over that many of the song's samples.
    uint64_t FramesOver(uint64_t samples) const { return samples * fps / kRate; }
    // Frames of the loading screen after that many loading passes: the
    // program presents twice per pass, so at 60 Hz a pass is on screen for
    // 1/30 s.
    uint64_t LoadingFramesAfter(uint64_t passes) const { return passes * fps / 30; }
};

// The song moved on block by block on the virtual device; every block's
// samples are kept from the song's start.
class SongSound {
public:
    explicit SongSound(frames::FrameDriver* driver) : driver(driver) {}

    // The first block, audible as the song starts.
    void Start() {
        blockFrames = OutputBlockFrames();
        keep(RenderBlock(0));
    }
    // Moves the audible block on to `target`; false when the mixer made no
    // block.
    bool MoveTo(uint64_t target) {
        bool ok = true;
        while (ok && block < target) ok = keep(RenderBlock(++block));
        driver->devicePosition = block * blockFrames * 4;
        return ok;
    }
    uint64_t Block() const { return block; }
    uint64_t BlockOf(uint64_t sample) const { return sample / blockFrames; }
    uint64_t FirstSampleOfBlock() const { return block * blockFrames; }
    // The song's samples mixed so far.
    uint64_t Mixed() const { return samples.size() / 2; }
    // How much of the span's sound is mixed.
    uint64_t SpanMixed(const Span& span) const {
        return span.Silence() + (Mixed() > span.start ? Mixed() - span.start : 0);
    }
    // The span's sound from sample `from` to `to`, at most SpanMixed().
    void SpanSound(const Span& span, uint64_t from, uint64_t to, std::vector<int16_t>* out) const {
        out->assign(static_cast<size_t>(to - from) * 2, 0);
        const uint64_t silence = span.Silence();
        const uint64_t first = std::max(from, silence);
        if (first >= to) return;
        assert(span.start + (to - silence) <= Mixed());
        std::memcpy(out->data() + (first - from) * 2, samples.data() + (span.start + first - silence) * 2,
                    static_cast<size_t>(to - first) * 4);
    }

private:
    bool keep(const int16_t* block) {
        if (block) samples.insert(samples.end(), block, block + blockFrames * 2);
        return block != nullptr;
    }

    frames::FrameDriver* driver;
    uint64_t blockFrames = 0;
    uint64_t block = 0;  // the audible one
    std::vector<int16_t> samples;
};

// ---------------------------------------------------------------------------
// One writer per output

// The checksum of every frame: the list (--hash) and one over all frames.
class Checksums {
public:
    Checksums() = default;
    ~Checksums() { Close(); }
    Checksums(const Checksums&) = delete;
    Checksums& operator=(const Checksums&) = delete;

    void Open(const std::string& path) {
        if (!path.empty()) file = std::fopen(path.c_str(), "w");
    }
    // `label` is the frame's audio time and position.
    void Add(uint64_t frame, const std::string& label, const std::vector<uint8_t>& pixels) {
        const uint64_t h = checksum(pixels.data(), pixels.size());
        all = checksum(reinterpret_cast<const uint8_t*>(&h), sizeof h, all);
        if (file) {
            std::fprintf(file, "%llu %s %016llx\n", static_cast<unsigned long long>(frame), label.c_str(),
                         static_cast<unsigned long long>(h));
        }
    }
    // False when the list could not be written.
    bool Close() {
        if (!file) return true;
        const bool ok = std::fclose(file) == 0;
        file = nullptr;
        return ok;
    }

    uint64_t all = kChecksumStart;

private:
    FILE* file = nullptr;
};

// DIR/frame-NNNNNN.png, one per frame.
bool writePng(const std::string& dir, uint64_t frame, const std::vector<uint8_t>& pixels, int width, int height) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
    if (png::WriteRgb(dir + name, pixels.data(), width, height)) return true;
    std::fprintf(stderr, "invtro-capture: cannot write %s%s\n", dir.c_str(), name);
    return false;
}

// The MP4 through the encoder: each frame with the span's sound up to its
// end, as far as the mixer has made it.
class Mp4File {
public:
    bool Open(const std::string& program, const std::string& path, int width, int height, int fps) {
        return encoder.Open(program, path, width, height, fps, kRate);
    }
    // `rgba` null: sound only. False once the encoder has gone.
    bool Add(const uint8_t* rgba, const Span& span, const SongSound& sound, uint64_t soundEnd) {
        const uint64_t end = std::max(sent, std::min(soundEnd, sound.SpanMixed(span)));
        sound.SpanSound(span, sent, end, &chunk);
        sent = end;
        return encoder.Write(rgba, chunk.data(), chunk.size() / 2);
    }
    bool Close() { return encoder.Close(); }

    VideoEncoder encoder;

private:
    uint64_t sent = 0;  // samples of the span's sound
    std::vector<int16_t> chunk;
};

// The span's sound under `frames` frames as a WAV file.
bool writeWav(const std::string& path, const Span& span, const SongSound& sound, uint64_t frames) {
    std::vector<int16_t> samples;
    sound.SpanSound(span, 0, span.SoundUnder(frames), &samples);
    if (WriteWav(path, samples.data(), samples.size() / 2, kRate)) return true;
    std::fprintf(stderr, "invtro-capture: cannot write %s\n", path.c_str());
    return false;
}

// ---------------------------------------------------------------------------
// The capture

struct Summary {
    uint64_t frames;
    SongPosition first, last;
    uint64_t checksum;  // over all frames
    bool interrupted;
};

class Capture {
public:
    explicit Capture(const Options& options)
        : o(options),
          drawing(drawsFrames(o)),
          sound(&driver),
          pixels(static_cast<size_t>(o.width) * o.height * 4, 0) {
        span.fps = static_cast<uint64_t>(o.fps);
    }

    // Records the span into the outputs; an ExitCode, kExitOk also when
    // interrupted.
    int Record(const std::string& ffmpeg) {
        if (!o.out.empty() && !mp4.Open(ffmpeg, o.out, o.width, o.height, o.fps)) {
            std::fprintf(stderr, "invtro-capture: cannot start %s\n", ffmpeg.c_str());
            return kExitFailed;
        }
        checksums.Open(o.hashPath);
        if (!startProgram()) {
            std::fprintf(stderr, "invtro-capture: no GL: the program could not open its window and GL context\n");
            checksums.Close();
            mp4.Close();
            // Nothing was captured: no empty file may look like a result.
            for (const std::string* path : {&o.out, &o.wavPath, &o.hashPath}) {
                if (!path->empty()) std::remove(path->c_str());
            }
            return kExitNoGl;
        }
        findStart();
        const uint64_t endEstimate = samplesIn(expectedEndMs(o.to));
        Progress progress(!o.quiet, endEstimate > span.start ? span.FramesOver(endEstimate - span.start) : 1);
        const auto loopStart = std::chrono::steady_clock::now();
        while (result == kExitOk) {
            if (quitAsked()) {
                interrupted = true;
                break;
            }
            const uint64_t sample = span.SongSample(frames);
            if (!moveSound(sound.BlockOf(sample)) || sound.Block() >= kMaxBlocks) {
                std::fprintf(stderr, "invtro-capture: the sound stopped before the span's end\n");
                result = kExitFailed;
                break;
            }
            const SongPosition position = driver.Position();
            if (pastEnd(sample, position)) break;
            if (frames == span.loadingFrames) firstPosition = position;
            lastPosition = position;
            // The show's last frames hold the picture it ended on.
            if (drawing && !inTail) draw(sample);
            char label[48];
            std::snprintf(label, sizeof label, "%.3f %u:%u", static_cast<double>(sample) * 1000.0 / kRate,
                          position >> 16, position & 0xFFFF);
            if (!emit(label)) {
                result = kExitFailed;
                break;
            }
            progress.Frame(frames - span.loadingFrames, since(loopStart));
        }
        progress.Done();
        return finish();
    }

    // What the final line tells.
    Summary Done() const { return {frames, firstPosition, lastPosition, checksums.all, interrupted}; }

    Timings t;

private:
    // The program started on the virtual device, with the loading screen's
    // frames when asked for.
    bool startProgram() {
        // The capture never needs a visible window.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::SetMessageHook(messageToStderr);
        std::function<void()> afterLoadingPass;
        if (o.loading) afterLoadingPass = [this] { loadingPass(); };
        if (!driver.Start(false, o.width, o.height, afterLoadingPass) || !OutputDevice() || OutputBlockFrames() == 0) {
            return false;
        }
        span.loadingFrames = frames;
        sound.Start();
        return true;
    }

    // The loading screen's frames for the pass just made.
    void loadingPass() {
        loadingPasses++;
        const auto t0 = std::chrono::steady_clock::now();
        driver.ReadFrame(&pixels);
        t.readback += since(t0);
        while (result == kExitOk && frames < span.LoadingFramesAfter(loadingPasses)) {
            span.loadingFrames = frames + 1;
            if (!emit("- loading")) result = kExitFailed;
        }
    }

    // The span's first sample: --from's audio time, or the first block at
    // --from's position or song time.
    void findStart() {
        const when::Point& from = o.from;
        if (from.kind == when::kAudioTime) {
            span.start = samplesIn(from.value);
            return;
        }
        auto before = [&] { return from.kind == when::kPosition ? driver.Position() < from.value
                                                                 : driver.Time() < from.value; };
        while (before() && sound.Block() < kMaxBlocks) moveSound(sound.Block() + 1);
        span.start = sound.FirstSampleOfBlock();
    }

    bool moveSound(uint64_t block) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = sound.MoveTo(block);
        t.sound += since(t0);
        return ok;
    }

    // Whether the frame at the song's `sample`, at `position`, lies past the
    // span: --to reached, or the release after the show's end over.
    bool pastEnd(uint64_t sample, SongPosition position) {
        if (o.to) {
            switch (o.to->kind) {
            case when::kPosition: return position >= o.to->value;
            case when::kSongTime: return driver.Time() >= o.to->value;
            case when::kAudioTime: break;
            }
            return sample >= samplesIn(o.to->value);
        }
        if (!inTail && position >= timeline::kShowEnd) startTail(sample);
        return inTail && (sample - tailStart >= samplesIn(kTailMs) || position < timeline::kShowEnd);
    }

    void startTail(uint64_t sample) {
        inTail = true;
        tailStart = sample;
    }

    // The program's frame at the audible block into `pixels`; a frame past
    // the show's end keeps the one before.
    void draw(uint64_t sample) {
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
        if (!shown && !o.to) startTail(sample);
    }

    // `pixels` as the next frame to every output.
    bool emit(const std::string& label) {
        const auto t0 = std::chrono::steady_clock::now();
        if (drawing) checksums.Add(frames, label, pixels);
        if (!o.out.empty() && !mp4.Add(pixels.data(), span, sound, span.SoundUnder(frames + 1))) {
            encoderStopped = true;
            return false;
        }
        if (!o.framesDir.empty() && !writePng(o.framesDir, frames, pixels, o.width, o.height)) return false;
        t.encode += since(t0);
        frames++;
        return true;
    }

    // Ends every output at the last frame.
    int finish() {
        const uint64_t songEnd = span.SongSample(frames);
        if (result == kExitOk && songEnd > span.start) moveSound(sound.BlockOf(songEnd - 1));
        if (result == kExitOk && frames == span.loadingFrames && !interrupted) {
            std::fprintf(stderr, "invtro-capture: the span from --from to --to holds no frame\n");
            result = kExitBadArguments;
        }
        if (!checksums.Close() && result == kExitOk) {
            std::fprintf(stderr, "invtro-capture: cannot write %s\n", o.hashPath.c_str());
            result = kExitFailed;
        }
        if (result == kExitOk && songEnd > sound.Mixed()) {
            std::fprintf(stderr, "invtro-capture: the sound is shorter than the picture\n");
            result = kExitFailed;
        }
        // The rest of the last frames' sound.
        if (result == kExitOk && !o.out.empty() && !mp4.Add(nullptr, span, sound, span.SoundUnder(frames))) {
            encoderStopped = true;
        }
        const auto finishStart = std::chrono::steady_clock::now();
        // The encoder may take the last frames into its pipes and fail only
        // when it ends.
        if (!o.out.empty() && !mp4.Close() && result != kExitBadArguments) encoderStopped = true;
        if (encoderStopped) {
            std::fprintf(stderr, "invtro-capture: the encoder stopped at frame %llu; its messages are above\n",
                         static_cast<unsigned long long>(frames));
            result = kExitFailed;
        }
        t.encoderCpu = mp4.encoder.cpuSeconds;
        t.convertCpu = mp4.encoder.convertCpu;
        t.pipeCpu = mp4.encoder.pipeCpu;
        t.encoderWait = mp4.encoder.waitSeconds;
        if (result == kExitOk && !o.wavPath.empty() && !writeWav(o.wavPath, span, sound, frames)) {
            result = kExitFailed;
        }
        t.finish = since(finishStart);
        return result;
    }

    const Options& o;
    const bool drawing;  // the frames are drawn for some output
    uint64_t frames = 0;
    SongPosition firstPosition = 0, lastPosition = 0;
    bool interrupted = false;  // the span ends where Ctrl+C came
    Span span;
    frames::FrameDriver driver;
    SongSound sound;
    Checksums checksums;
    Mp4File mp4;
    std::vector<uint8_t> pixels;
    uint64_t loadingPasses = 0;
    int result = kExitOk;
    bool encoderStopped = false;
    bool inTail = false;    // in the release after the show's end
    uint64_t tailStart = 0;  // from this song sample
};

// The outputs that cannot be made, before anything is drawn.
int checkOutputs(const Options& o, const std::string& ffmpeg) {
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
    if (drawsFrames(o)) {
        const std::string missing = frames::MissingPicture();
        if (!missing.empty()) {
            std::fprintf(stderr, "invtro-capture: cannot read %s: run it in the folder that holds Data/\n",
                         missing.c_str());
            return kExitNoPictures;
        }
    }
    return kExitOk;
}

// The final line: what was written, the span and the time it took.
void tellWritten(const Options& o, const Summary& done, const Timings& t) {
    std::string written;
    auto add = [&](const std::string& what) { written += (written.empty() ? "" : ", ") + what; };
    if (!o.out.empty()) {
        struct stat st;
        char size[32] = "?";
        if (stat(o.out.c_str(), &st) == 0) std::snprintf(size, sizeof size, "%.1f MB", st.st_size / 1e6);
        add(o.out + " (" + size + ")");
    }
    if (!o.framesDir.empty()) add(std::to_string(done.frames) + " PNG files in " + o.framesDir);
    if (!o.wavPath.empty()) add("sound in " + o.wavPath);
    if (!o.hashPath.empty()) add("checksums in " + o.hashPath);
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "%llu frames, %d x %d at %d fps, %.3f s from order %u row %u to order %u row %u, in %s (%.1f fps)",
                  static_cast<unsigned long long>(done.frames), o.width, o.height, o.fps, t.seconds, done.first >> 16,
                  done.first & 0xFFFF, done.last >> 16, done.last & 0xFFFF, clockText(t.total).c_str(),
                  t.total > 0 ? static_cast<double>(done.frames) / t.total : 0.0);
    std::fprintf(stderr, "invtro-capture: wrote %s: %s", written.c_str(), summary);
    if (drawsFrames(o)) std::fprintf(stderr, "; frames checksum %016llx", static_cast<unsigned long long>(done.checksum));
    std::fprintf(stderr, "\n");
}

}  // namespace

bool ParseArguments(int argc, char** argv, Options* o, int* code) {
    *code = kExitBadArguments;
    std::vector<std::string> names;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            std::fputs(Usage().c_str(), stdout);
            *code = kExitOk;
            return false;
        } else if (a == "--") {
            names.insert(names.end(), argv + i + 1, argv + argc);
            break;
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
            if (!hasValue) {
                bad(a + " needs a WHEN");
                return false;
            }
            const char* text = argv[++i];
            if (a == "--to" && !std::strcmp(text, "end")) {
                o->to.reset();
                continue;
            }
            when::Point point;
            std::string problem;
            if (!when::Parse(text, &point, &problem)) {
                bad(a + ": " + problem);
                return false;
            }
            if (a == "--from") {
                o->from = point;
            } else {
                o->to = point;
            }
        } else if (a == "--frames" || a == "--wav" || a == "--hash") {
            if (!hasValue || !*argv[i + 1]) {
                bad(a + " needs a path");
                return false;
            }
            (a == "--frames" ? o->framesDir : a == "--wav" ? o->wavPath : o->hashPath) = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            bad("unknown option " + a + " (a file whose name starts with - goes after --)");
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
    if (o->loading && !(o->from.kind == when::kAudioTime && o->from.value == 0)) {
        bad("--loading is for captures from the song's start");
        return false;
    }
    if (o->from.kind == when::kPosition && o->from.value >= timeline::kShowEnd) {
        bad("--from must be before the show's end, order 17 row 95");
        return false;
    }
    if (o->to && o->to->kind == when::kPosition && o->to->value > timeline::kShowEnd) {
        bad("--to must be at or before the show's end, order 17 row 95");
        return false;
    }
    if (o->to && o->from.kind == o->to->kind && o->from.value >= o->to->value) {
        bad("--to must come after --from");
        return false;
    }
    return true;
}

int Run(const Options& o, Timings* timings) {
    const auto started = std::chrono::steady_clock::now();
    const std::string ffmpeg = FfmpegProgram();
    int result = checkOutputs(o, ffmpeg);
    if (result != kExitOk) return result;
    Summary done;
    Timings t;
    {
        // The program ends here, before the platform layer does.
        Capture capture(o);
        result = capture.Record(ffmpeg);
        done = capture.Done();
        t = capture.t;
    }
    platform::Shutdown();
    if (!o.out.empty() && result != kExitOk) std::remove(o.out.c_str());

    t.processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    t.mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    t.frames = done.frames;
    t.seconds = static_cast<double>(done.frames) / o.fps;
    t.total = since(started);
    if (timings) *timings = t;
    if (result == kExitOk && done.interrupted) result = kExitInterrupted;
    if ((result == kExitOk || result == kExitInterrupted) && !o.quiet) tellWritten(o, done, t);
    if (result == kExitInterrupted) {
        std::fprintf(stderr,
                     "invtro-capture: interrupted at frame %llu (order %u row %u); the outputs hold the span up to "
                     "there\n",
                     static_cast<unsigned long long>(done.frames), done.last >> 16, done.last & 0xFFFF);
    }
    return result;
}

}  // namespace capture
