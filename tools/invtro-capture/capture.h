// capture.h -- the show recorded frame by frame from the virtual audio
// device: frame k is drawn with the sound k / fps seconds past the span's
// start audible, and the sound of the span is the mixer's own samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "harness/when.h"

namespace capture {

enum ExitCode {
    kExitOk = 0,
    kExitFailed = 1,        // the capture started but could not finish
    kExitBadArguments = 2,
    kExitNoEncoder = 3,
    kExitUnwritable = 4,
    kExitNoGl = 5,
    kExitNoPictures = 6,  // Data/ is not in the current folder
    kExitInterrupted = 7, // Ctrl+C or SIGTERM: the outputs hold the span up to there
};

struct Options {
    std::string out;         // MP4 file; empty for none
    std::string framesDir;   // PNG sequence; empty for none
    std::string wavPath;     // the sound alone; empty for none
    std::string hashPath;    // one checksum line per frame; empty for none
    int fps = 60;
    int width = 640;
    int height = 480;
    when::Point from = {when::kAudioTime, 0};
    std::optional<when::Point> to;  // none: the show's end and its release
    bool loading = false;    // the loading screen first, over silence
    bool quiet = false;
};

// The --help text.
std::string Usage();

// Reads the command line. On false, *code says what to do: kExitOk for
// --help (the usage is printed), kExitBadArguments otherwise (the problem
// and the usage are printed).
bool ParseArguments(int argc, char** argv, Options* options, int* code);

// Where the time went: wall-clock seconds of the capture's main thread, and
// CPU seconds of the threads and processes that share the cores.
struct Timings {
    double draw = 0;         // the scenes' frame and the present
    double readback = 0;     // glReadPixels and the row flip
    double sound = 0;        // the mixer's blocks
    double encode = 0;       // handing frames to the encoder, PNG and hash writing
    double encoderWait = 0;  // of that, waiting for the encoder's writer thread
    double finish = 0;       // the encoder's flush after the last frame
    double total = 0;
    double processCpu = 0;   // this process, every thread (the GL's own included)
    double mainCpu = 0;      // the main thread: drawing, reading back, the rest
    double convertCpu = 0;   // the writer thread converting frames to I420
    double pipeCpu = 0;      // the writer thread writing into the encoder's pipes
    double encoderCpu = 0;   // the encoder's process: H.264, AAC and the MP4
    uint64_t frames = 0;
    double seconds = 0;      // span length
};

// Runs the capture; returns an ExitCode. Progress and the final line go to
// stderr unless options.quiet.
int Run(const Options& options, Timings* timings);

}  // namespace capture
