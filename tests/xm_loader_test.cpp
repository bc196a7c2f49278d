// xm_loader_test.cpp -- the song file callbacks and the XM loader: header,
// patterns, samples, loops and guards, and files that must be rejected or
// clamped.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "harness/xm_builder.h"
#include "sound/player.h"
#include "sound/song.h"
#include "sound/song_file.h"
#include "sound/voices.h"

namespace {

// Wraps LoadBlob's result in a SongPtr, so a null result becomes an empty pointer that the tests'
// ASSERT_TRUE(song) catches.
SongPtr Load(const XmBuilder& xm) { return SongPtr(LoadBlob(xm.Blob())); }

// Only the frames are set; every other field keeps its BuilderSample default, which the tests use
// as the 8-bit form, and the loader scales each 8-bit value by 256.
BuilderSample Sample8(std::vector<int32_t> frames) {
    BuilderSample s;
    s.frames = std::move(frames);
    return s;
}

// Writes a u16 or u32 into the XM bytes at a file offset.
void Patch(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int size) {
    // Little endian: byte i gets bits 8i to 8i+7, so Patch(bytes, 70, 257, 2) writes 0x01, 0x01.
    for (int i = 0; i < size; i++) bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The blob starts with a 4-byte little-endian size (5), followed by the data. The trailing 'X'
// lies past that size, so no read or seek may reach it. Origins 0, 1 and 2 count from the start,
// the current position and the end.
TEST(SongFile, MemoryCallbacksReadSeekAndTell) {
    const uint8_t blob[] = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'X'};
    void* f = MemoryFileOpen(blob);
    ASSERT_NE(f, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(MemoryFileRead(buffer, 3, f), 3u);
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    EXPECT_EQ(MemoryFileRead(buffer, 8, f), 2u);  // only the blob's count, not the byte beyond
    EXPECT_EQ(MemoryFileTell(f), 5u);
    MemoryFileSeek(f, 1, 0);
    EXPECT_EQ(MemoryFileTell(f), 1u);
    MemoryFileSeek(f, 100, 1);  // past the end: capped at the size
    EXPECT_EQ(MemoryFileTell(f), 5u);
    EXPECT_EQ(MemoryFileRead(buffer, 1, f), 0u);
    MemoryFileSeek(f, 0, 0);
    MemoryFileSeek(f, 7, 2);  // to the end, offset unused
    EXPECT_EQ(MemoryFileTell(f), 5u);
    MemoryFileSeek(f, -9, 1);  // before the start lands on the start
    EXPECT_EQ(MemoryFileTell(f), 0u);
    MemoryFileSeek(f, 2, 7);  // unknown origin: unchanged
    EXPECT_EQ(MemoryFileTell(f), 0u);
    MemoryFileClose(f);
}

// Passing a null seek callback leaves the set incomplete, so no song loads. UseMemoryFileCallbacks
// at the end restores a full set for the tests that follow.
TEST(SongFile, CallbacksAreAllOrNothing) {
    SetFileCallbacks(MemoryFileOpen, MemoryFileClose, MemoryFileRead, nullptr, MemoryFileTell);
    EXPECT_FALSE(FileCallbacksSet());
    XmBuilder xm;
    xm.AddPattern(4);
    std::vector<uint8_t> blob = xm.Blob();
    EXPECT_EQ(LoadSong(blob.data()), nullptr);
    UseMemoryFileCallbacks();
    EXPECT_TRUE(FileCallbacksSet());
}

// The builder's constructor argument shows up as channelCount. usedPatterns is 2 because the
// highest order entry is pattern 1. initialGlobalVolume comes out as 64 although the test never
// sets it.
TEST(XmLoader, ReadsHeaderFields) {
    XmBuilder xm(3);
    xm.speed = 3;
    xm.bpm = 140;
    xm.flags = 0;
    xm.orders = {1, 0, 1};
    xm.restart = 2;
    xm.AddPattern(4);
    xm.AddPattern(8);
    xm.AddInstrument(Sample8({1, 2, 3}));
    SongPtr song = Load(xm);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->songLength, 3);
    EXPECT_EQ(song->restartPosition, 2);
    EXPECT_EQ(song->channelCount, 3);
    EXPECT_EQ(song->instrumentCount, 1);
    EXPECT_EQ(song->flags, 0);
    EXPECT_EQ(song->defaultSpeed, 3);
    EXPECT_EQ(song->defaultBpm, 140);
    EXPECT_EQ(song->orderTable[0], 1);
    EXPECT_EQ(song->orderTable[2], 1);
    EXPECT_EQ(song->usedPatterns, 2);
    EXPECT_EQ(song->patternSlots, 2);
    EXPECT_EQ(song->patterns[0].rows, 4u);
    EXPECT_EQ(song->patterns[1].rows, 8u);
    EXPECT_EQ(song->initialGlobalVolume, 64);
    EXPECT_EQ(song->tickHandler, &PlayerTick);
}

// Changing one letter of the signature, or cutting the file to 10 bytes inside the header, must
// each make LoadBlob return null.
TEST(XmLoader, RejectsWrongSignatureAndShortFiles) {
    XmBuilder xm;
    xm.AddPattern(4);
    std::vector<uint8_t> bytes = xm.Bytes();
    bytes[9] = 'm';  // "Extended module: "
    EXPECT_EQ(LoadBlob(MakeBlob(bytes)), nullptr);
    std::vector<uint8_t> shortFile = xm.Bytes();
    shortFile.resize(10);
    EXPECT_EQ(LoadBlob(MakeBlob(shortFile)), nullptr);
}

// Cells are stored row by row, channel after channel, so with 2 channels Cell(0, r, ch) lands at
// cells[r * 2 + ch]. Notes 97 and 0xFF both load as the key-off 0xFF, note 120 loads as 0, and
// instrument 0x81 loads as 0.
TEST(XmLoader, UnpacksCellsInBothFormsAndNormalisesNotes) {
    XmBuilder xm(2);
    xm.AddPattern(3);
    xm.Cell(0, 0, 0) = MakeCell(49, 1, 0x40, 0x0C, 0x20);  // all fields: unpacked form
    xm.Cell(0, 0, 1) = MakeCell(0, 0, 0, 0x0F, 0x06);      // packed, effect and parameter only
    xm.Cell(0, 1, 0) = MakeCell(97);                        // key-off
    xm.Cell(0, 2, 1) = MakeCell(12, 0x81);                  // instrument out of range
    xm.Cell(0, 1, 1) = MakeCell(0xFF, 0x81, 0x40, 0x0C, 1); // key-off and bad instrument, unpacked form
    xm.Cell(0, 2, 0) = MakeCell(120);                       // beyond B-7: no note
    SongPtr song = Load(xm);
    ASSERT_TRUE(song);
    const NoteCell* cells = song->patterns[0].cells;
    EXPECT_EQ(cells[0].note, 49);
    EXPECT_EQ(cells[0].instrument, 1);
    EXPECT_EQ(cells[0].volume, 0x40);
    EXPECT_EQ(cells[0].effect, 0x0C);
    EXPECT_EQ(cells[0].parameter, 0x20);
    EXPECT_EQ(cells[1].note, 0);
    EXPECT_EQ(cells[1].effect, 0x0F);
    EXPECT_EQ(cells[1].parameter, 0x06);
    EXPECT_EQ(cells[2].note, 0xFF);
    EXPECT_EQ(cells[3].note, 0xFF);
    EXPECT_EQ(cells[3].instrument, 0);
    EXPECT_EQ(cells[3].volume, 0x40);
    EXPECT_EQ(cells[4].note, 0);
    EXPECT_EQ(cells[5].note, 12);
    EXPECT_EQ(cells[5].instrument, 0);
}

// The orders name pattern 30 while only three patterns are stored, so 31 slots exist. Slots 3 to
// 30 each get 64 rows with cells allocated. The stored-empty pattern 1 gets its 16 x 2 cells
// zeroed.
TEST(XmLoader, EmptyAndUnstoredPatterns) {
    XmBuilder xm(2);
    xm.AddPattern(4);
    xm.AddPattern(16);
    xm.patterns[1].storeEmpty = true;
    xm.AddPattern(2);
    xm.Cell(2, 1, 1) = MakeCell(30, 1);
    xm.orders = {0, 30, 2};
    SongPtr song = Load(xm);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->usedPatterns, 31);
    EXPECT_EQ(song->patternSlots, 31);
    EXPECT_EQ(song->patterns[1].rows, 16u);
    for (uint32_t i = 0; i < 16 * 2; i++) EXPECT_EQ(song->patterns[1].cells[i].note, 0);
    // The pattern after the empty one is still read from the right place.
    EXPECT_EQ(song->patterns[2].cells[3].note, 30);
    for (int p = 3; p <= 30; p++) {
        EXPECT_EQ(song->patterns[p].rows, 64u);
        ASSERT_NE(song->patterns[p].cells, nullptr);
    }
}

// Raw deltas 0x10, 0xF0 add up to 16, then 16 - 16 = 0, which scaled by 256 gives 0x1000 and 0.
// 8-bit -128, 127 and -1 give -32768, 32512 and -256. Every sample loads as 16-bit.
TEST(XmLoader, DecodesDeltas8And16Bit) {
    XmBuilder xm;
    xm.AddPattern(1);
    BuilderSample deltas8 = Sample8({0x10, 0xF0});
    deltas8.rawDeltas = true;
    xm.AddInstrument(deltas8);
    BuilderSample pcm16;
    pcm16.sixteenBit = true;
    pcm16.frames = {1000, -32768, 32767, 0, -5};
    xm.AddInstrument(pcm16);
    xm.AddInstrument(Sample8({-128, 127, 0, -1}));
    SongPtr song = Load(xm);
    ASSERT_TRUE(song);
    const XmSample* s8 = song->instruments[0].samples[0];
    EXPECT_EQ(s8->length, 2u);
    EXPECT_EQ(s8->bits, 16);
    EXPECT_EQ(static_cast<uint16_t>(s8->data[0]), 0x1000);
    EXPECT_EQ(s8->data[1], 0);
    const XmSample* s16 = song->instruments[1].samples[0];
    EXPECT_EQ(s16->length, 5u);
    const int16_t expected16[] = {1000, -32768, 32767, 0, -5};
    for (int i = 0; i < 5; i++) EXPECT_EQ(s16->data[i], expected16[i]) << i;
    const XmSample* w8 = song->instruments[2].samples[0];
    const int16_t expected8[] = {-32768, 32512, 0, -256};
    for (int i = 0; i < 4; i++) EXPECT_EQ(w8->data[i], expected8[i]) << i;
    // Unlooped: no guard, the zero padding follows.
    EXPECT_EQ(w8->loopType, 1);
    EXPECT_EQ(w8->loopStart, 0u);
    EXPECT_EQ(w8->loopLength, 4u);
    EXPECT_EQ(w8->data[4], 0);
}

// Loop bit 1 gives type 2, and bit 2 (alone or with bit 1) gives type 4. For a forward loop the
// guard frame after the loop copies the loop's first frame: start 2, length 4 puts data[2] into
// data[6]. For ping-pong it copies the loop's last frame: start 1, length 3 puts data[3] into
// data[4].
TEST(XmLoader, LoopTypesLengthsAndGuards) {
    struct Case {
        const char* name;
        bool sixteenBit;
        uint8_t loopBits;
        uint32_t loopStart, loopLength;
        uint8_t loopType;
        uint32_t expectStart, expectLength;
        int guardFrom;  // frame copied into data[loop end], -1 for no guard
    };
    const Case cases[] = {
        {"forward", false, 1, 2, 4, 2, 2, 4, 2},
        {"ping-pong", false, 2, 1, 3, 4, 1, 3, 3},
        {"both bits: ping-pong", false, 3, 1, 3, 4, 1, 3, 3},
        {"forward to the last frame", false, 1, 4, 4, 2, 4, 4, 4},
        {"zero loop length: unlooped", false, 1, 3, 0, 1, 0, 8, -1},
        {"16-bit halves byte fields", true, 1, 2, 6, 2, 2, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm;
        xm.AddPattern(1);
        BuilderSample s;
        s.sixteenBit = c.sixteenBit;
        s.frames = {100, 90, 80, 70, 60, 50, 40, 30};
        // Scaling by 256 makes both widths load to the same 16-bit frames: 100 becomes 25600
        // either way.
        for (int32_t& v : s.frames) v *= c.sixteenBit ? 256 : 1;
        s.loopBits = c.loopBits;
        s.loopStart = c.loopStart;
        s.loopLength = c.loopLength;
        xm.AddInstrument(s);
        SongPtr song = Load(xm);
        ASSERT_TRUE(song);
        const XmSample* loaded = song->instruments[0].samples[0];
        EXPECT_EQ(loaded->length, 8u);
        EXPECT_EQ(loaded->loopType, c.loopType);
        EXPECT_EQ(loaded->loopStart, c.expectStart);
        EXPECT_EQ(loaded->loopLength, c.expectLength);
        uint32_t end = loaded->loopStart + loaded->loopLength;
        // Without a loop the zero padding follows the data.
        int16_t expectedGuard = c.guardFrom < 0 ? 0 : loaded->data[c.guardFrom];
        EXPECT_EQ(loaded->data[end], expectedGuard);
    }
}

// The header holds the length in bytes, so the loader halves it for 16-bit data.
TEST(XmLoader, SixteenBitByteLengthBecomesFrames) {
    XmBuilder xm;
    xm.AddPattern(1);
    BuilderSample s;
    s.sixteenBit = true;
    s.frames.assign(500, 7);
    xm.AddInstrument(s);
    SongPtr song = Load(xm);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->instruments[0].samples[0]->length, 500u);  // 1000 bytes in the header
}

// The fadeout is doubled on load (300 becomes 600). Sample slots past sampleCount, up to index 15,
// point at gEmptySample. A sample-less instrument still gets gEmptySample in slot 0.
TEST(XmLoader, InstrumentFields) {
    XmBuilder xm;
    xm.AddPattern(1);
    BuilderInstrument inst;
    inst.samples = {Sample8({1, 2}), Sample8({3, 4, 5})};
    inst.keymap[60] = 1;
    inst.fadeout = 300;
    inst.vibratoType = 2;
    inst.vibratoDepth = 9;
    inst.volumeEnvelope.points = {{0, 64}, {10, 32}, {20, 0}};
    inst.volumeEnvelope.type = 3;
    inst.volumeEnvelope.sustain = 1;
    inst.panningEnvelope.points = {{0, 32}};  // one point: stays on
    inst.panningEnvelope.type = 1;
    xm.instruments.push_back(inst);
    BuilderInstrument none;  // no samples
    xm.instruments.push_back(none);
    xm.AddInstrument(Sample8({9}));
    SongPtr song = Load(xm);
    ASSERT_TRUE(song);
    const XmInstrument& a = song->instruments[0];
    EXPECT_EQ(a.sampleCount, 2u);
    EXPECT_EQ(a.samples[1]->length, 3u);
    EXPECT_EQ(a.samples[2], &gEmptySample);
    EXPECT_EQ(a.samples[15], &gEmptySample);
    EXPECT_EQ(a.keymap[60], 1);
    EXPECT_EQ(a.fadeout, 600);
    EXPECT_EQ(a.vibratoType, 2);
    EXPECT_EQ(a.vibratoDepth, 9);
    EXPECT_EQ(a.volumePointCount, 3);
    EXPECT_EQ(a.volumeEnvelope[1].tick, 10);
    EXPECT_EQ(a.volumeEnvelope[1].value, 32);
    EXPECT_EQ(a.volumeType, 3);
    EXPECT_EQ(a.panningType, 1);
    EXPECT_EQ(a.panningPointCount, 1);
    EXPECT_EQ(song->instruments[1].sampleCount, 0u);
    EXPECT_EQ(song->instruments[1].samples[0], &gEmptySample);
    // The instrument after the sample-less one is found at the right place.
    EXPECT_EQ(song->instruments[2].samples[0]->length, 1u);
    EXPECT_EQ(song->instruments[2].samples[0]->data[0], 9 * 256);
}

// Each block breaks one count in an otherwise loadable file, and LoadBlob must return null for it.
TEST(XmLoader, RejectsFilesBeyondTheDataModel) {
    auto base = [] {
        XmBuilder xm(2);
        xm.AddPattern(4);
        xm.AddInstrument(Sample8({1, 2, 3}));
        return xm;
    };
    {
        XmBuilder xm = base();
        xm.channels = 33;
        // The cells are resized with the channel count, so the pattern data still matches and only
        // the count itself is out of range.
        xm.patterns[0].cells.resize(4 * 33);
        EXPECT_EQ(LoadBlob(xm.Blob()), nullptr) << "33 channels";
    }
    {
        XmBuilder xm = base();
        xm.channels = 0;
        xm.patterns[0].cells.clear();
        EXPECT_EQ(LoadBlob(xm.Blob()), nullptr) << "0 channels";
    }
    {
        XmBuilder xm = base();
        xm.instruments[0].sampleCountField = 17;
        EXPECT_EQ(LoadBlob(xm.Blob()), nullptr) << "17 samples";
    }
    {
        XmBuilder xm = base();
        xm.patterns[0].rowsField = 257;
        EXPECT_EQ(LoadBlob(xm.Blob()), nullptr) << "257 rows";
    }
    {
        std::vector<uint8_t> bytes = base().Bytes();
        // Offsets 70 and 72 hold the XM header's pattern and instrument counts.
        Patch(bytes, 70, 257, 2);  // pattern count
        EXPECT_EQ(LoadBlob(MakeBlob(bytes)), nullptr) << "257 patterns";
    }
    {
        std::vector<uint8_t> bytes = base().Bytes();
        Patch(bytes, 72, 129, 2);  // instrument count
        EXPECT_EQ(LoadBlob(MakeBlob(bytes)), nullptr) << "129 instruments";
    }
}

// The file holds 6 frames. Lengths and loops are cut down to them: a loop from 2 with a huge
// length keeps 6 - 2 = 4 frames, a loop starting at 10 becomes no loop, and a 1000-frame length
// cut to 6 leaves a loop from 4 with 2 frames. data[5] checks that the last frame was read.
TEST(XmLoader, ClampsSizesToTheDataPresent) {
    struct Case {
        const char* name;
        int64_t lengthField, loopStartField, loopLengthField;
        uint8_t loopBits;
        uint32_t length, loopStart, loopLength;
        uint8_t loopType;
    };
    const Case cases[] = {
        // The sample is the last thing in the file: 6 frames are present.
        {"length past the data", 4000000000LL, -1, -1, 0, 6, 0, 6, 1},
        {"loop end past the data", -1, 2, 0xFFFFFFF0LL, 1, 6, 2, 4, 2},
        {"loop start past the data", -1, 10, 4, 2, 6, 0, 6, 1},
        {"loop past a clamped length", 1000, 4, 100, 1, 6, 4, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(1);
        xm.AddPattern(2);
        BuilderSample s = Sample8({10, 20, 30, 40, 50, 60});
        s.lengthField = c.lengthField;
        s.loopStartField = c.loopStartField;
        s.loopLengthField = c.loopLengthField;
        s.loopBits = c.loopBits;
        xm.AddInstrument(s);
        SongPtr song = Load(xm);
        ASSERT_TRUE(song);
        const XmSample* loaded = song->instruments[0].samples[0];
        EXPECT_EQ(loaded->length, c.length);
        EXPECT_EQ(loaded->loopStart, c.loopStart);
        EXPECT_EQ(loaded->loopLength, c.loopLength);
        EXPECT_EQ(loaded->loopType, c.loopType);
        EXPECT_EQ(loaded->data[5], 60 * 256);
    }
}

// Cutting 3 bytes off the end leaves one byte of the second 4-byte sample, so that sample loads as
// 1 frame, with its loop covering just that frame.
TEST(XmLoader, SampleDataCutShortGetsWhatIsPresent) {
    XmBuilder xm(1);
    xm.AddPattern(2);
    BuilderInstrument inst;
    inst.samples = {Sample8({1, 2, 3, 4}), Sample8({5, 6, 7, 8})};
    xm.instruments.push_back(inst);
    std::vector<uint8_t> bytes = xm.Bytes();
    bytes.resize(bytes.size() - 3);  // the second sample keeps one byte
    SongPtr song(LoadBlob(MakeBlob(bytes)));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->instruments[0].samples[0]->length, 4u);
    const XmSample* cut = song->instruments[0].samples[1];
    EXPECT_EQ(cut->length, 1u);
    EXPECT_EQ(cut->loopLength, 1u);
    EXPECT_EQ(cut->data[0], 5 * 256);
}

// A 0-row pattern loads with 64 rows, and a restart of 5 past a 1-order song becomes 0. Envelope
// points stop where the tick goes back (5 after 10), which leaves 2. The value 200 reads back as
// 64. Type 7 loses sustain bit 2 because sustain point 3 lies past those 2 points, but keeps loop
// 0 to 1, giving 5.
TEST(XmLoader, SafeDefaultsForOddHeaders) {
    XmBuilder xm(2);
    xm.AddPattern(4);
    xm.AddPattern(4);
    xm.patterns[1].rowsField = 0;
    xm.patterns[1].storeEmpty = true;
    xm.orders = {1};
    xm.restart = 5;  // past the song
    BuilderInstrument inst;
    inst.samples = {Sample8({1})};
    inst.volumeEnvelope.points = {{0, 64}, {10, 200}, {5, 0}, {30, 0}};  // value too big, tick goes back
    inst.volumeEnvelope.type = 7;
    inst.volumeEnvelope.sustain = 3;
    inst.volumeEnvelope.loopStart = 0;
    inst.volumeEnvelope.loopEnd = 1;
    xm.instruments.push_back(inst);
    SongPtr song = Load(xm);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->patterns[1].rows, 64u);  // 0 rows
    EXPECT_EQ(song->restartPosition, 0);
    const XmInstrument& i = song->instruments[0];
    EXPECT_EQ(i.volumePointCount, 2);
    EXPECT_EQ(i.volumeEnvelope[1].value, 64);
    EXPECT_EQ(i.volumeType, 5);  // sustain point dropped, loop kept

    std::vector<uint8_t> bytes = xm.Bytes();
    // Song length sits at offset 64. A length of 0 loads as 1, and the patterns must still cover
    // the first order's entry.
    Patch(bytes, 64, 0, 2);  // song length 0
    SongPtr empty(LoadBlob(MakeBlob(bytes)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->songLength, 1);
    EXPECT_GE(empty->patternSlots, empty->orderTable[0] + 1);
}

// Each row is 5 bytes for the full cell in channel 0 plus 1 byte for the empty cell in channel 1.
// The cut keeps rows 0 and 1, so cells[2] (row 1, channel 0) holds note 2, while rows 2 to 7,
// cells 4 to 15, load empty.
TEST(XmLoader, TruncatedPatternDataLoadsAsEmptyCells) {
    XmBuilder xm(2);
    xm.AddPattern(8);
    for (uint32_t r = 0; r < 8; r++) xm.Cell(0, r, 0) = MakeCell(static_cast<uint8_t>(r + 1), 1, 0x30, 0x0A, 0x01);
    std::vector<uint8_t> bytes = xm.Bytes();
    // Keep the header, the pattern header and the first two rows of data.
    bytes.resize(336 + 9 + 2 * (5 + 1));
    SongPtr song(LoadBlob(MakeBlob(bytes)));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->patterns[0].cells[2].note, 2);
    for (uint32_t i = 4; i < 16; i++) EXPECT_EQ(song->patterns[0].cells[i].note, 0) << i;
}

}  // namespace

// The loader must skip each pattern header by the length the file gives, not by the 9 bytes it
// reads. Cell(0, 3, 1) is cells[7] and Cell(1, 1, 0) is cells[2].
TEST(XmLoader, PatternHeaderLengthFromTheFile) {
    // Longer headers are padding before the data; two patterns, so that the
    // second is found behind the first's padding too.
    for (uint32_t headerLength : {9u, 10u, 13u, 64u}) {
        SCOPED_TRACE(headerLength);
        XmBuilder xm(2);
        xm.orders = {0, 1};
        xm.AddPattern(4);
        xm.AddPattern(2);
        xm.patterns[0].headerLength = headerLength;
        xm.patterns[1].headerLength = headerLength;
        xm.Cell(0, 0, 0) = MakeCell(49, 1, 0x40, 0x0C, 0x20);
        xm.Cell(0, 3, 1) = MakeCell(50, 1);
        xm.Cell(1, 1, 0) = MakeCell(0xFF);
        xm.AddInstrument(Sample8({1, 2, 3}));
        SongPtr song = Load(xm);
        ASSERT_TRUE(song);
        EXPECT_EQ(song->patterns[0].rows, 4u);
        EXPECT_EQ(song->patterns[0].cells[0].note, 49);
        EXPECT_EQ(song->patterns[0].cells[0].parameter, 0x20);
        EXPECT_EQ(song->patterns[0].cells[7].note, 50);
        EXPECT_EQ(song->patterns[1].rows, 2u);
        EXPECT_EQ(song->patterns[1].cells[2].note, 0xFF);
        // The instrument behind the patterns is found too.
        ASSERT_EQ(song->instruments[0].samples[0]->length, 3u);
        EXPECT_EQ(song->instruments[0].samples[0]->data[2], 3 * 256);
    }
}

// Sizes the file gives say where the next data starts, whatever part of
// the data was used: a 16-bit sample of an odd byte length leaves its last
// byte, a pattern's packed size covers padding after its cells or ends the
// pattern early. Each case must load, find what follows, and play it.
TEST(XmLoader, SizesFromTheFileFindTheNextData) {
    auto sixteenBit = [](std::vector<int32_t> frames) {
        BuilderSample s;
        s.sixteenBit = true;
        s.frames = std::move(frames);
        return s;
    };
    // A length field of 7 with one trailing byte gives 3 whole frames, and the loader must still
    // step over all 7 bytes to find the next data.
    const BuilderSample odd = [&] {
        BuilderSample s = sixteenBit({1000, 2000, 3000});
        s.lengthField = 7;  // 3 frames and a byte
        s.trailingBytes = 1;
        return s;
    }();
    const BuilderSample tone = sixteenBit({500, -500, 700, -700});
    struct Case {
        const char* name;
        XmBuilder xm;
        std::vector<uint8_t> notes;  // channel 0 of pattern 0, row by row, as loaded
        int instrument;              // 0-based; its first sample must hold `tone`
        uint8_t keyedSample;         // the sample a note of that instrument plays
    };
    std::vector<Case> cases;
    {
        XmBuilder xm(1);
        xm.AddPattern(2);
        BuilderInstrument inst;
        inst.samples = {odd, tone};
        // Every key maps to sample 1, so the note in row 0 plays the sample that follows the odd
        // one.
        for (uint8_t& k : inst.keymap) k = 1;
        xm.instruments.push_back(inst);
        xm.Cell(0, 0, 0) = MakeCell(49, 1);
        cases.push_back({"odd 16-bit length, then a sample", xm, {49, 0}, 0, 1});
    }
    {
        XmBuilder xm(1);
        xm.AddPattern(2);
        BuilderInstrument first;
        first.samples = {odd};
        xm.instruments.push_back(first);
        xm.AddInstrument(tone);
        xm.Cell(0, 0, 0) = MakeCell(49, 2);
        cases.push_back({"odd 16-bit length, then an instrument", xm, {49, 0}, 1, 0});
    }
    {
        XmBuilder xm(1);
        xm.orders = {0, 1};
        xm.AddPattern(2);
        xm.AddPattern(2);
        xm.Cell(0, 0, 0) = MakeCell(49, 1);
        xm.Cell(1, 1, 0) = MakeCell(50, 1);
        // A packed cell with a note and an instrument takes 3 bytes and an empty cell 1, so the
        // file's size is 16 bytes longer than the cells. Pattern 1 must be read from behind that
        // padding.
        xm.patterns[0].packedSize = 3 + 1 + 16;  // its two cells, then 16 bytes of padding
        xm.AddInstrument(tone);
        cases.push_back({"padding after the packed cells", xm, {49, 0}, 0, 0});
    }
    {
        XmBuilder xm(1);
        xm.orders = {0, 1};
        xm.AddPattern(4);
        xm.AddPattern(2);
        for (uint32_t r = 0; r < 4; r++) xm.Cell(0, r, 0) = MakeCell(static_cast<uint8_t>(49 + r), 1);
        xm.Cell(1, 1, 0) = MakeCell(50, 1);
        // The packed size covers only the first two 3-byte cells, so rows 2 and 3 load empty and
        // pattern 1 starts right after those 6 bytes.
        xm.patterns[0].packedSize = 2 * 3;  // the first two of its four cells
        xm.AddInstrument(tone);
        cases.push_back({"a packed size shorter than the cells", xm, {49, 50, 0, 0}, 0, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongPtr song = Load(c.xm);
        ASSERT_TRUE(song);
        for (size_t r = 0; r < c.notes.size(); r++) EXPECT_EQ(song->patterns[0].cells[r].note, c.notes[r]) << r;
        // The odd sample itself plays its whole frames.
        const XmSample* first = song->instruments[0].samples[0];
        // Only the odd-sample cases have a first sample of 3 frames; the tone sample has 4.
        if (first->length == 3) {
            EXPECT_EQ(first->data[2], 3000);
        }
        // Only the two cases that built two patterns check pattern 1.
        if (song->patternSlots > 1) {
            EXPECT_EQ(song->patterns[1].cells[1].note, 50);
        }
        const XmSample* loaded = song->instruments[c.instrument].samples[c.keyedSample];
        ASSERT_EQ(loaded->length, 4u);
        const int16_t expected[] = {500, -500, 700, -700};
        for (int i = 0; i < 4; i++) EXPECT_EQ(loaded->data[i], expected[i]) << i;
        // Playing the first row starts that sample.
        StartStepping(song.get(), 44000);
        PlayerTick(song.get());
        EXPECT_EQ(gChannels[0].voice->sample, loaded);
    }
}

// An envelope with no points loads with type 0 and count 0. A single point keeps the envelope on,
// and with type 3 its sustain bit stays set on that one point.
TEST(XmLoader, EnvelopesStayOnDownToOnePoint) {
    struct Case {
        std::vector<EnvelopePoint> points;
        uint8_t type;
        uint8_t expectedType;
        uint8_t expectedCount;
    };
    const Case cases[] = {
        {{}, 1, 0, 0},
        {{{0, 32}}, 1, 1, 1},
        {{{0, 32}}, 3, 3, 1},  // sustain on the one point
        {{{0, 64}, {10, 0}}, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        XmBuilder xm;
        xm.AddPattern(1);
        BuilderInstrument inst;
        inst.samples = {Sample8({1, 2})};
        inst.volumeEnvelope.points = c.points;
        inst.volumeEnvelope.type = c.type;
        inst.panningEnvelope.points = c.points;
        inst.panningEnvelope.type = c.type;
        xm.instruments.push_back(inst);
        SongPtr song = Load(xm);
        ASSERT_TRUE(song);
        EXPECT_EQ(song->instruments[0].volumeType, c.expectedType);
        EXPECT_EQ(song->instruments[0].volumePointCount, c.expectedCount);
        EXPECT_EQ(song->instruments[0].panningType, c.expectedType);
    }
}
