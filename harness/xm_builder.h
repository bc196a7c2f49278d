// xm_builder.h -- writes small XM files in memory so that each test states
// its song in a few lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/song.h"
#include "sound/song_step.h"

struct XmSongDeleter {
    void operator()(XmSong* song) const { DestroySong(song); }
};
using SongPtr = std::unique_ptr<XmSong, XmSongDeleter>;

struct BuilderSample {
    std::vector<int32_t> frames;   // PCM values (8- or 16-bit range); delta-coded on writing
    bool sixteenBit = false;
    bool rawDeltas = false;        // write `frames` as stored bytes/words unchanged
    uint8_t loopBits = 0;          // type bits 0..1: 1 forward, 2 ping-pong
    uint32_t loopStart = 0;        // frames
    uint32_t loopLength = 0;       // frames
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
    // Header fields written instead of the true values (bytes), for bad files.
    int64_t lengthField = -1, loopStartField = -1, loopLengthField = -1;
    // Zero bytes written after the data (an odd 16-bit byte length in
    // lengthField counts one of them).
    uint32_t trailingBytes = 0;
};

struct BuilderEnvelope {
    std::vector<EnvelopePoint> points;
    uint8_t type = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
};

struct BuilderInstrument {
    std::vector<BuilderSample> samples;
    uint8_t keymap[96] = {};
    BuilderEnvelope volumeEnvelope, panningEnvelope;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;             // the file's value (the loader doubles it)
    int32_t sampleCountField = -1;    // written instead of samples.size()
};

struct BuilderPattern {
    uint32_t rows = 64;
    std::vector<NoteCell> cells;   // rows x channels, filled by Cell()
    bool storeEmpty = false;       // packed size 0 and no data
    int32_t rowsField = -1;        // written instead of rows
    uint32_t headerLength = 9;     // bytes; past 9 the header is padded with zeros
    // The packed size written, when not -1: the data is cut to it or padded
    // to it with zeros.
    int32_t packedSize = -1;
};

class XmBuilder {
public:
    explicit XmBuilder(int channels = 2);

    uint16_t channels;
    uint16_t speed = 6;
    uint16_t bpm = 125;
    uint16_t flags = 1;            // linear frequency table
    uint16_t restart = 0;
    std::vector<uint8_t> orders{0};
    std::vector<BuilderPattern> patterns;
    std::vector<BuilderInstrument> instruments;

    // Adds a pattern of `rows` empty rows; returns its number.
    int AddPattern(uint32_t rows);
    // The cell of pattern p, row r, channel c.
    NoteCell& Cell(int p, uint32_t r, int c);
    // Adds an instrument with one sample mapped to every note.
    int AddInstrument(const BuilderSample& sample);

    std::vector<uint8_t> Bytes() const;
    // SongBlob form: u32 byte count, then the XM bytes.
    std::vector<uint8_t> Blob() const;
    bool WriteFile(const std::string& path) const;
};

// SongBlob form of any byte string.
std::vector<uint8_t> MakeBlob(const std::vector<uint8_t>& bytes);
NoteCell MakeCell(uint8_t note, uint8_t instrument = 0, uint8_t volume = 0, uint8_t effect = 0, uint8_t parameter = 0);
// A 16-bit sample of one period of a sine, looped: at C-4 (8363 Hz) it
// sounds at 8363 / framesPerPeriod Hz.
BuilderSample LoopedSine(int framesPerPeriod, int amplitude);

// The two loading helpers are inline so that programs which only write
// songs (xmgen) need not link the player.

// LoadSong over a blob, with the memory callbacks installed.
inline XmSong* LoadBlob(const std::vector<uint8_t>& blob) { return LoadSongBlob(blob.data()); }

// Loads the song and resets playback at 44 000 Hz with fresh voices, as
// starting the song does; null when the song does not load.
inline SongPtr StartPlayback(const XmBuilder& xm) {
    SongPtr song(LoadBlob(xm.Blob()));
    if (song) StartStepping(song.get(), 44000);
    return song;
}
