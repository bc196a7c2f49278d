// song_xm_reader.h -- a small, bounds-checked XM reader for checking the song's shape in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace songtest {

struct XmCell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct XmPattern {
    int rows = 0;
    std::vector<XmCell> cells;  // rows x channels, row-major
};

struct XmSample {
    uint32_t length = 0, loopStart = 0, loopLength = 0;  // in bytes, as stored
    uint8_t volume = 0, type = 0, panning = 0;
    int8_t finetune = 0, relativeNote = 0;
};

struct XmInstrument {
    std::string name;
    int sampleCount = 0;
    uint8_t volumePoints = 0, panningPoints = 0, volumeType = 0, panningType = 0;
    std::vector<XmSample> samples;
};

struct XmModule {
    std::string id, name, tracker;
    uint16_t version = 0;
    int songLength = 0, restart = 0, channels = 0, patternCount = 0, instrumentCount = 0;
    uint16_t flags = 0, speed = 0, bpm = 0;
    std::vector<uint8_t> orders;  // songLength entries
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Parses an XM file; false (with a reason) when anything does not fit the bytes.
bool ReadXm(const std::vector<uint8_t>& bytes, XmModule& out, std::string& error);

}  // namespace songtest
