// synth_song.cpp -- synthetic songs (see synth_song.h).
#include "harness/synth_song.h"

#include <cmath>

namespace synthsong {

XmBuilder Compose(int channels, int orders, int rows, int speed, int bpm) {
    XmBuilder song(channels);
    song.speed = static_cast<uint16_t>(speed);
    song.bpm = static_cast<uint16_t>(bpm);
    // XmBuilder starts with orders {0}. Without this clear, an extra order playing pattern 0 would
    // lead the song.
    song.orders.clear();
    const double pi = 3.14159265358979323846;

    // Five instruments: saw (forward loop), square (8-bit, forward),
    // sine pad (ping-pong), plucked noise (unlooped), bass (forward).
    {
        BuilderSample s;
        // Saw wave: 256 frames rising in steps of 160, from -20480 at i = 0 to 20320 at i = 255,
        // looped over all 256 frames.
        for (int i = 0; i < 256; i++) s.frames.push_back((i - 128) * 160);
        s.sixteenBit = true, s.loopBits = 1, s.loopStart = 0, s.loopLength = 256, s.volume = 40, s.panning = 80;
        song.AddInstrument(s);
    }
    {
        BuilderSample s;
        // An 8-bit square wave of period 100 at ±50. The forward loop covers only the second
        // period, frames 100 to 199.
        for (int i = 0; i < 200; i++) s.frames.push_back((i % 100) < 50 ? 50 : -50);
        s.loopBits = 1, s.loopStart = 100, s.loopLength = 100, s.volume = 32, s.panning = 176;
        song.AddInstrument(s);
    }
    {
        BuilderSample s;
        // Four periods of 128 frames. The ping-pong loop spans frames 64 to 447, and relativeNote
        // 12 raises the sample one octave.
        for (int i = 0; i < 512; i++) s.frames.push_back(static_cast<int16_t>(20000 * std::sin(2 * pi * i / 128.0)));
        s.sixteenBit = true, s.loopBits = 2, s.loopStart = 64, s.loopLength = 384, s.volume = 48, s.panning = 128;
        s.relativeNote = 12;
        song.AddInstrument(s);
    }
    {
        BuilderSample s;
        // A fixed seed makes the noise the same on every run. raw takes 15 bits of the state minus
        // 16384, so it lies in -16384..16383. env falls by a factor of e every 900 frames. With no
        // loop bits, the sample ends after 6000 frames.
        uint32_t noise = 12345;
        for (int i = 0; i < 6000; i++) {
            noise = noise * 1103515245u + 12345u;
            const double env = std::exp(-i / 900.0);
            const int32_t raw = static_cast<int32_t>((noise >> 16) & 0x7FFF) - 16384;
            s.frames.push_back(static_cast<int16_t>(raw * env));
        }
        s.sixteenBit = true, s.volume = 56, s.panning = 128;
        song.AddInstrument(s);
    }
    {
        BuilderSample s;
        // One 64-frame sine period, looped, an octave down (relativeNote -12) and finetuned
        // slightly flat.
        for (int i = 0; i < 64; i++) s.frames.push_back(static_cast<int16_t>(24000 * std::sin(2 * pi * i / 64.0)));
        s.sixteenBit = true, s.loopBits = 1, s.loopStart = 0, s.loopLength = 64, s.volume = 64, s.panning = 128;
        s.relativeNote = -12, s.finetune = -16;
        song.AddInstrument(s);
    }

    // Each order gets its own pattern; channel c plays instrument c % 5 in
    // a pattern of notes that shifts with the order.
    static const int scale[] = {0, 3, 5, 7, 10, 12, 15, 17};
    for (int o = 0; o < orders; o++) {
        const int p = song.AddPattern(static_cast<uint32_t>(rows));
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < channels; c++) {
                NoteCell& cell = song.Cell(p, static_cast<uint32_t>(r), c);
                const int ins = c % 5;
                // Noise (ins 3) plays every 4 rows and bass (ins 4) every 8 rows. The others play
                // every 2 to 4 rows by c % 3. For example, c = 1 gives every = 3, so notes fall
                // where (r + 1) % 3 == 0: rows 2, 5, 8 and so on.
                const int every = ins == 3 ? 4 : (ins == 4 ? 8 : 2 + c % 3);
                if ((r + c) % every != 0) {
                    // Rows without a note can still carry vibrato, on every row where r % 7 == 3.
                    if (r % 7 == 3) cell.effect = 4, cell.parameter = 0x34;  // vibrato
                    continue;
                }
                const int octave = 3 + (c % 3);
                // The octave runs 3..5 and the scale step 0..17. For c = 0, o = 0, r = 0: 1 + 36 +
                // 0 = 37. The highest value is 1 + 60 + 17 = 78, which stays below the key-off
                // note 97.
                cell.note = static_cast<uint8_t>(1 + octave * 12 + scale[(r / every + o + c) % 8]);
                cell.instrument = static_cast<uint8_t>(ins + 1);
                // The volume-column byte runs from 0x28 to 0x4F.
                cell.volume = static_cast<uint8_t>(0x10 + 24 + (r * 5 + c * 3) % 40);  // set volume
                // Effect 0 is a zero byte, so PutPattern stores only the 0x37 parameter, in the
                // packed form.
                if (r % 16 == 8) cell.effect = 0, cell.parameter = 0x37;            // arpeggio
                if (r % 32 == 12 && ins != 3) cell.effect = 1, cell.parameter = 0x02;  // porta up
            }
            // The key-off 0xFF replaces the note of every channel on the last row; the instrument
            // and volume already set stay. PutPattern writes it as note 97.
            if (r == rows - 1 && o % 4 == 3) {
                // Key-offs at the end of every fourth pattern.
                for (int c = 0; c < channels; c++) song.Cell(p, static_cast<uint32_t>(r), c).note = 0xFF;
            }
        }
        // Order o plays pattern o.
        song.orders.push_back(static_cast<uint8_t>(o));
    }
    return song;
}

}  // namespace synthsong
