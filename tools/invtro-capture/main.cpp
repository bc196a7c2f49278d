// main.cpp -- invtro-capture: the show recorded to a video file, a PNG
// sequence or a WAV file, frame-exact against the song.
#include "capture.h"

int main(int argc, char** argv) {
    capture::Options options;
    int code = 0;
    if (!capture::ParseArguments(argc, argv, &options, &code)) return code;
    return capture::Run(options, nullptr);
}
