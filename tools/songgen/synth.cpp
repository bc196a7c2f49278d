// synth.cpp -- builds every instrument from oscillators, noise and envelopes.
// Tonal samples loop over whole periods so that a short loop sustains a
// seamless tone; written note C-4 sounds at C4 (about 261.6 Hz).
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace songgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Fixed-seed xorshift: the song must come out identical on every run.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0; }  // -1..1
};

// Frames per second at which a sample with this relative note plays at C-4.
double rateFor(int relativeNote) { return 8363.0 * std::pow(2.0, relativeNote / 12.0); }

// Scales to the given peak and rounds to the sample's bit depth.
void store(Sample& s, const std::vector<double>& x, double peak) {
    double m = 0;
    for (double v : x) m = std::max(m, std::fabs(v));
    const double full = s.sixteenBit ? 32767.0 : 127.0;
    const double k = m > 0 ? peak * full / m : 0;
    s.data.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i) s.data[i] = int16_t(std::lround(x[i] * k));
}

// One-pole low-pass coefficient for a cutoff in Hz at rate r.
double onePole(double hz, double r) { return 1.0 - std::exp(-2.0 * kPi * hz / r); }

Sample kick() {
    Sample s;
    s.relativeNote = 12;
    const double r = rateFor(s.relativeNote);
    const size_t n = size_t(0.26 * r);
    std::vector<double> x(n);
    double phase = 0;
    Rng rng(0x4B1C);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / r;
        const double f = 46.0 + 120.0 * std::exp(-t / 0.028);
        phase += 2 * kPi * f / r;
        const double body = std::sin(phase) * std::exp(-t / 0.11);
        const double click = rng.uniform() * std::exp(-t / 0.0015) * 0.5;
        // Gentle saturation thickens the body without a hard edge.
        x[i] = std::tanh(1.6 * (body + click));
    }
    // Fade the last millisecond so the end is at zero.
    for (size_t i = 0; i < 20 && i < n; ++i) x[n - 1 - i] *= i / 20.0;
    store(s, x, 0.97);
    s.name = "kick";
    return s;
}

Sample snare() {
    Sample s;
    s.relativeNote = 17;
    const double r = rateFor(s.relativeNote);
    const size_t n = size_t(0.2 * r);
    std::vector<double> x(n);
    Rng rng(0x5A4E);
    double lp = 0, lp2 = 0, phase = 0;
    const double a = onePole(1400.0, r), b = onePole(7000.0, r);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / r;
        const double w = rng.uniform();
        lp += a * (w - lp);
        lp2 += b * (w - lp2);
        const double band = lp2 - lp;  // roughly 1.4..7 kHz
        const double noise = band * std::exp(-t / 0.055) * 1.8;
        phase += 2 * kPi * (185.0 + 40.0 * std::exp(-t / 0.01)) / r;
        const double tone = std::sin(phase) * std::exp(-t / 0.035) * 0.7;
        x[i] = noise + tone;
    }
    for (size_t i = 0; i < 20 && i < n; ++i) x[n - 1 - i] *= i / 20.0;
    store(s, x, 0.97);
    s.name = "snare";
    return s;
}

Sample hat(double seconds, double decay, uint32_t seed, const char* name) {
    Sample s;
    s.relativeNote = 24;
    s.sixteenBit = false;
    const double r = rateFor(s.relativeNote);
    const size_t n = size_t(seconds * r);
    std::vector<double> x(n);
    Rng rng(seed);
    double lp = 0;
    const double a = onePole(6500.0, r);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / r;
        const double w = rng.uniform();
        lp += a * (w - lp);
        x[i] = (w - lp) * std::exp(-t / decay);
    }
    for (size_t i = 0; i < 16 && i < n; ++i) x[n - 1 - i] *= i / 16.0;
    store(s, x, 0.95);
    s.panning = 150;
    s.name = name;
    return s;
}

// Sum of harmonics of a tone whose period is `period` frames.
double harmonics(const std::vector<double>& amp, const std::vector<double>& ph, double pos, double period) {
    double v = 0;
    for (size_t h = 1; h < amp.size(); ++h)
        if (amp[h] != 0) v += amp[h] * std::sin(2 * kPi * h * pos / period + ph[h]);
    return v;
}

// Frames per period at C-4 for a sample of this relative note: 8363 * 2^(rel/12)
// over 261.6 Hz, rounded to a whole number of frames (64 at +12, 128 at +24).
// The rounding leaves the tone about 2 cents flat; finetune +2 corrects it.
constexpr int8_t kTonalFinetune = 2;

Sample bass() {
    Sample s;
    s.relativeNote = 12;
    s.finetune = kTonalFinetune;
    const int P = 64;
    const int attackPeriods = 24;
    const size_t n = size_t(P) * (attackPeriods + 1);
    std::vector<double> x(n);
    std::vector<double> ph(32, 0.0);
    for (size_t i = 0; i < n; ++i) {
        // The filter closes over the first periods and stays at its last
        // setting in the looped period.
        const double k = std::min<double>(i, size_t(P) * attackPeriods) / P;
        const double cutoff = 3.0 + 9.0 * std::exp(-k / 5.0);
        std::vector<double> amp(32, 0.0);
        for (int h = 1; h < 32; ++h) {
            const double q = h / cutoff;
            amp[h] = (1.0 / h) / std::sqrt(1.0 + q * q * q * q);
        }
        amp[1] *= 1.3;  // a firmer fundamental
        x[i] = harmonics(amp, ph, double(i), P);
    }
    store(s, x, 0.95);
    s.loopStart = uint32_t(P * attackPeriods);
    s.loopLength = uint32_t(P);
    s.name = "bass";
    return s;
}

Sample pad() {
    Sample s;
    s.relativeNote = 12;
    s.finetune = kTonalFinetune;
    s.sixteenBit = false;
    // Three saws with 63, 64 and 65 periods in one loop of 4096 frames:
    // a detuned chorus (about 27 cents apart) that still loops seamlessly.
    const int L = 4096;
    const int cycles[3] = {63, 64, 65};
    Rng rng(0x9AD);
    std::vector<double> phases(3 * 32);
    for (double& p : phases) p = (rng.uniform() + 1) * kPi;
    std::vector<double> loop(L);
    for (int i = 0; i < L; ++i) {
        double v = 0;
        for (int o = 0; o < 3; ++o) {
            for (int h = 1; h < 24; ++h) {
                const double q = h / 5.0;
                const double a = (1.0 / h) / (1.0 + q * q);
                v += a * std::sin(2 * kPi * h * cycles[o] * double(i) / L + phases[size_t(o) * 32 + h]);
            }
        }
        loop[size_t(i)] = v;
    }
    std::vector<double> x(size_t(2 * L));
    for (int i = 0; i < 2 * L; ++i) {
        const double env = i < L ? 0.5 - 0.5 * std::cos(kPi * i / L) : 1.0;
        x[size_t(i)] = loop[size_t(i % L)] * env;
    }
    store(s, x, 0.95);
    s.loopStart = uint32_t(L);
    s.loopLength = uint32_t(L);
    s.name = "pad";
    return s;
}

Sample lead() {
    Sample s;
    s.relativeNote = 24;
    s.finetune = kTonalFinetune;
    const int P = 128;
    const int attackPeriods = 12;
    const size_t n = size_t(P) * (attackPeriods + 1);
    // A 30 % pulse with a little saw, rolled off so high notes stay clean.
    std::vector<double> amp(25, 0.0), ph(25, 0.0);
    for (int h = 1; h < 25; ++h) {
        const double pulse = std::sin(kPi * h * 0.3) / h;
        const double saw = 0.35 / h;
        amp[size_t(h)] = (pulse + saw) / (1.0 + (h / 10.0) * (h / 10.0));
    }
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double k = double(std::min<size_t>(i, size_t(P) * attackPeriods)) / (P * attackPeriods);
        const double env = 0.75 + 0.25 * (1.0 - k);  // a small bite at the start
        x[i] = harmonics(amp, ph, double(i), P) * env;
    }
    store(s, x, 0.95);
    s.loopStart = uint32_t(P * attackPeriods);
    s.loopLength = uint32_t(P);
    s.name = "lead";
    return s;
}

Sample chip() {
    Sample s;
    s.relativeNote = 24;
    s.finetune = kTonalFinetune;
    const int P = 128;
    std::vector<double> amp(24, 0.0), ph(24, 0.0);
    for (int h = 1; h < 24; h += 2) amp[size_t(h)] = 1.0 / h;  // square
    std::vector<double> x(static_cast<size_t>(P));
    for (int i = 0; i < P; ++i) x[size_t(i)] = harmonics(amp, ph, double(i), P);
    store(s, x, 0.9);
    s.loopStart = 0;
    s.loopLength = uint32_t(P);
    s.panning = 100;
    s.name = "chip";
    return s;
}

Sample noise() {
    Sample s;
    s.relativeNote = 24;
    s.sixteenBit = false;
    const size_t n = 8192;
    std::vector<double> x(n);
    Rng rng(0x0415E);
    double lp = 0;
    const double a = onePole(2500.0, rateFor(24));
    for (size_t i = 0; i < n; ++i) {
        const double w = rng.uniform();
        lp += a * (w - lp);
        x[i] = w - 0.7 * lp;  // tilted towards the highs
    }
    store(s, x, 0.9);
    s.loopStart = 0;
    s.loopLength = uint32_t(n);
    s.name = "noise";
    return s;
}

Sample stab() {
    Sample s;
    s.relativeNote = 12;
    s.finetune = kTonalFinetune;
    s.sixteenBit = false;
    // Root, fifth and octave share a period of 128 frames (2, 3 and 4 cycles).
    const int L = 128;
    const double r = rateFor(s.relativeNote);
    const size_t n = size_t(0.32 * r);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / r;
        const double bright = 2.0 + 14.0 * std::exp(-t / 0.06);
        double v = 0;
        const int cycles[3] = {2, 3, 4};
        const double level[3] = {1.0, 0.7, 0.5};
        for (int o = 0; o < 3; ++o) {
            for (int h = 1; h * cycles[o] < 64; ++h) {
                const double q = h / bright;
                v += level[o] * (1.0 / h) / (1.0 + q * q) *
                     std::sin(2 * kPi * h * cycles[o] * double(i) / L + 0.3 * o);
            }
        }
        x[i] = v * std::exp(-t / 0.09) * std::min(1.0, t / 0.002);
    }
    for (size_t i = 0; i < 32 && i < n; ++i) x[n - 1 - i] *= i / 32.0;
    store(s, x, 0.95);
    s.name = "stab";
    return s;
}

Sample bell() {
    Sample s;
    s.relativeNote = 12;
    s.finetune = kTonalFinetune;
    const int P = 64;
    const int decayPeriods = 64;
    const size_t n = size_t(P) * (decayPeriods + 1);
    std::vector<double> x(n);
    // FM with a 1:3 ratio: bright strike, mellow tail. Index and level settle
    // at their final values before the looped last period.
    for (size_t i = 0; i < n; ++i) {
        const double k = double(std::min<size_t>(i, size_t(P) * decayPeriods)) / P;
        const double index = 0.3 + 2.2 * std::exp(-k / 9.0);
        const double level = 0.35 + 0.65 * std::exp(-k / 12.0);
        const double w = 2 * kPi * double(i) / P;
        x[i] = level * std::sin(w + index * std::sin(3 * w));
    }
    store(s, x, 0.95);
    s.loopStart = uint32_t(P * decayPeriods);
    s.loopLength = uint32_t(P);
    s.name = "bell";
    return s;
}

Instrument named(const char* name, Sample s) {
    Instrument i;
    i.name = name;
    i.sample = std::move(s);
    return i;
}

}  // namespace

std::vector<Instrument> MakeInstruments() {
    std::vector<Instrument> v;
    v.push_back(named("Kick", kick()));
    v.push_back(named("Snare", snare()));
    v.push_back(named("Hat closed", hat(0.05, 0.012, 0xC1A7, "hat closed")));
    v.push_back(named("Hat open", hat(0.22, 0.07, 0x0BE7, "hat open")));
    v.push_back(named("Bass", bass()));
    v.push_back(named("Pad", pad()));
    v.push_back(named("Lead", lead()));
    v.push_back(named("Chip", chip()));
    v.push_back(named("Noise", noise()));
    v.push_back(named("Stab", stab()));
    v.push_back(named("Bell", bell()));
    return v;
}

}  // namespace songgen
