// main.cpp -- songgen: writes the program's song as an XM file, or a small
// level-calibration module for the render script.
#include <cstdio>
#include <cstring>
#include <vector>

#include "compose.h"
#include "xm_writer.h"

namespace {

// One full-scale square wave at full volume: first at the centre pan, then
// hard left. Rendering it tells how loud an outside player mixes compared
// with our mixer, which puts such a note at a quarter of full scale per side
// at the centre and at half on the left when panned hard left.
songgen::Module calibration() {
    songgen::Module m;
    m.name = "level calibration";
    m.channels = 12;
    m.speed = 3;
    m.bpm = 125;
    songgen::Pattern p(64, 12);
    p.at(0, 0) = {49, 1, 0x50, 0xE, 0x88};
    p.at(16, 0) = {0, 0, 0x10, 0, 0};
    p.at(32, 0) = {49, 1, 0x50, 0xE, 0x80};
    p.at(48, 0) = {0, 0, 0x10, 0, 0};
    m.patterns.push_back(p);
    m.orders.push_back(0);
    songgen::Instrument ins;
    ins.name = "square";
    ins.sample.name = "square";
    for (int i = 0; i < 64; ++i) ins.sample.data.push_back(i < 32 ? 32767 : -32767);
    ins.sample.loopLength = 64;
    m.instruments.push_back(ins);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const bool calibrate = argc == 3 && std::strcmp(argv[1], "--calibration") == 0;
    if (argc != 2 && !calibrate) {
        std::fprintf(stderr, "usage: songgen OUTPUT.xm\n       songgen --calibration OUTPUT.xm\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    const std::vector<uint8_t> bytes = songgen::WriteXm(calibrate ? calibration() : songgen::ComposeSong());
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "songgen: cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %zu bytes\n", path, bytes.size());
    return 0;
}
