// xm_builder.cpp -- a small XM writer for tests.
#include "harness/xm_builder.h"

#include <cmath>
#include <cstdio>

namespace {

void Put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
// All multi-byte fields are little-endian: Put32(0x01020304) writes 04 03 02 01.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    Put8(out, v);
    Put8(out, v >> 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}
void PutText(std::vector<uint8_t>& out, const char* text, size_t size) {
    // Writes exactly `size` bytes. Longer text is cut off, and after its NUL the pointer stops
    // advancing, so the rest is zero-padded.
    for (size_t i = 0; i < size; i++) Put8(out, *text ? static_cast<uint8_t>(*text++) : 0);
}

void PutPattern(std::vector<uint8_t>& out, const BuilderPattern& pattern) {
    std::vector<uint8_t> data;
    // With storeEmpty, no cell bytes are produced, so the packed size is 0 unless packedSize
    // overrides it.
    if (!pattern.storeEmpty) {
        for (const NoteCell& cell : pattern.cells) {
            uint8_t note = cell.note == 0xFF ? 97 : cell.note;
            // The unpacked form is used only when all five fields are nonzero and the note lacks
            // bit 7, because a first byte with bit 7 set reads as a mask. Otherwise bit 7 plus one
            // bit per nonzero field leads, followed by those fields in order. For example, note 37
            // with instrument 1 gives 0x83, 37, 1, and an empty cell gives the single byte 0x80.
            if (note && note < 0x80 && cell.instrument && cell.volume && cell.effect && cell.parameter) {
                // All five fields: the unpacked form.
                Put8(data, note);
                Put8(data, cell.instrument);
                Put8(data, cell.volume);
                Put8(data, cell.effect);
                Put8(data, cell.parameter);
                continue;
            }
            uint8_t mask = 0x80 | (note ? 1 : 0) | (cell.instrument ? 2 : 0) | (cell.volume ? 4 : 0) |
                           (cell.effect ? 8 : 0) | (cell.parameter ? 16 : 0);
            Put8(data, mask);
            if (note) Put8(data, note);
            if (cell.instrument) Put8(data, cell.instrument);
            if (cell.volume) Put8(data, cell.volume);
            if (cell.effect) Put8(data, cell.effect);
            if (cell.parameter) Put8(data, cell.parameter);
        }
    }
    // The cut or padding happens before the size is written, so the written size always equals the
    // bytes that follow.
    if (pattern.packedSize >= 0) data.resize(static_cast<size_t>(pattern.packedSize), 0);
    // The fixed header is 9 bytes: length 4, packing type 1, rows 2, packed size 2. A headerLength
    // under 9 still writes these 9 bytes; only the length field differs.
    Put32(out, pattern.headerLength);
    Put8(out, 0);
    Put16(out, pattern.rowsField >= 0 ? static_cast<uint32_t>(pattern.rowsField) : pattern.rows);
    Put16(out, static_cast<uint32_t>(data.size()));
    for (uint32_t i = 9; i < pattern.headerLength; i++) Put8(out, 0);
    out.insert(out.end(), data.begin(), data.end());
}

void PutEnvelope(std::vector<uint8_t>& out, const BuilderEnvelope& env) {
    // Always 12 points (48 bytes): missing points are zeros, and points past the twelfth are
    // dropped. The point count written later is still points.size().
    for (size_t i = 0; i < 12; i++) {
        EnvelopePoint point = i < env.points.size() ? env.points[i] : EnvelopePoint{0, 0};
        Put16(out, point.tick);
        Put16(out, point.value);
    }
}

void PutInstrument(std::vector<uint8_t>& out, const BuilderInstrument& inst) {
    uint32_t count = inst.sampleCountField >= 0 ? static_cast<uint32_t>(inst.sampleCountField)
                                                : static_cast<uint32_t>(inst.samples.size());
    // An instrument with no samples gets only a 29-byte header: length 4, name 22 plus type 1 (the
    // 23 zero bytes), count 2. No sample data follows.
    if (inst.samples.empty()) {
        Put32(out, 29);
        PutText(out, "", 23);
        Put16(out, count);
        return;
    }
    // The fields below sum to 263 bytes: 29 as above, sample header size 4, keymap 96, two
    // envelopes of 48, 14 single bytes, fadeout 2 and 22 reserved.
    Put32(out, 263);
    PutText(out, "inst", 22);
    Put8(out, 0);
    Put16(out, count);
    // Each sample header is 40 bytes: three u32 lengths, six single bytes and a 22-byte name.
    Put32(out, 40);
    out.insert(out.end(), inst.keymap, inst.keymap + 96);
    PutEnvelope(out, inst.volumeEnvelope);
    PutEnvelope(out, inst.panningEnvelope);
    Put8(out, static_cast<uint32_t>(inst.volumeEnvelope.points.size()));
    Put8(out, static_cast<uint32_t>(inst.panningEnvelope.points.size()));
    Put8(out, inst.volumeEnvelope.sustain);
    Put8(out, inst.volumeEnvelope.loopStart);
    Put8(out, inst.volumeEnvelope.loopEnd);
    Put8(out, inst.panningEnvelope.sustain);
    Put8(out, inst.panningEnvelope.loopStart);
    Put8(out, inst.panningEnvelope.loopEnd);
    Put8(out, inst.volumeEnvelope.type);
    Put8(out, inst.panningEnvelope.type);
    Put8(out, inst.vibratoType);
    Put8(out, inst.vibratoSweep);
    Put8(out, inst.vibratoDepth);
    Put8(out, inst.vibratoRate);
    Put16(out, inst.fadeout);
    PutText(out, "", 22);

    // All sample headers come first, then all sample data in the same order.
    for (const BuilderSample& s : inst.samples) {
        uint32_t width = s.sixteenBit ? 2 : 1;
        // Lengths are in bytes, so 256 16-bit frames give 512. Override fields are written as
        // given, unscaled.
        Put32(out, s.lengthField >= 0 ? static_cast<uint32_t>(s.lengthField)
                                      : static_cast<uint32_t>(s.frames.size()) * width);
        Put32(out, s.loopStartField >= 0 ? static_cast<uint32_t>(s.loopStartField) : s.loopStart * width);
        Put32(out, s.loopLengthField >= 0 ? static_cast<uint32_t>(s.loopLengthField) : s.loopLength * width);
        Put8(out, s.volume);
        Put8(out, static_cast<uint8_t>(s.finetune));
        // The type byte holds the loop bits 0..1 and bit 4 for 16-bit data.
        Put8(out, s.loopBits | (s.sixteenBit ? 0x10 : 0));
        Put8(out, s.panning);
        Put8(out, static_cast<uint8_t>(s.relativeNote));
        Put8(out, 0);
        PutText(out, "smp", 22);
    }
    for (const BuilderSample& s : inst.samples) {
        int32_t previous = 0;
        for (int32_t v : s.frames) {
            // Each value is stored as its difference from the previous frame, starting from 0.
            // Frames 10, 12, 9 become 10, 2, -3. Truncation to 8 or 16 bits keeps the low bits of
            // each difference. With rawDeltas, the frames are written as they are.
            int32_t stored = s.rawDeltas ? v : v - previous;
            previous = v;
            if (s.sixteenBit) {
                Put16(out, static_cast<uint32_t>(stored));
            } else {
                Put8(out, static_cast<uint32_t>(stored));
            }
        }
        // The trailing zeros follow each sample's own data, before the next sample's data.
        for (uint32_t i = 0; i < s.trailingBytes; i++) Put8(out, 0);
    }
}

}  // namespace

XmBuilder::XmBuilder(int channelCount) : channels(static_cast<uint16_t>(channelCount)) {}

int XmBuilder::AddPattern(uint32_t rows) {
    BuilderPattern pattern;
    pattern.rows = rows;
    // Cells start zeroed and are stored row by row, channel c of row r at r * channels + c.
    pattern.cells.assign(static_cast<size_t>(rows) * channels, NoteCell{});
    patterns.push_back(pattern);
    return static_cast<int>(patterns.size()) - 1;
}

NoteCell& XmBuilder::Cell(int p, uint32_t r, int c) {
    // For example, with 4 channels, row 2 channel 1 is cells[9].
    return patterns[static_cast<size_t>(p)].cells[static_cast<size_t>(r) * channels + static_cast<size_t>(c)];
}

int XmBuilder::AddInstrument(const BuilderSample& sample) {
    BuilderInstrument inst;
    inst.samples.push_back(sample);
    instruments.push_back(inst);
    // The keymap stays all zero, which maps every note to the instrument's first sample.
    return static_cast<int>(instruments.size());  // 1-based, as in a cell
}

std::vector<uint8_t> XmBuilder::Bytes() const {
    std::vector<uint8_t> out;
    // The 17-byte ID, 20-byte name, 0x1A, 20-byte tracker name and version 0x0104 come first. 276
    // counts the header from its own size field: 20 bytes of fields plus the 256-byte order table.
    PutText(out, "Extended Module: ", 17);
    PutText(out, "test song", 20);
    Put8(out, 0x1A);
    PutText(out, "xm_builder", 20);
    Put16(out, 0x0104);
    Put32(out, 276);
    Put16(out, static_cast<uint32_t>(orders.size()));
    Put16(out, restart);
    Put16(out, channels);
    Put16(out, static_cast<uint32_t>(patterns.size()));
    Put16(out, static_cast<uint32_t>(instruments.size()));
    Put16(out, flags);
    Put16(out, speed);
    Put16(out, bpm);
    // The order table is always 256 bytes. Only the first 256 orders are written, although the
    // count field is orders.size().
    for (size_t i = 0; i < 256; i++) Put8(out, i < orders.size() ? orders[i] : 0);
    for (const BuilderPattern& pattern : patterns) PutPattern(out, pattern);
    for (const BuilderInstrument& inst : instruments) PutInstrument(out, inst);
    return out;
}

std::vector<uint8_t> MakeBlob(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> blob;
    // The u32 length prefix is little-endian, like every field here.
    Put32(blob, static_cast<uint32_t>(bytes.size()));
    blob.insert(blob.end(), bytes.begin(), bytes.end());
    return blob;
}

std::vector<uint8_t> XmBuilder::Blob() const { return MakeBlob(Bytes()); }

bool XmBuilder::WriteFile(const std::string& path) const {
    std::vector<uint8_t> bytes = Bytes();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked as well as fwrite, so a failure while flushing buffered bytes also returns
    // false.
    return std::fclose(file) == 0 && ok;
}

NoteCell MakeCell(uint8_t note, uint8_t instrument, uint8_t volume, uint8_t effect, uint8_t parameter) {
    return NoteCell{note, instrument, volume, effect, parameter};
}

BuilderSample LoopedSine(int framesPerPeriod, int amplitude) {
    BuilderSample s;
    s.sixteenBit = true;
    for (int i = 0; i < framesPerPeriod; i++) {
        // One period, rounded to integers. For framesPerPeriod 4 and amplitude 1000: 0, 1000, 0,
        // -1000. loopStart stays 0, so the forward loop covers every frame.
        s.frames.push_back(static_cast<int32_t>(std::lround(amplitude * std::sin(2 * M_PI * i / framesPerPeriod))));
    }
    s.loopBits = 1;
    s.loopLength = static_cast<uint32_t>(framesPerPeriod);
    return s;
}
