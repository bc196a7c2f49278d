// encoder.cpp -- FFmpeg run as a child process: a pipe in for frames, its
// messages on our stderr, its exit status and CPU time read with wait4.
#include "encoder.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace capture {

namespace {

// The pipe's capacity is raised towards a whole frame so that drawing the
// next frame overlaps encoding this one.
constexpr int kPipeBytes = 1 << 20;

// Starts argv with its stdin (in == true) or stdout (in == false) on a pipe
// whose other end is returned in *fd; stderr is kept or silenced.
pid_t spawn(const std::vector<std::string>& args, bool in, bool keepStderr, int* fd) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(in ? ends[0] : ends[1], in ? 0 : 1);
        close(ends[0]);
        close(ends[1]);
        if (!keepStderr) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in ? ends[0] : ends[1]);
    *fd = in ? ends[1] : ends[0];
    fcntl(*fd, F_SETFD, FD_CLOEXEC);
    return pid;
}

// Waits for the child; its exit code (-1 when it did not exit normally).
int reap(pid_t pid, double* cpuSeconds) {
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return -1;
    }
    if (cpuSeconds) {
        *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string FfmpegProgram() {
    const char* chosen = std::getenv("INVTRO_FFMPEG");
    return chosen && *chosen ? chosen : "ffmpeg";
}

std::string MissingEncoder(const std::string& program) {
    int fd = -1;
    const pid_t pid = spawn({program, "-hide_banner", "-nostdin", "-encoders"}, false, false, &fd);
    if (pid < 0) return "cannot start " + program;
    std::string listing;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) listing.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    if (reap(pid, nullptr) != 0) {
        return "cannot run " + program + " (install FFmpeg, or name the program in INVTRO_FFMPEG)";
    }
    if (listing.find(" libx264 ") == std::string::npos) return program + " has no H.264 encoder (libx264)";
    if (listing.find(" aac ") == std::string::npos) return program + " has no AAC encoder";
    return "";
}

VideoEncoder::~VideoEncoder() {
    if (pid > 0) Close();
}

bool VideoEncoder::Open(const std::string& program, const std::string& path, int width, int height, int fps) {
    // A write to an encoder that has quit must fail with EPIPE, not end us.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // x264 at CRF 16 with the animation tuning keeps the flat colours, the
    // 2D text and the grid's one-pixel lines clean; the veryfast preset
    // costs a third of medium's CPU time for a slightly larger file, which
    // leaves the other core to the drawing. yuv420p so that every player
    // and browser decodes it.
    pid = spawn({program, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
                 size, "-framerate", std::to_string(fps), "-i", "pipe:0", "-an", "-c:v", "libx264", "-preset",
                 "veryfast", "-tune", "animation", "-crf", "16", "-pix_fmt", "yuv420p", "-f", "mp4", path},
                true, true, &fd);
    if (pid < 0) return false;
    fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
    return true;
}

bool VideoEncoder::Write(const uint8_t* rgba, size_t bytes) {
    if (fd < 0) return false;
    while (bytes > 0) {
        const ssize_t n = write(fd, rgba, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        rgba += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool VideoEncoder::Close() {
    if (pid <= 0) return false;
    if (fd >= 0) close(fd);
    fd = -1;
    const int code = reap(pid, &cpuSeconds);
    pid = -1;
    return code == 0;
}

bool Mux(const std::string& program, const std::string& video, const std::string& wav, const std::string& out,
         double* cpuSeconds) {
    // AAC has no 44 000 Hz rate; 48 000 Hz is what players expect.
    int fd = -1;
    const pid_t pid = spawn({program, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", video, "-i", wav,
                             "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k", "-ar",
                             "48000", "-movflags", "+faststart", "-f", "mp4", out},
                            true, true, &fd);
    if (pid < 0) return false;
    close(fd);
    return reap(pid, cpuSeconds) == 0;
}

bool WriteWav(const std::string& path, const int16_t* samples, size_t frames, uint32_t rate) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(frames * 4);
    uint8_t h[44];
    auto put = [&](int at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(h, "RIFF", 4);
    put(4, 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);  // PCM
    put(22, 2, 2);
    put(24, rate, 4);
    put(28, rate * 4, 4);
    put(32, 4, 2);
    put(34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    put(40, dataBytes, 4);
    // Little-endian samples on every machine we build for.
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h && std::fwrite(samples, 4, frames, f) == frames;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace capture
