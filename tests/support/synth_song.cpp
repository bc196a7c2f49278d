// synth_song.cpp -- XM writing and synthetic songs (see synth_song.h).
#include "support/synth_song.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace synthsong {

namespace {

void put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
// Little-endian: 0x0104 is written as 04 01, and put32 writes its low half first.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    put8(out, v & 0xFF);
    put8(out, (v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putText(std::vector<uint8_t>& out, const char* text, size_t size) {
    // Exactly size bytes: longer text is cut and shorter text padded with NULs.
    for (size_t i = 0; i < size; i++) put8(out, i < std::strlen(text) ? static_cast<uint8_t>(text[i]) : 0);
}

// Packed cell: a mask byte, then only the fields that are set.
void putCell(std::vector<uint8_t>& out, const Cell& c) {
    // Always the mask form, even with all five fields set, so an empty cell costs the single byte
    // 0x80; fields that are 0 are left out and read back as 0.
    uint8_t mask = 0x80;
    if (c.note) mask |= 1;
    if (c.instrument) mask |= 2;
    if (c.volume) mask |= 4;
    if (c.effect) mask |= 8;
    if (c.parameter) mask |= 16;
    put8(out, mask);
    if (c.note) put8(out, c.note);
    if (c.instrument) put8(out, c.instrument);
    if (c.volume) put8(out, c.volume);
    if (c.effect) put8(out, c.effect);
    if (c.parameter) put8(out, c.parameter);
}

}  // namespace

std::vector<uint8_t> WriteXm(const Song& song) {
    std::vector<uint8_t> out;
    putText(out, "Extended Module: ", 17);
    putText(out, "synthetic", 20);
    put8(out, 0x1A);
    putText(out, "invtro tests", 20);
    put16(out, 0x0104);
    // Header size counted from this field: 4 for itself, 16 for the eight u16 fields below, 256
    // for the order table.
    put32(out, 276);
    put16(out, static_cast<uint32_t>(song.orders.size()));
    put16(out, static_cast<uint32_t>(song.restart));
    put16(out, static_cast<uint32_t>(song.channels));
    put16(out, static_cast<uint32_t>(song.patterns.size()));
    put16(out, static_cast<uint32_t>(song.instruments.size()));
    put16(out, song.linear ? 1 : 0);
    put16(out, static_cast<uint32_t>(song.speed));
    put16(out, static_cast<uint32_t>(song.bpm));
    // The order table is always 256 bytes, padded with order 0.
    for (int i = 0; i < 256; i++) put8(out, i < static_cast<int>(song.orders.size()) ? song.orders[i] : 0);

    for (const Pattern& p : song.patterns) {
        std::vector<uint8_t> packed;
        // Cells beyond p.cells are written empty, so rows * channels cells are always packed, the
        // count ReadXm requires.
        for (int i = 0; i < p.rows * song.channels; i++) {
            putCell(packed, i < static_cast<int>(p.cells.size()) ? p.cells[i] : Cell{});
        }
        // Pattern header length 9: this field, the packing byte, the row count and the packed
        // size.
        put32(out, 9);
        put8(out, 0);
        put16(out, static_cast<uint32_t>(p.rows));
        put16(out, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }

    for (const Instrument& ins : song.instruments) {
        const uint32_t count = static_cast<uint32_t>(ins.samples.size());
        // 29 is this field, the 22-byte name, a type byte and the sample count; with samples the
        // 234 bytes that follow up to the samples (sample header size, note map, envelopes,
        // points, types, vibrato, fadeout, reserved) make 263.
        put32(out, count ? 263 : 29);
        putText(out, "instrument", 22);
        put8(out, 0);
        put16(out, count);
        // An instrument with no samples ends after its sample count.
        if (!count) continue;
        // Each sample header is 40 bytes: three u32, six single bytes and a 22-byte name.
        put32(out, 40);
        // An all-zero note map sends every note to sample 0.
        for (int i = 0; i < 96; i++) put8(out, 0);
        for (int i = 0; i < 96; i++) put8(out, 0);  // two envelopes, 12 points each
        put8(out, 0);                               // volume points
        put8(out, 0);                               // panning points
        for (int i = 0; i < 6; i++) put8(out, 0);   // sustain and loop points
        put8(out, 0);                               // volume type
        put8(out, 0);                               // panning type
        for (int i = 0; i < 4; i++) put8(out, 0);   // auto-vibrato
        put16(out, 0);                              // fadeout
        for (int i = 0; i < 22; i++) put8(out, 0);  // reserved
        for (const Sample& s : ins.samples) {
            // Length and loop points are in bytes: 256 frames of 16-bit data give 512.
            const uint32_t unit = s.eightBit ? 1 : 2;
            put32(out, static_cast<uint32_t>(s.frames.size()) * unit);
            put32(out, s.loopStart * unit);
            put32(out, s.loopLength * unit);
            put8(out, s.volume);
            put8(out, static_cast<uint8_t>(s.finetune));
            // Loop kind in bits 0 and 1; bit 4 marks 16-bit data.
            put8(out, (s.loop & 3) | (s.eightBit ? 0 : 16));
            put8(out, s.panning);
            put8(out, static_cast<uint8_t>(s.relativeNote));
            put8(out, 0);
            putText(out, "sample", 22);
        }
        // All sample data follows all sample headers, in the same order, as ReadXm expects.
        for (const Sample& s : ins.samples) {
            // Stored as deltas of consecutive values.
            int32_t previous = 0;
            for (int16_t v : s.frames) {
                if (s.eightBit) {
                    // The 8-bit form keeps the high byte: 12800 >> 8 is 50, -12800 >> 8 is -50.
                    const int32_t b = v >> 8;
                    // Deltas wrap: 50 followed by -50 is a delta of -100, written as 0x9C.
                    put8(out, static_cast<uint32_t>(b - previous) & 0xFF);
                    previous = b;
                } else {
                    put16(out, static_cast<uint32_t>(v - previous) & 0xFFFF);
                    previous = v;
                }
            }
        }
    }
    return out;
}

std::vector<uint8_t> AsSongBlob(const std::vector<uint8_t>& xm) {
    std::vector<uint8_t> blob;
    // The count is the XM size in bytes, written little-endian.
    put32(blob, static_cast<uint32_t>(xm.size()));
    blob.insert(blob.end(), xm.begin(), xm.end());
    return blob;
}

Song Compose(int channels, int orders, int rows, int speed, int bpm) {
    Song song;
    song.channels = channels;
    song.speed = speed;
    song.bpm = bpm;
    const double pi = 3.14159265358979323846;

    // Five instruments: saw (forward loop), square (8-bit, forward),
    // sine pad (ping-pong), plucked noise (unlooped), bass (forward).
    auto add = [&](Sample s) {
        // One sample per instrument; cells number instruments from 1, so the k-th added is
        // instrument k.
        Instrument ins;
        ins.samples.push_back(std::move(s));
        song.instruments.push_back(std::move(ins));
    };
    {
        Sample s;
        // A rising ramp from -128 * 160 = -20480 to 127 * 160 = 20320, looped whole.
        for (int i = 0; i < 256; i++) s.frames.push_back(static_cast<int16_t>((i - 128) * 160));
        s.loop = 1, s.loopStart = 0, s.loopLength = 256, s.volume = 40, s.panning = 80;
        add(s);
    }
    {
        Sample s;
        // Two square periods of 100 frames at ±12800, which the 8-bit form keeps as ±50; the loop
        // repeats the second period.
        for (int i = 0; i < 200; i++) s.frames.push_back(static_cast<int16_t>((i % 100) < 50 ? 12800 : -12800));
        s.eightBit = true, s.loop = 1, s.loopStart = 100, s.loopLength = 100, s.volume = 32, s.panning = 176;
        add(s);
    }
    {
        Sample s;
        // Four sine periods of 128 frames; the ping-pong loop spans frames 64 to 447.
        for (int i = 0; i < 512; i++) s.frames.push_back(static_cast<int16_t>(20000 * std::sin(2 * pi * i / 128.0)));
        s.loop = 2, s.loopStart = 64, s.loopLength = 384, s.volume = 48, s.panning = 128, s.relativeNote = 12;
        add(s);
    }
    {
        Sample s;
        // A fixed seed makes the noise the same on every run; bits 16 to 30 of the state, less
        // 16384, give -16384..16383, faded by exp(-i / 900) to about 1/e every 900 frames.
        uint32_t noise = 12345;
        for (int i = 0; i < 6000; i++) {
            noise = noise * 1103515245u + 12345u;
            const double env = std::exp(-i / 900.0);
            const int32_t raw = static_cast<int32_t>((noise >> 16) & 0x7FFF) - 16384;
            s.frames.push_back(static_cast<int16_t>(raw * env));
        }
        s.volume = 56, s.panning = 128;
        add(s);
    }
    {
        Sample s;
        for (int i = 0; i < 64; i++) s.frames.push_back(static_cast<int16_t>(24000 * std::sin(2 * pi * i / 64.0)));
        s.loop = 1, s.loopStart = 0, s.loopLength = 64, s.volume = 64, s.panning = 128, s.relativeNote = -12;
        s.finetune = -16;
        add(s);
    }

    // Each order gets its own pattern; channel c plays instrument c % 5 in
    // a pattern of notes that shifts with the order.
    static const int scale[] = {0, 3, 5, 7, 10, 12, 15, 17};
    for (int o = 0; o < orders; o++) {
        Pattern p;
        p.rows = rows;
        p.cells.resize(static_cast<size_t>(rows) * channels);
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < channels; c++) {
                Cell& cell = p.cells[static_cast<size_t>(r) * channels + c];
                const int ins = c % 5;
                // Notes fall every 4 rows for instrument index 3, every 8 for index 4, else every
                // 2 to 4 rows by c % 3; adding c staggers the channels, e.g. c = 1 plays on rows
                // 2, 5, 8.
                const int every = ins == 3 ? 4 : (ins == 4 ? 8 : 2 + c % 3);
                if ((r + c) % every != 0) {
                    // Rows without a note get vibrato on rows 3, 10, 17 and so on.
                    if (r % 7 == 3) cell.effect = 4, cell.parameter = 0x34;  // vibrato
                    continue;
                }
                const int octave = 3 + (c % 3);
                // Octave 3 to 5 plus a scale step: c = 0, o = 0, r = 0 gives 1 + 36 + 0 = 37; the
                // highest, octave 5 with step 17, gives 78.
                cell.note = static_cast<uint8_t>(1 + octave * 12 + scale[(r / every + o + c) % 8]);
                cell.instrument = static_cast<uint8_t>(ins + 1);
                // 0x10 + 24 + (0..39) keeps the volume column between 0x28 and 0x4F.
                cell.volume = static_cast<uint8_t>(0x10 + 24 + (r * 5 + c * 3) % 40);  // set volume
                if (r % 16 == 8) cell.effect = 0, cell.parameter = 0x37;            // arpeggio
                if (r % 32 == 12 && ins != 3) cell.effect = 1, cell.parameter = 0x02;  // porta up
            }
            if (r == rows - 1 && o % 4 == 3) {
                // Key-offs at the end of every fourth pattern.
                for (int c = 0; c < channels; c++) p.cells[static_cast<size_t>(r) * channels + c].note = 97;
            }
        }
        song.patterns.push_back(std::move(p));
        // Order o plays pattern o.
        song.orders.push_back(static_cast<uint8_t>(o));
    }
    return song;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked too, since buffered data can still fail to be written when the file is
    // closed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace synthsong
