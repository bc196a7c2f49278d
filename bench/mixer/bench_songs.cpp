// bench_songs.cpp -- the benchmark songs of bench_songs.h.
#include "bench/mixer/bench_songs.h"

#include <cmath>

namespace benchsongs {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator, so that a seed names a song.
class Random {
public:
    // The seed is spread by a wrapping multiply-add before the first step, so seeds 4, 12 and 32
    // start far apart; seed 0 starts from state 1.
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // Each call advances the state by one multiply-add modulo 2^32 and returns its upper 24 bits,
    // so results lie in [0, 2^24).
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // n must be positive, since it is the divisor; the result lies in [0, n).
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // A sample value in [-1, 1).
    double Signed() { return static_cast<double>(Next() & 0xFFFF) / 32768.0 - 1.0; }

private:
    uint32_t state_;
};

// Rounds half away from zero, then clamps to [-limit-1, limit]. With limit 127: 200.4 gives 127,
// -300 gives -128, -3.5 gives -4.
int32_t Clip(double v, int limit) {
    const long r = std::lround(v);
    return static_cast<int32_t>(r > limit ? limit : (r < -limit - 1 ? -limit - 1 : r));
}

// Sustain and loop values are indexes into `points`, not ticks; they default to 0 when the
// envelope uses neither.
BuilderEnvelope Envelope(std::vector<EnvelopePoint> points, uint8_t type, uint8_t sustain = 0, uint8_t loopStart = 0,
                         uint8_t loopEnd = 0) {
    BuilderEnvelope e;
    e.points = std::move(points);
    e.type = type;
    e.sustain = sustain;
    e.loopStart = loopStart;
    e.loopEnd = loopEnd;
    return e;
}

// The instruments, 1-based in the cells in this order.
enum Instrument { kKick = 1, kSnare, kHat, kBass, kLead, kPad, kPluck, kStrings, kChip };

// Every song gets the same nine samples, because this generator is always seeded with 7, apart
// from the song's seed. The snare, hi-hat and strings draw from it in that order, so reordering
// the blocks changes their noise. AddInstrument numbers instruments in call order, which must
// match the Instrument enum.
void AddInstruments(XmBuilder& song) {
    Random random(7);
    {
        // Kick: a falling sine with a fast decay, one-shot, 16-bit.
        BuilderSample s;
        s.sixteenBit = true;
        double phase = 0;
        // The phase accumulates a per-frame increment for 22050 frames per second. The pitch
        // starts at 300 (40 + 260) and falls toward 40 with a 300-frame time constant, without
        // jumps in the wave.
        for (int i = 0; i < 3000; i++) {
            phase += 2 * kPi * (40.0 + 260.0 * std::exp(-i / 300.0)) / 22050.0;
            s.frames.push_back(Clip(30000 * std::sin(phase) * std::exp(-i / 1100.0), 32767));
        }
        s.volume = 60;
        song.AddInstrument(s);
    }
    {
        // Snare: noise over a short tone, one-shot, 8-bit.
        BuilderSample s;
        for (int i = 0; i < 4000; i++) {
            // The peak is 120 × (0.6 + 0.4) = 120, so Clip only guards rounding here.
            const double tone = 0.4 * std::sin(2 * kPi * i * 180.0 / 22050.0) * std::exp(-i / 500.0);
            s.frames.push_back(Clip(120 * (0.6 * random.Signed() * std::exp(-i / 1300.0) + tone), 127));
        }
        s.volume = 48;
        s.panning = 140;
        song.AddInstrument(s);
    }
    {
        // Hi-hat: short bright noise, one-shot, 8-bit.
        BuilderSample s;
        double last = 0;
        for (int i = 0; i < 1200; i++) {
            const double n = random.Signed();
            // A first difference of the noise keeps the fast changes and loses the slow ones. (n -
            // last) × 0.5 stays within (-1, 1].
            s.frames.push_back(Clip(110 * (n - last) * 0.5 * std::exp(-i / 250.0), 127));
            last = n;
        }
        s.volume = 36;
        s.panning = 170;
        song.AddInstrument(s);
    }
    {
        // Bass: a saw of 128 frames, forward loop, decaying to a sustain.
        BuilderSample s;
        s.sixteenBit = true;
        // Values run from -64 × 380 = -24320 to 63 × 380 = 23940, inside 16 bits without Clip.
        for (int i = 0; i < 128; i++) s.frames.push_back((i - 64) * 380);
        s.loopBits = 1, s.loopStart = 0, s.loopLength = 128, s.volume = 56, s.relativeNote = -12;
        // AddInstrument returns a 1-based number, hence the n - 1 index.
        const int n = song.AddInstrument(s);
        BuilderInstrument& inst = song.instruments[n - 1];
        // The sustain index 2 is the point at tick 30, level 40; after that point the envelope
        // falls to 0 at tick 90.
        inst.volumeEnvelope = Envelope({{0, 64}, {6, 50}, {30, 40}, {90, 0}}, 3, 2);
        inst.fadeout = 0x400;
    }
    {
        // Lead: an 8-bit square with an attack before its loop, a looping
        // tremolo envelope and auto-vibrato.
        BuilderSample s;
        // The period is 64 frames. In the first 64 frames the level rises from half toward full,
        // plus a (i % 7) × 3 ripple, peaking near 89 + 18 = 107. Frames 64 to 191 are two plain
        // periods and form the whole loop.
        for (int i = 0; i < 192; i++) {
            const int v = (i % 64) < 32 ? 90 : -90;
            s.frames.push_back(i < 64 ? v * (64 + i) / 128 + (i % 7) * 3 : v);
        }
        s.loopBits = 1, s.loopStart = 64, s.loopLength = 128, s.volume = 44, s.panning = 96;
        const int n = song.AddInstrument(s);
        BuilderInstrument& inst = song.instruments[n - 1];
        // Loops between points 1 and 3 (ticks 8 and 24, both at 44), with sustain on point 3.
        inst.volumeEnvelope = Envelope({{0, 64}, {8, 44}, {16, 60}, {24, 44}}, 7, 3, 1, 3);
        inst.vibratoType = 0, inst.vibratoSweep = 24, inst.vibratoDepth = 6, inst.vibratoRate = 10;
        inst.fadeout = 0x300;
    }
    {
        // Pad: two detuned saws, 16-bit, on a long ping-pong loop, slow
        // attack, a swaying panning envelope.
        BuilderSample s;
        s.sixteenBit = true;
        for (int i = 0; i < 1024; i++) {
            // Periods of 128 and 127 frames beat slowly against each other. The sum stays in [-1,
            // 1), so the peak is about 20800. The loop covers frames 256 to 1024, the end of the
            // sample.
            const double a = std::fmod(i / 128.0, 1.0) - 0.5;
            const double b = std::fmod(i / 127.0 + 0.3, 1.0) - 0.5;
            s.frames.push_back(Clip(26000 * (a + b) * 0.8, 32767));
        }
        s.loopBits = 2, s.loopStart = 256, s.loopLength = 768, s.volume = 40;
        const int n = song.AddInstrument(s);
        BuilderInstrument& inst = song.instruments[n - 1];
        inst.volumeEnvelope = Envelope({{0, 0}, {40, 64}, {80, 48}}, 3, 2);
        inst.panningEnvelope = Envelope({{0, 16}, {50, 48}, {100, 16}}, 5, 0, 0, 2);
        inst.fadeout = 0x180;
    }
    {
        // Pluck: a decaying harmonic tone, 16-bit, ending on a short
        // ping-pong loop.
        BuilderSample s;
        s.sixteenBit = true;
        for (int i = 0; i < 2048; i++) {
            // The period is 64 frames. The loop start 1984 = 31 × 64, so the 64-frame loop is
            // exactly the last period. By then the second harmonic has decayed to about 0.1
            // percent and the overall level to about 0.25.
            const double t = 2 * kPi * i / 64.0;
            const double v = std::sin(t) + 0.5 * std::sin(2 * t) * std::exp(-i / 300.0) + 0.25 * std::sin(3 * t);
            s.frames.push_back(Clip(18000 * v * (0.2 + 0.8 * std::exp(-i / 700.0)), 32767));
        }
        s.loopBits = 2, s.loopStart = 1984, s.loopLength = 64, s.volume = 50, s.panning = 160;
        song.AddInstrument(s);
    }
    {
        // Strings: 8-bit, ping-pong loop, slow swell, long fadeout.
        BuilderSample s;
        for (int i = 0; i < 512; i++) {
            // The period is 128 frames; the loop from 128 to 512 holds three periods.
            const double t = 2 * kPi * i / 128.0;
            s.frames.push_back(Clip(80 * (std::sin(t) + 0.3 * std::sin(3 * t) + 0.1 * random.Signed()), 127));
        }
        s.loopBits = 2, s.loopStart = 128, s.loopLength = 384, s.volume = 46, s.panning = 110;
        const int n = song.AddInstrument(s);
        BuilderInstrument& inst = song.instruments[n - 1];
        // Rises from 16 to 64 over 24 ticks and holds at the top point.
        inst.volumeEnvelope = Envelope({{0, 16}, {24, 64}}, 3, 1);
        inst.vibratoType = 1, inst.vibratoSweep = 0, inst.vibratoDepth = 3, inst.vibratoRate = 6;
        inst.fadeout = 0x100;
    }
    {
        // Chip: a tiny 8-bit pulse, forward loop over the whole sample.
        BuilderSample s;
        // 8 high frames of 32, a quarter-duty pulse that loops whole.
        for (int i = 0; i < 32; i++) s.frames.push_back(i < 8 ? 100 : -60);
        s.loopBits = 1, s.loopStart = 0, s.loopLength = 32, s.volume = 30, s.relativeNote = 12;
        song.AddInstrument(s);
    }
}

enum Role { kDrums, kBassLine, kLeadLine, kPadChord, kPluckArp, kStringLine, kHats, kChipArp };

// What each channel plays; a song of more channels than this cycles
// through it again an octave or a chord tone apart.
const Role kRoles[] = {kDrums,    kBassLine,  kLeadLine, kPadChord, kPluckArp,  kPadChord,
                       kStringLine, kHats,    kPadChord, kChipArp,  kStringLine, kPluckArp};
// This is 12, the number of channels one layer of roles spans.
constexpr int kRoleCount = sizeof kRoles / sizeof kRoles[0];

// Notes below 1 land in 1 to 12, so -3 gives 1 + 9 = 10. Notes above 96 land in 85 to 96, so 100
// gives 85 + 4 = 89.
uint8_t Note(int semitone) {
    if (semitone < 1) semitone = 1 + (semitone % 12 + 12) % 12;
    if (semitone > 96) semitone = 85 + semitone % 12;
    return static_cast<uint8_t>(semitone);
}

// Builds a volume-column byte: 0x10 plus the volume clamped to 0..64. So 70 gives 0x50 and -5
// gives 0x10.
uint8_t SetVolume(int v) { return static_cast<uint8_t>(0x10 + (v < 0 ? 0 : (v > 64 ? 64 : v))); }

}  // namespace

// The same channels, orders and seed always give the same song. Orders are cleared first so that
// the list ends as exactly 0 to orders-1, one new pattern per order.
XmBuilder Compose(int channels, int orders, uint32_t seed) {
    XmBuilder song(channels);
    song.speed = 6;
    song.bpm = 125;
    song.orders.clear();
    AddInstruments(song);
    Random random(seed);

    static const int kScale[] = {0, 2, 3, 5, 7, 8, 10};   // natural minor
    static const int kProgression[] = {0, 5, 3, 7, 8, 3, 10, 7};
    static const int kChord[] = {0, 3, 7, 10, 12};
    // This is 46. Kicks sit 12 below it and hats 14 to 17 above it.
    const int key = 1 + 12 * 3 + 9;

    for (int o = 0; o < orders; o++) {
        const int p = song.AddPattern(64);
        for (uint32_t r = 0; r < 64; r++) {
            // The root changes every 16 rows, and each order advances the progression by 4, so two
            // orders cover all 8 steps. In order 0, rows 0-15 use 46 and rows 16-31 use 51; order
            // 1 begins on index 4, root 54.
            const int root = key + kProgression[(o * 4 + static_cast<int>(r) / 16) % 8];
            for (int c = 0; c < channels; c++) {
                NoteCell& cell = song.Cell(p, r, c);
                // Channels 0-11 form layer 0, 12-23 layer 1 an octave up, and 24-31 layer 2 an
                // octave down. A layer past 2 would take octave 0.
                const int layer = c / kRoleCount;       // 0, 1, 2: copies of the roles
                const int voice = c % kRoleCount;
                const int octave = 12 * (layer == 1 ? 1 : (layer == 2 ? -1 : 0));
                const int beat = static_cast<int>(r) % 16;
                // Branches that set only `effect`, `note` or `volume` change the cell in place. A
                // row that matches no branch leaves the cell as Cell returned it.
                switch (kRoles[voice]) {
                case kDrums:
                    if (r % 8 == 0) {
                        cell = MakeCell(Note(key - 12), kKick, SetVolume(60 - layer * 10));
                    } else if (r % 8 == 4) {
                        cell = MakeCell(Note(key - 7 + layer), kSnare, SetVolume(54));
                    } else if (r % 2 == 1 && layer > 0) {
                        cell = MakeCell(Note(key + 12), kHat, SetVolume(20 + random.Below(20)));
                    }
                    // Rows 30 and 62 have no note on this channel, so the roll sits on an
                    // otherwise empty cell.
                    if (r % 32 == 30) cell.effect = 0xE, cell.parameter = 0x93;  // retrigger roll
                    break;
                case kHats:
                    cell = MakeCell(Note(key + 14 + (r % 4 == 2 ? 3 : 0)), kHat);
                    // The other rows put a byte from 0xC0 to 0xCF in the volume column, the range
                    // the pluck channel calls the panning column.
                    cell.volume = r % 4 == 2 ? SetVolume(40) : static_cast<uint8_t>(0xC0 + random.Below(16));
                    if (r % 16 == 15) cell.effect = 0xA, cell.parameter = 0x0F;  // slide down
                    break;
                case kBassLine:
                    // Branch order decides the rows. Rows 0, 4, 8 and 12 take notes, 2 and 10
                    // glide, 14 is key-off, 3 and 11 slide with portamento, and the remaining odd
                    // rows slide; row 6 stays empty.
                    if (r % 4 == 0) {
                        cell = MakeCell(Note(root - 12 + octave), kBass, SetVolume(48 + random.Below(16)));
                        if (beat == 8) cell.effect = 0x9, cell.parameter = 0x01;  // sample offset
                    } else if (r % 8 == 2) {
                        cell = MakeCell(Note(root - 5 + octave), 0, 0, 0x3, 0x20);  // tone portamento
                    } else if (r % 16 == 14) {
                        cell.note = 0xFF;  // key-off into the fadeout
                    } else if (r % 8 == 3) {
                        cell.effect = 0x5, cell.parameter = 0x02;  // tone portamento + slide
                    } else if (r % 2 == 1) {
                        cell.effect = 0xA, cell.parameter = 0x01;
                    }
                    break;
                case kLeadLine:
                    // Below(4) is only drawn on rows divisible by 4. When it returns 0, the row
                    // misses every later test and falls to the vibrato branch.
                    if (r % 4 == 0 && random.Below(4) != 0) {
                        const int degree = random.Below(7);
                        cell = MakeCell(Note(root + 12 + octave + kScale[degree] - kScale[0]), kLead,
                                        SetVolume(40 + random.Below(24)));
                    } else if (beat == 6) {
                        cell.effect = 0x1, cell.parameter = 0x04;  // portamento up
                    } else if (beat == 10) {
                        cell.effect = 0x2, cell.parameter = 0x06;  // portamento down
                    } else if (r % 32 == 30) {
                        cell.note = 0xFF;
                    } else if (r % 4 == 3) {
                        cell.volume = static_cast<uint8_t>(0x62);  // volume column slide down
                        cell.effect = 0x4, cell.parameter = 0x46;
                    } else {
                        // The parameter is 0x32, 0x33 or 0x34 for layers 0, 1 and 2.
                        cell.effect = 0x4, cell.parameter = static_cast<uint8_t>(0x30 + 2 + layer);  // vibrato
                    }
                    break;
                case kPadChord: {
                    // On layer 1 the three pad voices get 12, 7 and 3.
                    const int tone = kChord[(voice % 4 + layer) % 5];  // 10, 3, 0 on layer 0
                    if (beat == 0) {
                        cell = MakeCell(Note(root + tone + octave), kPad, SetVolume(44));
                    } else if (beat == 15) {
                        cell.note = 0xFF;
                    } else if (beat % 4 == 2) {
                        // The parameter flips every 16 rows, so the pan swings one way and then
                        // back.
                        cell.effect = 25, cell.parameter = (r / 16) % 2 ? 0x20 : 0x02;  // panning slide
                    } else if (beat % 8 == 5) {
                        cell.volume = static_cast<uint8_t>(0xD0 + 2);  // volume column pan slide
                    }
                    break;
                }
                case kPluckArp: {
                    if (r % 2 == 0) {
                        // Cycles through the first four chord tones (0, 3, 7, 10) every two rows;
                        // the layer shifts the starting tone.
                        const int tone = kChord[(r / 2 + static_cast<uint32_t>(layer)) % 4];
                        cell = MakeCell(Note(root + 12 + tone + octave), kPluck,
                                        static_cast<uint8_t>(0xC0 + (r / 2) % 16));  // panning column
                        if (r % 8 == 6) cell.effect = 0xC, cell.parameter = 0x20;  // set volume
                    } else {
                        cell.effect = 0xA, cell.parameter = 0x04;
                    }
                    break;
                }
                case kStringLine:
                    // Within 32 rows: row 0 is a note, 1-11 swell, 16 glides, 28 is key-off, and
                    // the rest take vibrato and volume slide. Their parameter is 0x01 before row
                    // 20 and 0x10 from row 20 on.
                    if (r % 32 == 0) {
                        cell = MakeCell(Note(root + 7 + octave), kStrings, SetVolume(20));
                    } else if (r % 32 < 12) {
                        cell.effect = 0xA, cell.parameter = 0x20;  // swell
                    } else if (r % 32 == 28) {
                        cell.note = 0xFF;
                    } else if (r % 32 == 16) {
                        cell = MakeCell(Note(root + 3 + octave), 0, 0, 0x3, 0x08);  // slow glide
                    } else {
                        cell.effect = 0x6, cell.parameter = static_cast<uint8_t>(r % 32 < 20 ? 0x01 : 0x10);
                        cell.volume = static_cast<uint8_t>(0xB0 + 4);  // volume column vibrato
                    }
                    break;
                case kChipArp:
                    if (r % 8 == 0) {
                        // Within 8 rows: row 0 sets the note with arpeggio 37, rows 1-5 alternate
                        // 47 and 37, row 6 is left alone and row 7 is key-off.
                        cell = MakeCell(Note(root + 12 + octave), kChip, SetVolume(36), 0x0, 0x37);
                    } else if (r % 8 < 6) {
                        cell.effect = 0x0, cell.parameter = r % 2 ? 0x47 : 0x37;  // arpeggio
                    } else if (r % 8 == 7) {
                        cell.note = 0xFF;
                    }
                    break;
                }
            }
        }
        // Order o plays pattern o, since each order made one pattern.
        song.orders.push_back(static_cast<uint8_t>(o));
    }
    return song;
}

std::vector<BenchSong> Songs() {
    // Each seed equals the channel count. All three songs have 8 orders of 64 rows at speed 6.
    return {{"bench_4ch", Compose(4, 8, 4)}, {"bench_12ch", Compose(12, 8, 12)}, {"bench_32ch", Compose(32, 8, 32)}};
}

}  // namespace benchsongs
