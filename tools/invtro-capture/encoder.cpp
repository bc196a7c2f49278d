// encoder.cpp -- FFmpeg run as a child process: pipes in for the frames and
// the sound, its messages on our stderr, its exit status and CPU time read
// with wait4; a writer thread converts and writes the frames.
#include "encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "yuv.h"

namespace capture {

namespace {

// The pipe's capacity is raised, so that a small frame goes in with one
// write while the encoder works on the one before.
constexpr int kPipeBytes = 1 << 20;
// The backlog of converted pictures the writer may hold while FFmpeg reads
// sound: two seconds at 60 fps, and no more than 256 MB.
constexpr size_t kBacklogFrames = 120;
constexpr size_t kBacklogBytes = size_t{256} << 20;

// Starts args with its stdin (in == true) or stdout (in == false) on a pipe
// whose other end is returned in *fd; with soundFd, also a pipe into its
// file descriptor 3. stderr is kept or silenced.
pid_t spawn(const std::vector<std::string>& args, bool in, bool keepStderr, int* fd, int* soundFd = nullptr) {
    int ends[2], sound[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    if (soundFd && pipe2(sound, O_CLOEXEC) != 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // A process group of its own: Ctrl+C in the terminal reaches the
        // capture alone, which then ends the file properly.
        setpgid(0, 0);
        // Above the targets first, so that no end already is 0 or 3 (dup2
        // onto itself would keep its close-on-exec flag).
        const int main = fcntl(in ? ends[0] : ends[1], F_DUPFD_CLOEXEC, 10);
        const int extra = soundFd ? fcntl(sound[0], F_DUPFD_CLOEXEC, 10) : -1;
        dup2(main, in ? 0 : 1);
        if (soundFd) dup2(extra, 3);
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
    if (soundFd) close(sound[0]);
    if (pid < 0) {
        close(in ? ends[1] : ends[0]);
        if (soundFd) close(sound[1]);
        return -1;
    }
    *fd = in ? ends[1] : ends[0];
    if (soundFd) *soundFd = sound[1];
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

double threadCpu() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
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

bool VideoEncoder::Open(const std::string& program, const std::string& path, int frameWidth, int frameHeight,
                        int fps, uint32_t rate) {
    // A write to an encoder that has quit must fail with EPIPE, not end us.
    std::signal(SIGPIPE, SIG_IGN);
    width = frameWidth;
    height = frameHeight;
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) return false;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // x264's superfast preset at CRF 16 with the animation tuning, and
    // veryfast's look-ahead of 10 frames with macroblock trees, which keep
    // the static backgrounds cheap: as close to the drawn frames as
    // veryfast at CRF 16 (the flat colours, the 2D text and the grid's
    // one-pixel lines stay clean) for about 40 % less CPU time and a file
    // about a fifth larger. One thread: the drawing has the other core, and
    // x264's frame threads only add CPU time there. The frames arrive as
    // I420 (BT.601, video range, as tagged). AAC has no 44 000 Hz rate;
    // 48 000 Hz is what players expect.
    // The output is named as a local file: FFmpeg would read a name such as
    // -x.mp4 as an option and pipe:1 or tcp://... as a protocol.
    // FFmpeg opens its inputs one after the other and by default reads
    // seconds of each to learn its format, which is given here: with both
    // fed in step, that would wait for sound that comes only after frames
    // it does not read yet. So it reads the least it can.
    pid = spawn({program, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p",
                 "-s", size, "-framerate", std::to_string(fps), "-probesize", "32", "-thread_queue_size", "64",
                 "-i", "pipe:0", "-f", "s16le", "-ar", std::to_string(rate), "-ac", "2", "-probesize", "32",
                 "-analyzeduration", "1", "-thread_queue_size", "64", "-i", "pipe:3",
                 "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "superfast", "-tune", "animation",
                 "-crf", "16", "-x264-params", "rc-lookahead=10:mbtree=1", "-threads", "1", "-colorspace",
                 "smpte170m", "-color_range", "tv", "-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-movflags",
                 "+faststart", "-f", "mp4", "file:" + path},
                true, true, &videoFd, &soundFd);
    if (pid < 0) {
        close(wakeFd);
        wakeFd = -1;
        return false;
    }
    fcntl(videoFd, F_SETPIPE_SZ, kPipeBytes);
    // Our ends only: the writer waits on both pipes at once.
    fcntl(videoFd, F_SETFL, fcntl(videoFd, F_GETFL) | O_NONBLOCK);
    fcntl(soundFd, F_SETFL, fcntl(soundFd, F_GETFL) | O_NONBLOCK);
    for (Slot& slot : slots) slot.rgba.resize(static_cast<size_t>(width) * height * 4);
    filled = next = 0;
    closing = failed = false;
    writer = std::thread(&VideoEncoder::writerLoop, this);
    return true;
}

// Takes the next filled slot, if any: its picture converted into *i420
// (left empty for a sound-only slot) and its sound appended to *sound as
// bytes. The slot is free again on return.
bool VideoEncoder::takeSlot(std::vector<uint8_t>* i420, std::vector<uint8_t>* sound) {
    std::unique_lock<std::mutex> lock(mutex);
    if (filled == 0) return false;
    Slot& slot = slots[next];
    lock.unlock();
    const double t0 = threadCpu();
    const size_t pixels = static_cast<size_t>(width) * height;
    i420->clear();
    if (slot.hasPicture && !failed) {
        i420->resize(pixels * 3 / 2);
        RgbaToI420(slot.rgba.data(), width, height, i420->data(), i420->data() + pixels,
                   i420->data() + pixels + pixels / 4);
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(slot.sound.data());
    sound->insert(sound->end(), bytes, bytes + slot.sound.size() * 2);
    convertCpu += threadCpu() - t0;
    lock.lock();
    filled--;
    next ^= 1;
    changed.notify_all();
    return true;
}

void VideoEncoder::writerLoop() {
    const size_t frameBytes = static_cast<size_t>(width) * height * 3 / 2;
    // Enough for FFmpeg's start-up at any size, within a bounded memory.
    const size_t maxBacklog = std::max<size_t>(2, std::min<size_t>(kBacklogFrames, kBacklogBytes / frameBytes));
    std::deque<std::vector<uint8_t>> pictures;  // converted, not yet written
    std::vector<std::vector<uint8_t>> spare;    // written, kept for reuse
    size_t pictureDone = 0;                     // bytes of the front picture written
    std::vector<uint8_t> sound;                 // not yet written
    size_t soundDone = 0;
    for (;;) {
        const bool pending = !pictures.empty() || soundDone < sound.size();
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!pending) changed.wait(lock, [&] { return filled > 0 || closing; });
            if (!pending && filled == 0) return;  // closing, and all is written
        }
        if (pictures.size() < maxBacklog) {
            std::vector<uint8_t> i420;
            if (!spare.empty()) {
                i420.swap(spare.back());
                spare.pop_back();
            }
            const bool took = takeSlot(&i420, &sound);
            if (took && !i420.empty()) {
                pictures.push_back(std::move(i420));
            } else if (i420.capacity() > 0) {
                spare.push_back(std::move(i420));
            }
            if (took) continue;  // every filled slot first: its sound may be what FFmpeg waits for
        }
        if (failed) {  // nothing more goes out; slots are still taken so that Write never waits for ever
            pictures.clear();
            sound.clear();
            soundDone = 0;
            continue;
        }
        const double t0 = threadCpu();
        pollfd fds[3] = {{soundFd, static_cast<short>(soundDone < sound.size() ? POLLOUT : 0), 0},
                         {videoFd, static_cast<short>(pictures.empty() ? 0 : POLLOUT), 0},
                         {wakeFd, POLLIN, 0}};
        bool ok = poll(fds, 3, -1) >= 0 || errno == EINTR;
        if (fds[2].revents & POLLIN) {
            uint64_t count;
            ok = (read(wakeFd, &count, sizeof count) > 0 || errno == EAGAIN) && ok;
        }
        if (ok && (fds[0].revents & (POLLOUT | POLLERR))) {
            const ssize_t n = write(soundFd, sound.data() + soundDone, sound.size() - soundDone);
            ok = n >= 0 || errno == EAGAIN || errno == EINTR;
            soundDone += n > 0 ? static_cast<size_t>(n) : 0;
            if (soundDone == sound.size()) {
                sound.clear();
                soundDone = 0;
            }
        }
        if (ok && (fds[1].revents & (POLLOUT | POLLERR))) {
            const std::vector<uint8_t>& front = pictures.front();
            const ssize_t n = write(videoFd, front.data() + pictureDone, front.size() - pictureDone);
            ok = n >= 0 || errno == EAGAIN || errno == EINTR;
            pictureDone += n > 0 ? static_cast<size_t>(n) : 0;
            if (pictureDone == front.size()) {
                spare.push_back(std::move(pictures.front()));
                pictures.pop_front();
                pictureDone = 0;
            }
        }
        pipeCpu += threadCpu() - t0;
        if (!ok) {
            std::lock_guard<std::mutex> lock(mutex);
            failed = true;
            changed.notify_all();
        }
    }
}

void VideoEncoder::wake() {
    const uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0) {
        // The counter is already non-zero: the writer will wake anyway.
    }
}

bool VideoEncoder::Write(const uint8_t* rgba, const int16_t* sound, size_t soundFrames) {
    if (pid <= 0) return false;
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return filled < 2 || failed; });
    waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (failed) return false;
    Slot& slot = slots[(next + filled) % 2];
    lock.unlock();
    slot.hasPicture = rgba != nullptr;
    if (rgba) std::memcpy(slot.rgba.data(), rgba, slot.rgba.size());
    slot.sound.assign(sound, sound + soundFrames * 2);
    lock.lock();
    filled++;
    changed.notify_all();
    lock.unlock();
    wake();
    return true;
}

bool VideoEncoder::Close() {
    if (pid <= 0) return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
        changed.notify_all();
    }
    wake();
    writer.join();
    close(videoFd);
    close(soundFd);
    close(wakeFd);
    videoFd = soundFd = wakeFd = -1;
    const int code = reap(pid, &cpuSeconds);
    pid = -1;
    return code == 0 && !failed;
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
