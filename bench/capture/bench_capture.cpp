// bench_capture.cpp -- how fast invtro-capture records: a fixed 20 s span at
// 640 x 480, 60 fps, once to MP4 and once to frame checksums only (no
// encoder), each as capture time per second of show, split by stage in wall
// time and in CPU time (the figures that stay put on a busy machine).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture.h"

namespace {

void report(const char* title, const capture::Timings& t) {
    const double other = t.total - t.draw - t.readback - t.sound - t.encode - t.finish;
    auto line = [&](const char* what, double seconds) {
        std::printf("  %-40s %7.2f s  %5.3f s per s of show  %5.2f ms per frame\n", what, seconds, seconds / t.seconds,
                    1000.0 * seconds / static_cast<double>(t.frames));
    };
    std::printf("%s: %llu frames, %.2f s of show\n", title, static_cast<unsigned long long>(t.frames), t.seconds);
    std::printf(" wall clock, the main thread:\n");
    line("drawing (scenes and present)", t.draw);
    line("reading back (glReadPixels, row flip)", t.readback);
    line("sound (mixer blocks)", t.sound);
    line("handing over (copies, checksums)", t.encode - t.encoderWait);
    line("waiting for the encoder's writer", t.encoderWait);
    line("encoder flush after the last frame", t.finish);
    line("start-up, loading and the rest", other);
    line("total", t.total);
    std::printf(" CPU time:\n");
    line("main thread (drawing, reading back, ...)", t.mainCpu);
    line("GL's own threads and the rest", t.processCpu - t.mainCpu - t.convertCpu - t.pipeCpu);
    if (t.encoderCpu > 0) {
        line("writer thread: RGBA to I420", t.convertCpu);
        line("writer thread: writing into the pipes", t.pipeCpu);
        line("encoder process (H.264, AAC, MP4)", t.encoderCpu);
    }
    line("all", t.processCpu + t.encoderCpu);
    std::printf("  capture time / span length: %.3f\n\n", t.total / t.seconds);
}

// One capture in a child process of its own (the platform layer starts
// once per process); its timings come back through a pipe.
bool runOnce(const capture::Options& options, capture::Timings* timings) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(ends[0]);
        capture::Timings t;
        const bool ok = capture::Run(options, &t) == capture::kExitOk;
        const bool sent = ok && write(ends[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
        _exit(sent ? 0 : 1);
    }
    close(ends[1]);
    const bool got = read(ends[0], timings, sizeof *timings) == static_cast<ssize_t>(sizeof *timings);
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "bench-capture.mp4";
    capture::Options options;
    options.quiet = true;
    // Audio time 10 s to 30 s: the grid and credits, the title text and its
    // cube.
    options.from = {when::kAudioTime, 10000};
    options.to = when::Point{when::kAudioTime, 30000};

    capture::Timings mp4;
    options.out = out;
    if (!runOnce(options, &mp4)) {
        std::fprintf(stderr, "bench-capture: the MP4 capture failed\n");
        return 1;
    }
    std::remove(out.c_str());

    capture::Timings frames;
    options.out.clear();
    options.hashPath = out + ".hash";
    if (!runOnce(options, &frames)) {
        std::fprintf(stderr, "bench-capture: the checksum capture failed\n");
        return 1;
    }
    std::remove(options.hashPath.c_str());

    double load[3] = {0, 0, 0};
    const bool known = getloadavg(load, 3) == 3;
    std::printf("bench-capture: 640 x 480 at 60 fps, audio time 10 s to 30 s; load average %s%.2f %.2f %.2f\n\n",
                known ? "" : "unknown ", load[0], load[1], load[2]);
    report("to MP4 (H.264 + AAC through FFmpeg)", mp4);
    report("to frame checksums only (no encoder)", frames);
    // The whole show is 8295 frames (138.25 s); the aim is half of that.
    std::printf("whole show at this rate: %.0f s for 138.25 s of show (aim: at most %.0f s)\n",
                138.25 * mp4.total / mp4.seconds, 138.25 / 2);
    return 0;
}
