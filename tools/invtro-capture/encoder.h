// encoder.h -- the FFmpeg program as the encoder: the frames, converted to
// I420 here, through one pipe and the sound through another, into an MP4
// file with H.264 video and AAC sound in a single run.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace capture {

// The FFmpeg program to run: $INVTRO_FFMPEG, else `ffmpeg` on the PATH.
std::string FfmpegProgram();

// Empty when the program runs and has the H.264 (libx264) and AAC encoders;
// otherwise what is missing, in a sentence.
std::string MissingEncoder(const std::string& program);

// A writer thread feeds the encoder, so that the next frame is drawn while
// this one is converted and written: Write copies into one of two slots and
// returns at once unless both are still waiting. The writer converts the
// pictures into a backlog and writes the sound and the pictures as each
// pipe takes them: FFmpeg reads its two inputs in turns of its own choosing,
// and waits for more sound while pictures are queued (at start-up, tens of
// frames' worth), which one blocking write after the other would never send.
class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts the encoder writing `path`, fed width x height frames at fps
    // and 16-bit stereo sound at `rate`.
    bool Open(const std::string& program, const std::string& path, int width, int height, int fps, uint32_t rate);
    // One frame (RGBA, top row first; null for sound only) and the sound
    // that goes with it; false once the encoder has gone.
    bool Write(const uint8_t* rgba, const int16_t* sound, size_t soundFrames);
    // Ends both streams and waits for the encoder; true when it succeeded.
    bool Close();

    // Known after Close: the encoder process's CPU seconds; the writer
    // thread's CPU seconds converting and writing into the pipes; the
    // seconds Write waited for a free slot.
    double cpuSeconds = 0;
    double convertCpu = 0;
    double pipeCpu = 0;
    double waitSeconds = 0;

private:
    struct Slot {
        std::vector<uint8_t> rgba;
        bool hasPicture = false;
        std::vector<int16_t> sound;
    };
    void writerLoop();
    bool takeSlot(std::vector<uint8_t>* i420, std::vector<uint8_t>* sound);
    void wake();

    pid_t pid = -1;
    int videoFd = -1, soundFd = -1;
    int wakeFd = -1;  // tells a writer waiting on the pipes that a slot is filled
    int width = 0, height = 0;
    std::thread writer;
    std::mutex mutex;
    std::condition_variable changed;
    Slot slots[2];
    int filled = 0;  // slots waiting for the writer, from `next`
    int next = 0;    // the slot the writer takes next
    bool closing = false;
    bool failed = false;
};

// Writes 16-bit stereo samples as a WAV file.
bool WriteWav(const std::string& path, const int16_t* samples, size_t frames, uint32_t rate);

}  // namespace capture
