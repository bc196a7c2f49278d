// command_reference_test.cpp -- effect and volume-column commands, tick by
// tick, against libxmp and libopenmpt (black boxes). Each case is a short
// song played by all three; the level, panning or pitch of one tick is
// measured from each render, and the table's expected value, which both
// other players give, must hold for ours as well: a case whose expectation
// the other players leave fails too, so the table stays what they agree on.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness/xm_builder.h"
#include "sound/mixer.h"
#include "sound/player.h"
#include "sound/voices.h"

namespace {

constexpr int kRate = 44000;
constexpr int kTickFrames = 880;  // 125 BPM at 44 000 Hz, in all three players
constexpr int kSpeed = 6;
constexpr int kTicks = 4 * kSpeed;  // rows 0..3

// Interleaved 16-bit stereo; tick k is frames [880 k, 880 k + 880).
typedef std::vector<int16_t> Pcm;

Pcm RenderOurs(const XmBuilder& xm) {
    Pcm pcm;
    SongPtr song = StartPlayback(xm);
    if (!song) return pcm;
    std::vector<float> mix(2 * kTickFrames);
    std::vector<int16_t> block(2 * kTickFrames);
    for (int t = 0; t < kTicks; t++) {
        PlayerTick(song.get());
        if (song->samplesPerTick != kTickFrames) return Pcm();
        std::fill(mix.begin(), mix.end(), 0.0f);
        MixVoices(mix.data(), kTickFrames);
        ConvertBlock(block.data(), mix.data(), kTickFrames);
        pcm.insert(pcm.end(), block.begin(), block.end());
    }
    return pcm;
}

Pcm RenderLibxmp(const std::vector<uint8_t>& bytes) {
    Pcm pcm;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        xmp_free_context(ctx);
        return pcm;
    }
    xmp_start_player(ctx, kRate, 0);
    xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(ctx, XMP_PLAYER_MIX, 100);  // full stereo separation, as the file pans
    xmp_frame_info info;
    for (int t = 0; t < kTicks && xmp_play_frame(ctx) == 0; t++) {
        xmp_get_frame_info(ctx, &info);
        if (info.buffer_size != kTickFrames * 4) break;
        const int16_t* frames = static_cast<const int16_t*>(info.buffer);
        pcm.insert(pcm.end(), frames, frames + 2 * kTickFrames);
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return pcm;
}

Pcm RenderLibopenmpt(const std::vector<uint8_t>& bytes) {
    Pcm pcm;
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (!mod) return pcm;
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, 100);
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    pcm.resize(static_cast<size_t>(2 * kTickFrames * kTicks));
    size_t done = 0;
    while (done < static_cast<size_t>(kTickFrames * kTicks)) {
        const size_t n = openmpt_module_read_interleaved_stereo(mod, kRate, kTickFrames * kTicks - done,
                                                               pcm.data() + 2 * done);
        if (n == 0) break;
        done += n;
    }
    pcm.resize(2 * done);
    openmpt_module_destroy(mod);
    return pcm;
}

// RMS of the left and right channels over the second half of a tick, past
// every player's volume ramp.
void SideLevels(const Pcm& pcm, int tick, double* left, double* right) {
    const size_t from = static_cast<size_t>(tick * kTickFrames + kTickFrames / 2);
    const size_t to = static_cast<size_t>((tick + 1) * kTickFrames - 10);
    double l = 0, r = 0;
    for (size_t f = from; f < to && 2 * f + 1 < pcm.size(); f++) {
        l += static_cast<double>(pcm[2 * f]) * pcm[2 * f];
        r += static_cast<double>(pcm[2 * f + 1]) * pcm[2 * f + 1];
    }
    *left = std::sqrt(l / static_cast<double>(to - from));
    *right = std::sqrt(r / static_cast<double>(to - from));
}

double Loudness(const Pcm& pcm, int tick) {
    double l, r;
    SideLevels(pcm, tick, &l, &r);
    return std::sqrt((l * l + r * r) / 2);
}

// Frequency of the tone over ticks [from, to), from its rising zero
// crossings, interpolated between frames (left channel).
double Pitch(const Pcm& pcm, int from, int to) {
    std::vector<double> crossings;
    for (size_t f = static_cast<size_t>(from * kTickFrames + 100); f + 1 < static_cast<size_t>(to * kTickFrames) &&
                                                                   2 * f + 2 < pcm.size();
         f++) {
        const double a = pcm[2 * f], b = pcm[2 * f + 2];
        if (a < 0 && b >= 0) crossings.push_back(static_cast<double>(f) + a / (a - b));
    }
    if (crossings.size() < 3) return 0;
    return kRate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

enum class Measure {
    Level,  // 0..64: loudness against the same player's note at full volume
    Pan,    // 0..255: the right channel's share of the two sides
    Pitch,  // Hz over the whole row the tick lies in
};

// `full`: the loudness of a plain note at volume 64 in the same player.
double Read(const Pcm& pcm, Measure measure, int tick, double full) {
    if (pcm.size() < static_cast<size_t>(2 * kTickFrames * kTicks)) return -1;
    switch (measure) {
        case Measure::Level: {
            return full > 0 ? 64.0 * Loudness(pcm, tick) / full : -1;
        }
        case Measure::Pan: {
            double l, r;
            SideLevels(pcm, tick, &l, &r);
            return l + r > 0 ? 255.0 * r / (l + r) : -1;
        }
        case Measure::Pitch: {
            const int row = tick / kSpeed;
            return Pitch(pcm, row * kSpeed, (row + 1) * kSpeed);
        }
    }
    return -1;
}

double Tolerance(Measure measure, double expected) {
    switch (measure) {
        case Measure::Level: return 1.5;
        case Measure::Pan: return 3.0;
        case Measure::Pitch: return expected * 0.002;
    }
    return 0;
}

// A looped sample: a constant (levels and panning read the same over any
// window) or one period of a sine of 64 frames (C-4 plays it at 130.67 Hz).
BuilderSample Constant() {
    BuilderSample s;
    s.sixteenBit = true;
    s.frames.assign(64, 16000);
    s.loopBits = 1;
    s.loopLength = 64;
    return s;
}


enum Instrument : uint8_t { kConstant = 1, kSine = 2, kSustained = 3 };

struct Placed {
    uint32_t row;
    int channel;
    NoteCell cell;
};

struct Case {
    const char* name;
    std::vector<Placed> cells;  // on top of row 0: C-4 of the case's instrument on channel 0
    Measure measure;
    int tick;                   // from the song's start; row r starts at tick 6 r
    double expected;
    uint8_t instrument = kConstant;
};

XmBuilder CaseSong(const Case& c) {
    XmBuilder xm(2);
    xm.speed = kSpeed;
    xm.bpm = 125;
    xm.AddPattern(4);
    xm.AddInstrument(Constant());
    xm.AddInstrument(LoopedSine(64, 16000));
    // A volume envelope held at its sustain point (64) until a key-off, then
    // down to 0 in 8 ticks.
    BuilderInstrument sustained;
    sustained.samples = {Constant()};
    sustained.volumeEnvelope.points = {{0, 64}, {8, 0}};
    sustained.volumeEnvelope.type = 3;
    sustained.volumeEnvelope.sustain = 0;
    xm.instruments.push_back(sustained);

    xm.Cell(0, 0, 0) = MakeCell(49, c.instrument);
    for (const Placed& p : c.cells) {
        NoteCell& cell = xm.Cell(0, p.row, p.channel);
        // A case's cell on row 0, channel 0 adds to the note.
        if (p.row == 0 && p.channel == 0 && !p.cell.note) {
            cell.volume = p.cell.volume;
            cell.effect = p.cell.effect;
            cell.parameter = p.cell.parameter;
        } else {
            cell = p.cell;
        }
    }
    return xm;
}

NoteCell Fx(uint8_t effect, uint8_t parameter) { return MakeCell(0, 0, 0, effect, parameter); }
NoteCell Vol(uint8_t volume) { return MakeCell(0, 0, volume); }

const uint8_t kKeyOff = 0xFF;

// Ticks: row 1 is ticks 6..11, row 2 ticks 12..17, row 3 ticks 18..23.
const Case kCases[] = {
    // Global volume reaches every channel on the tick it changes, also the
    // channels before the command's own. libxmp applies H's steps a tick
    // later than libopenmpt, within the table's tolerance.
    {"G20 on a later channel, its row's first tick", {{1, 1, Fx(0x10, 0x20)}}, Measure::Level, 6, 32},
    {"G20 on the same channel, its row's first tick", {{1, 0, Fx(0x10, 0x20)}}, Measure::Level, 6, 32},
    {"G20 on the first row, from the first tick", {{0, 1, Fx(0x10, 0x20)}}, Measure::Level, 1, 32},
    {"H01 on a later channel leaves its row's first tick alone", {{1, 1, Fx(0x11, 0x01)}}, Measure::Level, 6, 64},
    {"H01 on a later channel slides every tick after the first", {{1, 1, Fx(0x11, 0x01)}}, Measure::Level, 9, 61},
    {"H10 after G10 climbs on the later ticks", {{1, 1, Fx(0x10, 0x10)}, {2, 1, Fx(0x11, 0x10)}}, Measure::Level,
     17, 21},
    // E5x gives the note on its own row the finetune (x - 8) x 16, and only
    // that note.
    {"E50 lowers its own note a semitone", {{1, 0, MakeCell(49, kSine, 0, 0xE, 0x50)}}, Measure::Pitch, 6, 123.34,
     kSine},
    {"E5C raises its own note an eighth of a tone", {{1, 0, MakeCell(49, kSine, 0, 0xE, 0x5C)}}, Measure::Pitch, 6,
     134.50, kSine},
    {"E58 is no finetune", {{1, 0, MakeCell(49, kSine, 0, 0xE, 0x58)}}, Measure::Pitch, 6, 130.67, kSine},
    {"after E5C the next note has the sample's finetune",
     {{1, 0, MakeCell(49, kSine, 0, 0xE, 0x5C)}, {2, 0, MakeCell(49, kSine)}}, Measure::Pitch, 12, 130.67, kSine},
    {"E5C leaves the other channels' notes alone",
     {{1, 0, MakeCell(49, kSine, 0, 0xE, 0x5C)}, {1, 1, MakeCell(61, kSine, 0x10)}, {2, 0, MakeCell(49, kSine)}},
     Measure::Pitch, 12, 130.67, kSine},
    {"E5C without a note changes nothing", {{1, 0, Fx(0xE, 0x5C)}, {2, 0, MakeCell(49)}}, Measure::Pitch, 12, 130.67,
     kSine},
    {"a tone portamento keeps E5C's finetune",
     {{1, 0, MakeCell(61, 0, 0, 0x3, 0x01)}, {2, 0, MakeCell(49, kSine, 0, 0xE, 0x5C)},
      {3, 0, MakeCell(49, 0, 0, 0x3, 0x00)}},
     Measure::Pitch, 18, 134.50, kSine},
    // Volume-column slides act on the ticks after the first, as effect A
    // does; the fine slides 8x and 9x once on the first.
    {"column 62 leaves the first tick alone", {{1, 0, Vol(0x62)}}, Measure::Level, 6, 64},
    {"column 62 on the row's last tick", {{1, 0, Vol(0x62)}}, Measure::Level, 11, 54},
    {"column 62 for two rows", {{1, 0, Vol(0x62)}, {2, 0, Vol(0x62)}}, Measure::Level, 17, 44},
    {"column 72 leaves the first tick alone", {{0, 0, Vol(0x30)}, {1, 0, Vol(0x72)}}, Measure::Level, 6, 32},
    {"column 72 on the row's last tick", {{0, 0, Vol(0x30)}, {1, 0, Vol(0x72)}}, Measure::Level, 11, 42},
    {"column 82 fine slide on the first tick", {{1, 0, Vol(0x82)}}, Measure::Level, 6, 62},
    {"column 92 fine slide only once", {{0, 0, Vol(0x30)}, {1, 0, Vol(0x92)}}, Measure::Level, 11, 34},
    {"effect A02 on the row's last tick", {{1, 0, Fx(0xA, 0x02)}}, Measure::Level, 11, 54},
    {"column C4 sets the panning at once", {{1, 0, Vol(0xC4)}}, Measure::Pan, 6, 64},
    {"column D4 leaves the first tick alone", {{0, 0, Vol(0xC8)}, {1, 0, Vol(0xD4)}}, Measure::Pan, 6, 128},
    {"column D4 on the row's last tick", {{0, 0, Vol(0xC8)}, {1, 0, Vol(0xD4)}}, Measure::Pan, 11, 108},
    {"column E4 on the row's last tick", {{0, 0, Vol(0xC8)}, {1, 0, Vol(0xE4)}}, Measure::Pan, 11, 148},
    // Kxx keys off on tick xx (no envelope: the note is cut).
    {"K04 sounds before tick 4", {{1, 0, Fx(0x14, 0x04)}}, Measure::Level, 9, 64},
    {"K04 cuts on tick 4", {{1, 0, Fx(0x14, 0x04)}}, Measure::Level, 10, 0},
    {"K04 with a note plays the note until tick 4", {{1, 0, MakeCell(49, kConstant, 0, 0x14, 0x04)}},
     Measure::Level, 9, 64},
    {"K00 cuts on the first tick", {{1, 0, Fx(0x14, 0x00)}}, Measure::Level, 6, 0},
    {"K09 past the row never keys off", {{1, 0, Fx(0x14, 0x09)}}, Measure::Level, 13, 64},
    {"a key-off note cuts on the first tick", {{1, 0, MakeCell(kKeyOff)}}, Measure::Level, 6, 0},
    {"K02 with an envelope holds it before tick 2", {{1, 0, Fx(0x14, 0x02)}}, Measure::Level, 7, 64, kSustained},
    // Tremor steps on the ticks after the first; T21 sounds 3 ticks, then
    // is silent 2, and a silence outlasts the command until an instrument
    // resets the volume.
    {"T21 leaves the first tick alone", {{1, 0, Fx(0x1D, 0x21)}}, Measure::Level, 6, 64},
    {"T21 on its third tick", {{1, 0, Fx(0x1D, 0x21)}}, Measure::Level, 9, 64},
    {"T21 off on its fourth tick", {{1, 0, Fx(0x1D, 0x21)}}, Measure::Level, 10, 0},
    {"T21 off on its fifth tick", {{1, 0, Fx(0x1D, 0x21)}}, Measure::Level, 11, 0},
    {"T21 again: the next row's first tick stays off", {{1, 0, Fx(0x1D, 0x21)}, {2, 0, Fx(0x1D, 0x21)}},
     Measure::Level, 12, 0},
    {"T21 again: the count goes on across rows", {{1, 0, Fx(0x1D, 0x21)}, {2, 0, Fx(0x1D, 0x21)}},
     Measure::Level, 13, 64},
    {"T00 with nothing remembered: on, then off", {{1, 0, Fx(0x1D, 0x00)}}, Measure::Level, 8, 0},
    {"T21 stopped while off stays silent", {{1, 0, Fx(0x1D, 0x21)}}, Measure::Level, 14, 0},
    {"T21 stopped while off: a note without instrument stays silent", {{1, 0, Fx(0x1D, 0x21)}, {2, 0, MakeCell(49)}},
     Measure::Level, 14, 0},
    {"T21 stopped while off: C40 stays silent", {{1, 0, Fx(0x1D, 0x21)}, {2, 0, Fx(0xC, 0x40)}}, Measure::Level, 14,
     0},
    {"T21 stopped while off: an instrument sounds again", {{1, 0, Fx(0x1D, 0x21)}, {2, 0, MakeCell(0, kConstant)}},
     Measure::Level, 14, 64},
    {"T21 stopped while off: a new note sounds", {{1, 0, Fx(0x1D, 0x21)}, {2, 0, MakeCell(49, kConstant)}},
     Measure::Level, 14, 64},
    {"T40 stopped while on goes on sounding", {{1, 0, Fx(0x1D, 0x40)}}, Measure::Level, 14, 64},
};

// REFERENCE_VERBOSE=1 prints every case's three readings.
bool Verbose() {
    const char* v = std::getenv("REFERENCE_VERBOSE");
    return v && *v == '1';
}

TEST(CommandReference, OursAndBothPlayersAgree) {
    const XmBuilder plain = CaseSong(Case{"plain note", {}, Measure::Level, 0, 0});
    const double fullOurs = Loudness(RenderOurs(plain), 3);
    const double fullXmp = Loudness(RenderLibxmp(plain.Bytes()), 3);
    const double fullMpt = Loudness(RenderLibopenmpt(plain.Bytes()), 3);
    ASSERT_GT(fullOurs, 0);
    ASSERT_GT(fullXmp, 0);
    ASSERT_GT(fullMpt, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const XmBuilder xm = CaseSong(c);
        const std::vector<uint8_t> bytes = xm.Bytes();
        const double ours = Read(RenderOurs(xm), c.measure, c.tick, fullOurs);
        const double xmp = Read(RenderLibxmp(bytes), c.measure, c.tick, fullXmp);
        const double mpt = Read(RenderLibopenmpt(bytes), c.measure, c.tick, fullMpt);
        if (Verbose()) {
            std::printf("%-60s expected %7.2f ours %7.2f libxmp %7.2f libopenmpt %7.2f\n", c.name, c.expected, ours, xmp,
                        mpt);
        }
        const double tolerance = Tolerance(c.measure, c.expected);
        EXPECT_NEAR(xmp, c.expected, tolerance) << "libxmp";
        EXPECT_NEAR(mpt, c.expected, tolerance) << "libopenmpt";
        EXPECT_NEAR(ours, c.expected, tolerance) << "ours";
    }
}

}  // namespace
