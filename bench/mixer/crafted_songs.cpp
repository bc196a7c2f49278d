// crafted_songs.cpp -- the crafted songs of crafted_songs.h.
#include "bench/mixer/crafted_songs.h"

#include <cmath>

namespace crafted {

namespace {

// A sample of `frames` frames of a sawtooth, 16-bit.
BuilderSample Saw(int frames, int amplitude) {
    BuilderSample s;
    s.sixteenBit = true;
    const int last = frames > 1 ? frames - 1 : 1;
    for (int i = 0; i < frames; i++) s.frames.push_back(-amplitude + (2 * amplitude * i) / last);
    return s;
}


// A 16-bit sample whose header counts one byte more than its frames.
BuilderSample OddLengthSample() {
    BuilderSample s = Saw(99, 8000);
    s.lengthField = 2 * 99 + 1;
    s.trailingBytes = 1;
    return s;
}

// An instrument whose one sample plays on every note.
BuilderInstrument Instrument(const BuilderSample& sample) {
    BuilderInstrument inst;
    inst.samples.push_back(sample);
    return inst;
}

}  // namespace

std::vector<CraftedSong> WorstCases() {
    std::vector<CraftedSong> songs;
    {
        // C-0 on relative note -1 wraps to the top of the note range; a
        // 1-frame ping-pong loop turns at every frame; every row retriggers,
        // so the old notes move to the partner slots.
        XmBuilder xm(32);
        xm.speed = 1;
        xm.bpm = 255;
        BuilderSample s = Saw(2, 12000);
        s.loopBits = 2;
        s.loopStart = 0;
        s.loopLength = 1;
        s.relativeNote = -1;
        xm.AddInstrument(s);
        xm.AddPattern(64);
        for (uint32_t r = 0; r < 64; r++) {
            for (int c = 0; c < 32; c++) xm.Cell(0, r, c) = MakeCell(1, 1);
        }
        songs.push_back({"worst_wrap_32ch", "32 channels of wrapped notes on 1-frame ping-pong loops", xm, 4.0});
    }
    {
        // B-7 and E1F on every row at speed 1: the period falls by 60 a
        // tick with no floor; ping-pong loop of 2 frames.
        XmBuilder xm(1);
        xm.speed = 1;
        xm.bpm = 255;
        BuilderSample s = Saw(3, 12000);
        s.loopBits = 2;
        s.loopStart = 0;
        s.loopLength = 2;
        xm.AddInstrument(s);
        xm.AddPattern(256);
        xm.Cell(0, 0, 0) = MakeCell(96, 1, 0, 0xE, 0x1F);
        for (uint32_t r = 1; r < 256; r++) xm.Cell(0, r, 0) = MakeCell(0, 0, 0, 0xE, 0x1F);
        songs.push_back({"worst_fine_slide", "one channel sliding up with E1F on every row from B-7", xm, 4.0});
    }
    {
        // Every channel slides up by the largest step on every tick, each
        // from a note high in the range, on 1-frame ping-pong loops.
        XmBuilder xm(32);
        xm.speed = 31;
        xm.bpm = 255;
        BuilderSample s = Saw(2, 12000);
        s.loopBits = 2;
        s.loopStart = 0;
        s.loopLength = 1;
        s.relativeNote = 24;
        xm.AddInstrument(s);
        xm.AddPattern(64);
        for (uint32_t r = 0; r < 64; r++) {
            for (int c = 0; c < 32; c++) {
                xm.Cell(0, r, c) = r % 8 == 0 ? MakeCell(static_cast<uint8_t>(72 + c % 24), 1, 0, 0x1, 0xFF)
                                              : MakeCell(0, 0, 0, 0x1, 0xFF);
            }
        }
        songs.push_back({"worst_porta_32ch", "32 channels of 1FF from high notes on 1-frame ping-pong loops", xm, 4.0});
    }
    {
        // The highest note that plays, retriggered on every row of all 32
        // channels and slid up to the lowest period on the row's second
        // tick, on 1-frame ping-pong loops.
        XmBuilder xm(32);
        xm.speed = 2;
        xm.bpm = 255;
        BuilderSample s = Saw(2, 12000);
        s.loopBits = 2;
        s.loopStart = 0;
        s.loopLength = 1;
        s.relativeNote = 23;
        xm.AddInstrument(s);
        xm.AddPattern(64);
        for (uint32_t r = 0; r < 64; r++) {
            for (int c = 0; c < 32; c++) xm.Cell(0, r, c) = MakeCell(96, 1, 0, 0x1, 0xFF);
        }
        songs.push_back(
            {"worst_top_32ch", "32 channels retriggering B-9 with 1FF on 1-frame ping-pong loops", xm, 4.0});
    }
    return songs;
}

std::vector<CraftedSong> BehaviourSongs() {
    std::vector<CraftedSong> songs;
    const BuilderSample tone = LoopedSine(64, 16000);  // about 130 Hz at C-4
    const uint8_t c4 = 49;
    const uint8_t keyOff = 0xFF;
    {
        // Instrument 1: a one-point volume envelope at 32, fadeout 0; keyed
        // off at row 8, it should ring on at half level. Instrument 2: the
        // same with fadeout 1024 (fades within a few ticks after row 32).
        // Instrument 3: no envelope, the full-level reference (rows 16-23).
        XmBuilder xm(1);
        BuilderInstrument half = Instrument(tone);
        half.volumeEnvelope.points = {{0, 32}};
        half.volumeEnvelope.type = 1;
        BuilderInstrument fading = half;
        fading.fadeout = 1024;
        xm.instruments = {half, fading, Instrument(tone)};
        xm.AddPattern(48);
        xm.Cell(0, 0, 0) = MakeCell(c4, 1);
        xm.Cell(0, 8, 0) = MakeCell(keyOff);
        xm.Cell(0, 16, 0) = MakeCell(c4, 3);
        xm.Cell(0, 24, 0) = MakeCell(c4, 2);
        xm.Cell(0, 32, 0) = MakeCell(keyOff);
        songs.push_back({"one_point_envelope",
                         "rows 0-7 one point at 32, 8-15 after key-off with fadeout 0, 16-23 no envelope, "
                         "24-31 one point with fadeout, 32-47 after its key-off",
                         xm, 0});
    }
    {
        // One note at volume 64, then the volume column sets 8, 4, 2 and 1.
        XmBuilder xm(1);
        xm.AddInstrument(tone);
        xm.AddPattern(40);
        xm.Cell(0, 0, 0) = MakeCell(c4, 1, 0x50);
        xm.Cell(0, 8, 0) = MakeCell(0, 0, 0x18);
        xm.Cell(0, 16, 0) = MakeCell(0, 0, 0x14);
        xm.Cell(0, 24, 0) = MakeCell(0, 0, 0x12);
        xm.Cell(0, 32, 0) = MakeCell(0, 0, 0x11);
        songs.push_back({"low_volume", "rows 0-7 volume 64, 8-15 volume 8, 16-23 4, 24-31 2, 32-39 1", xm, 0});
    }
    {
        // Key-off delayed by ED2 at row 8: silent from then on (no
        // envelope), until the note at row 16.
        XmBuilder xm(1);
        xm.AddInstrument(tone);
        xm.AddPattern(24);
        xm.Cell(0, 0, 0) = MakeCell(c4, 1);
        xm.Cell(0, 8, 0) = MakeCell(keyOff, 0, 0, 0xE, 0xD2);
        xm.Cell(0, 16, 0) = MakeCell(c4, 1);
        songs.push_back({"delayed_key_off", "rows 0-7 sound, 8-15 silent after a delayed key-off, 16-23 sound", xm, 0});
    }
    {
        // EC0 at row 8 cuts at once: silent until the note at row 16.
        XmBuilder xm(1);
        xm.AddInstrument(tone);
        xm.AddPattern(24);
        xm.Cell(0, 0, 0) = MakeCell(c4, 1);
        xm.Cell(0, 8, 0) = MakeCell(0, 0, 0, 0xE, 0xC0);
        xm.Cell(0, 16, 0) = MakeCell(c4, 1);
        songs.push_back({"note_cut_0", "rows 0-7 sound, 8-15 silent after EC0, 16-23 sound", xm, 0});
    }
    {
        // T00 with no earlier tremor: one tick on, one off through rows 0-7.
        XmBuilder xm(1);
        xm.AddInstrument(tone);
        xm.AddPattern(16);
        xm.Cell(0, 0, 0) = MakeCell(c4, 1, 0, 0x1D, 0x00);
        for (uint32_t r = 1; r < 8; r++) xm.Cell(0, r, 0) = MakeCell(0, 0, 0, 0x1D, 0x00);
        songs.push_back({"tremor_empty_memory", "rows 0-7 T00 (half the ticks sound), 8-15 plain", xm, 0});
    }
    {
        // Pattern headers of 13 bytes: the data must still be found.
        XmBuilder xm(1);
        xm.AddInstrument(tone);
        xm.AddPattern(16);
        xm.patterns[0].headerLength = 13;
        xm.Cell(0, 0, 0) = MakeCell(c4, 1);
        xm.Cell(0, 8, 0) = MakeCell(keyOff);
        songs.push_back({"padded_pattern_header", "rows 0-7 sound, 8-15 silent; pattern header of 13 bytes", xm, 0});
    }
    const BuilderSample sine = LoopedSine(32, 16000);  // about 261 Hz at C-4
    {
        // Instrument 1 holds a 16-bit sample of an odd byte length, then the
        // sine its notes play; instrument 2, after it, the same sine.
        XmBuilder xm(1);
        BuilderInstrument first;
        first.samples = {OddLengthSample(), sine};
        for (uint8_t& k : first.keymap) k = 1;
        xm.instruments = {first, Instrument(sine)};
        xm.AddPattern(24);
        xm.Cell(0, 0, 0) = MakeCell(c4, 1);
        xm.Cell(0, 8, 0) = MakeCell(keyOff);
        xm.Cell(0, 16, 0) = MakeCell(c4, 2);
        songs.push_back({"odd_16bit_length",
                         "rows 0-7 a 261 Hz sine behind a 16-bit sample of an odd byte length, 8-15 silent, "
                         "16-23 the sine of the instrument after it",
                         xm, 0});
    }
    {
        // The same without the instrument after it.
        XmBuilder xm(1);
        BuilderInstrument first;
        first.samples = {OddLengthSample(), sine};
        for (uint8_t& k : first.keymap) k = 1;
        xm.instruments = {first};
        xm.AddPattern(16);
        xm.Cell(0, 0, 0) = MakeCell(c4, 1);
        xm.Cell(0, 8, 0) = MakeCell(keyOff);
        songs.push_back({"odd_16bit_length_last",
                         "rows 0-7 a 261 Hz sine behind a 16-bit sample of an odd byte length, 8-15 silent", xm, 0});
    }
    {
        // Two patterns, the first with 32 bytes of padding counted in its
        // packed size.
        XmBuilder xm(1);
        xm.instruments = {Instrument(sine)};
        xm.orders = {0, 1};
        xm.AddPattern(16);
        xm.AddPattern(16);
        xm.Cell(0, 0, 0) = MakeCell(c4, 1);
        xm.Cell(0, 8, 0) = MakeCell(keyOff);
        xm.Cell(1, 0, 0) = MakeCell(c4 + 12, 1);
        xm.Cell(1, 8, 0) = MakeCell(keyOff);
        xm.patterns[0].packedSize = 3 + 2 + 14 + 32;  // a note, a key-off, 14 empty cells, padding
        songs.push_back({"padded_packed_pattern",
                         "rows 0-7 a 261 Hz sine, 8-15 silent, 16-23 523 Hz, 24-31 silent; the first pattern's "
                         "packed size counts 32 bytes of padding",
                         xm, 0});
    }
    return songs;
}

}  // namespace crafted
