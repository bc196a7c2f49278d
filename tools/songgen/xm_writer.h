// xm_writer.h -- in-memory model of an XM module and its serialisation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace songgen {

// One pattern cell. note: 0 none, 1..96 C-0..B-7, 97 key off.
struct Cell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;   // volume column byte (0x10..0x50 sets a volume)
    uint8_t effect = 0;
    uint8_t param = 0;
    bool empty() const { return !note && !instrument && !volume && !effect && !param; }
};

struct Pattern {
    int rows = 0;
    int channels = 0;
    std::vector<Cell> cells;  // row-major
    Pattern(int r, int c) : rows(r), channels(c), cells(size_t(r) * c) {}
    Cell& at(int row, int ch) { return cells[size_t(row) * channels + ch]; }
    const Cell& at(int row, int ch) const { return cells[size_t(row) * channels + ch]; }
};

struct Sample {
    std::string name;
    std::vector<int16_t> data;  // frames, in the range of the bit depth (8 bits: -128..127)
    bool sixteenBit = true;
    uint32_t loopStart = 0;     // in frames
    uint32_t loopLength = 0;    // in frames; 0 = no loop
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

struct Instrument {
    std::string name;
    Sample sample;  // one sample per instrument, mapped to every note
};

struct Module {
    std::string name;
    int channels = 0;
    int speed = 6;
    int bpm = 125;
    int restart = 0;
    bool linear = true;
    std::vector<uint8_t> orders;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// Serialises the module as an XM file (format version 0x0104).
std::vector<uint8_t> WriteXm(const Module& m);

}  // namespace songgen
