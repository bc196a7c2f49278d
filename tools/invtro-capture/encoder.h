// encoder.h -- the FFmpeg program as the video encoder: raw frames through a
// pipe into an H.264 stream, then that stream and a WAV file muxed into MP4
// with AAC sound.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// The FFmpeg program to run: $INVTRO_FFMPEG, else `ffmpeg` on the PATH.
std::string FfmpegProgram();

// Empty when the program runs and has the H.264 (libx264) and AAC encoders;
// otherwise what is missing, in a sentence.
std::string MissingEncoder(const std::string& program);

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts the encoder writing an H.264 MP4 without sound to `path`, fed
    // width x height RGBA frames at fps.
    bool Open(const std::string& program, const std::string& path, int width, int height, int fps);
    // One frame, top row first; false when the encoder has gone.
    bool Write(const uint8_t* rgba, size_t bytes);
    // Ends the stream and waits for the encoder; true when it succeeded.
    bool Close();
    // CPU seconds the encoder used, known after Close.
    double cpuSeconds = 0;

private:
    pid_t pid = -1;
    int fd = -1;
};

// Muxes the picture of `video` and the sound of `wav` into `out`: the
// picture copied, the sound encoded as AAC. True when FFmpeg succeeded.
bool Mux(const std::string& program, const std::string& video, const std::string& wav, const std::string& out,
         double* cpuSeconds);

// Writes 16-bit stereo samples as a WAV file.
bool WriteWav(const std::string& path, const int16_t* samples, size_t frames, uint32_t rate);

}  // namespace capture
