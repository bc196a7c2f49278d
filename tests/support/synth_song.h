// synth_song.h -- writes XM files from an in-memory description, and
// composes small synthetic songs for tests, tools and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synthsong {

struct Sample {
    std::vector<int16_t> frames;  // stored as 16-bit unless eightBit
    bool eightBit = false;        // stores the high bytes only
    uint8_t loop = 0;             // 0 none, 1 forward, 2 ping-pong
    uint32_t loopStart = 0;       // frames
    uint32_t loopLength = 0;      // frames
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

struct Instrument {
    std::vector<Sample> samples;  // the keymap sends every note to sample 0
};

struct Cell {
    uint8_t note = 0;        // 1..96, 97 key-off
    uint8_t instrument = 0;  // 1-based
    uint8_t volume = 0;      // volume column
    uint8_t effect = 0;
    uint8_t parameter = 0;
};

struct Pattern {
    int rows = 64;
    std::vector<Cell> cells;  // rows x channels, row-major
};

struct Song {
    int channels = 4;
    std::vector<uint8_t> orders;
    int restart = 0;
    bool linear = true;
    int speed = 6;
    int bpm = 125;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// The song as XM file bytes.
std::vector<uint8_t> WriteXm(const Song& song);
// The same bytes behind a u32 little-endian count (the SongBlob form).
std::vector<uint8_t> AsSongBlob(const std::vector<uint8_t>& xm);

// A deterministic song: `channels` voices of synthesised instruments
// (forward, ping-pong and unlooped samples, 8- and 16-bit) over `orders`
// patterns of `rows` rows, with volume-column volumes, arpeggio, vibrato
// and portamento.
Song Compose(int channels, int orders, int rows, int speed, int bpm);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace synthsong
