// commands_test.cpp -- effect and volume-column commands as a table of
// cases, then the position commands (jump, break, loop) as order/row traces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/xm_builder.h"
#include "sound/channel.h"
#include "sound/commands.h"
#include "sound/player.h"
#include "sound/song.h"
#include "sound/voices.h"

namespace {

enum class Field { Period, PeriodDelta, Volume, VolumeDelta, Panning, GlobalVolume, Speed, SamplesPerTick,
                   VoiceSlot, VoicePosition, KeyOff, EnvelopeLevel, Finetune, WaveControl };

int32_t Read(Field field, const XmSong& song) {
    const ChannelState& ch = gChannels[0];
    switch (field) {
        case Field::Period: return ch.period;
        case Field::PeriodDelta: return ch.periodDelta;
        case Field::Volume: return ch.volume;
        case Field::VolumeDelta: return ch.volumeDelta;
        case Field::Panning: return ch.panning;
        case Field::GlobalVolume: return song.globalVolume;
        case Field::Speed: return song.speed;
        case Field::SamplesPerTick: return song.samplesPerTick;
        case Field::VoiceSlot: return static_cast<int32_t>(ch.voice - gVoices);
        case Field::VoicePosition: return static_cast<int32_t>(ch.voice->position);
        case Field::KeyOff: return ch.keyOff;
        case Field::EnvelopeLevel: return ch.volumeEnvelope.level;
        case Field::Finetune: return song.instruments[0].samples[0]->finetune;
        case Field::WaveControl: return ch.waveControl;
    }
    return 0;
}

struct EffectCase {
    const char* name;
    NoteCell cell;   // row 1; row 0 holds C-4 with instrument 1 (volume 48, panning 128)
    int tick;        // tick of row 1 after which the field is read
    Field field;
    int32_t expected;
    uint8_t setupVolumeColumn = 0;  // volume column of row 0
};

const uint8_t D4 = 51;  // two semitones above C-4: period 4480

const EffectCase kEffectCases[] = {
    {"arpeggio base on tick 0", MakeCell(0, 0, 0, 0x0, 0x37), 0, Field::PeriodDelta, 0},
    {"arpeggio +3 on tick 1", MakeCell(0, 0, 0, 0x0, 0x37), 1, Field::PeriodDelta, 3 * 64},
    {"arpeggio +7 on tick 2", MakeCell(0, 0, 0, 0x0, 0x37), 2, Field::PeriodDelta, 7 * 64},
    {"arpeggio base on tick 3", MakeCell(0, 0, 0, 0x0, 0x37), 3, Field::PeriodDelta, 0},
    {"porta up", MakeCell(0, 0, 0, 0x1, 0x02), 5, Field::Period, 4608 - 5 * 8},
    {"porta up stops at 56", MakeCell(0, 0, 0, 0x1, 0xFF), 5, Field::Period, 56},
    {"porta down", MakeCell(0, 0, 0, 0x2, 0x03), 2, Field::Period, 4608 + 2 * 12},
    {"tone porta keeps period on tick 0", MakeCell(D4, 1, 0, 0x3, 0x04), 0, Field::Period, 4608},
    {"tone porta slides", MakeCell(D4, 1, 0, 0x3, 0x04), 5, Field::Period, 4608 - 5 * 16},
    {"tone porta stops at the target", MakeCell(D4, 1, 0, 0x3, 0x40), 1, Field::Period, 4480},
    {"tone porta does not restart", MakeCell(D4, 1, 0, 0x3, 0x04), 1, Field::VoiceSlot, 0},
    {"tone porta + volume slide", MakeCell(0, 0, 0, 0x5, 0x05), 3, Field::Volume, 48 - 15},
    {"vibrato at position 0", MakeCell(0, 0, 0, 0x4, 0x48), 1, Field::PeriodDelta, 0},
    {"vibrato after one advance", MakeCell(0, 0, 0, 0x4, 0x48), 2, Field::PeriodDelta, -24},
    {"vibrato + volume slide", MakeCell(0, 0, 0, 0x6, 0x20), 2, Field::Volume, 52},
    {"tremolo", MakeCell(0, 0, 0, 0x7, 0x48), 2, Field::VolumeDelta, 12},
    {"set panning", MakeCell(0, 0, 0, 0x8, 0x40), 0, Field::Panning, 0x40},
    {"sample offset", MakeCell(49, 1, 0, 0x9, 0x01), 0, Field::VoicePosition, 256},
    {"sample offset restarts", MakeCell(49, 1, 0, 0x9, 0x01), 0, Field::VoiceSlot, 32},
    {"sample offset past the end: no restart", MakeCell(49, 1, 0, 0x9, 0x03), 0, Field::VoiceSlot, 0},
    {"sample offset past the end rewinds", MakeCell(49, 1, 0, 0x9, 0x03), 0, Field::VoicePosition, 0},
    {"volume slide down", MakeCell(0, 0, 0, 0xA, 0x04), 3, Field::Volume, 48 - 12},
    {"volume slide up stops at 64", MakeCell(0, 0, 0, 0xA, 0x40), 5, Field::Volume, 64},
    {"volume slide untouched on tick 0", MakeCell(0, 0, 0, 0xA, 0x04), 0, Field::Volume, 48},
    {"set volume", MakeCell(0, 0, 0, 0xC, 0x20), 0, Field::Volume, 0x20},
    {"fine porta up", MakeCell(0, 0, 0, 0xE, 0x12), 0, Field::Period, 4600},
    {"fine porta down", MakeCell(0, 0, 0, 0xE, 0x23), 3, Field::Period, 4620},
    {"vibrato waveform", MakeCell(0, 0, 0, 0xE, 0x42), 0, Field::WaveControl, 0x02},
    {"tremolo waveform", MakeCell(0, 0, 0, 0xE, 0x75), 0, Field::WaveControl, 0x50},
    {"set finetune", MakeCell(0, 0, 0, 0xE, 0x55), 0, Field::Finetune, 5},
    {"E8 panning", MakeCell(0, 0, 0, 0xE, 0x84), 0, Field::Panning, 64},
    {"fine volume up", MakeCell(0, 0, 0, 0xE, 0xA5), 4, Field::Volume, 53},
    {"fine volume down", MakeCell(0, 0, 0, 0xE, 0xB5), 0, Field::Volume, 43},
    {"retrig E93 before its tick", MakeCell(0, 0, 0, 0xE, 0x93), 2, Field::VoiceSlot, 0},
    {"retrig E93 on tick 3", MakeCell(0, 0, 0, 0xE, 0x93), 3, Field::VoiceSlot, 32},
    {"note cut EC2 before its tick", MakeCell(0, 0, 0, 0xE, 0xC2), 1, Field::Volume, 48},
    {"note cut EC2", MakeCell(0, 0, 0, 0xE, 0xC2), 2, Field::Volume, 0},
    {"note cut EC0 does nothing", MakeCell(0, 0, 0, 0xE, 0xC0), 5, Field::Volume, 48},
    {"note delay ED2 waits", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 1, Field::Period, 4608},
    {"note delay keeps the volume", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 1, Field::Volume, 48},
    {"note delay ED2 starts on tick 2", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 2, Field::Period, 4480},
    {"note delay applies the volume column", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 2, Field::Volume, 16},
    {"note delay triggers on tick 2", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 2, Field::VoiceSlot, 32},
    {"note delay ED0 never starts", MakeCell(D4, 1, 0, 0xE, 0xD0), 5, Field::VoiceSlot, 0},
    {"speed", MakeCell(0, 0, 0, 0xF, 0x03), 0, Field::Speed, 3},
    {"tempo", MakeCell(0, 0, 0, 0xF, 0x80), 0, Field::SamplesPerTick, 859},
    {"global volume", MakeCell(0, 0, 0, 0x10, 0x20), 0, Field::GlobalVolume, 32},
    {"global volume at most 64", MakeCell(0, 0, 0, 0x10, 0x50), 0, Field::GlobalVolume, 64},
    {"global volume slide", MakeCell(0, 0, 0, 0x11, 0x01), 3, Field::GlobalVolume, 61},
    {"key-off K", MakeCell(0, 0, 0, 0x14, 0x00), 0, Field::KeyOff, 1},
    {"key-off K cuts without envelope", MakeCell(0, 0, 0, 0x14, 0x00), 0, Field::EnvelopeLevel, 0},
    {"panning slide right", MakeCell(0, 0, 0, 0x19, 0x20), 3, Field::Panning, 134},
    {"panning slide left", MakeCell(0, 0, 0, 0x19, 0x02), 3, Field::Panning, 122},
    {"multi retrig R01 on tick 1", MakeCell(0, 0, 0, 0x1B, 0x01), 1, Field::VoiceSlot, 32},
    {"multi retrig R01 on tick 2", MakeCell(0, 0, 0, 0x1B, 0x01), 2, Field::VoiceSlot, 0},
    {"multi retrig R01 keeps the volume", MakeCell(0, 0, 0, 0x1B, 0x01), 5, Field::Volume, 48},
    {"multi retrig R12 waits", MakeCell(0, 0, 0, 0x1B, 0x12), 1, Field::VoiceSlot, 0},
    {"multi retrig R12 on tick 4", MakeCell(0, 0, 0, 0x1B, 0x12), 4, Field::Volume, 46},
    {"multi retrig RE1 x3/2", MakeCell(0, 0, 0, 0x1B, 0xE1), 1, Field::Volume, 64},
    {"multi retrig R61 x2/3", MakeCell(0, 0, 0, 0x1B, 0x61), 1, Field::Volume, 32},
    {"multi retrig R10 does nothing", MakeCell(0, 0, 0, 0x1B, 0x10), 5, Field::VoiceSlot, 0},
    {"tremor on", MakeCell(0, 0, 0, 0x1D, 0x11), 1, Field::VolumeDelta, 0},
    {"tremor off", MakeCell(0, 0, 0, 0x1D, 0x11), 2, Field::VolumeDelta, -48},
    {"tremor on again", MakeCell(0, 0, 0, 0x1D, 0x11), 4, Field::VolumeDelta, 0},
    {"extra fine porta up", MakeCell(0, 0, 0, 0x21, 0x12), 0, Field::Period, 4606},
    {"extra fine porta down", MakeCell(0, 0, 0, 0x21, 0x22), 0, Field::Period, 4610},
    // Volume column.
    {"column set volume", MakeCell(0, 0, 0x30, 0, 0), 0, Field::Volume, 32},
    {"column set volume 64", MakeCell(0, 0, 0x50, 0, 0), 0, Field::Volume, 64},
    {"column slide down", MakeCell(0, 0, 0x65, 0, 0), 2, Field::Volume, 48 - 15},
    {"column slide up", MakeCell(0, 0, 0x75, 0, 0), 1, Field::Volume, 58},
    {"column fine down", MakeCell(0, 0, 0x85, 0, 0), 3, Field::Volume, 43},
    {"column fine up", MakeCell(0, 0, 0x95, 0, 0), 3, Field::Volume, 53},
    {"column vibrato depth", MakeCell(0, 0, 0xB8, 0, 0), 2, Field::PeriodDelta, -24, 0xA4},
    {"column panning", MakeCell(0, 0, 0xC4, 0, 0), 0, Field::Panning, 64},
    {"column panning slide left", MakeCell(0, 0, 0xD4, 0, 0), 2, Field::Panning, 116},
    {"column panning slide right", MakeCell(0, 0, 0xE4, 0, 0), 1, Field::Panning, 136},
    {"column tone porta takes the note at once", MakeCell(D4, 1, 0xF2, 0, 0), 0, Field::Period, 4480},
    {"column tone porta does not restart", MakeCell(D4, 1, 0xF2, 0, 0), 0, Field::VoiceSlot, 0},
};

TEST(Commands, EffectTable) {
    for (const EffectCase& c : kEffectCases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(1);
        xm.speed = 6;
        xm.AddPattern(4);
        BuilderSample s;
        s.frames.assign(512, 0);
        for (size_t i = 0; i < s.frames.size(); i++) s.frames[i] = static_cast<int32_t>(i % 40) - 20;
        s.volume = 48;
        s.panning = 128;
        xm.AddInstrument(s);
        xm.Cell(0, 0, 0) = MakeCell(49, 1, c.setupVolumeColumn);
        xm.Cell(0, 1, 0) = c.cell;
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        for (int i = 0; i < 6 + c.tick + 1; i++) PlayerTick(song.get());
        ASSERT_EQ(song->row, 1);
        EXPECT_EQ(Read(c.field, *song), c.expected);
    }
}

TEST(Commands, EnvelopePosition) {
    struct Case {
        uint8_t parameter;
        int32_t level;
        uint8_t done;
    };
    // Points (0,64) (10,32) (20,0): L05 is half-way down the first segment.
    const Case cases[] = {{0x00, 64, 0}, {0x05, 48, 0}, {0x0F, 16, 0}, {0x14, 0, 0}, {0x30, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        XmBuilder xm(1);
        xm.speed = 1;
        xm.AddPattern(2);
        BuilderInstrument inst;
        BuilderSample s;
        s.frames = {1, 2, 3};
        inst.samples = {s};
        inst.volumeEnvelope.points = {{0, 64}, {10, 32}, {20, 0}};
        inst.volumeEnvelope.type = 1;
        xm.instruments.push_back(inst);
        xm.Cell(0, 0, 0) = MakeCell(49, 1);
        xm.Cell(0, 1, 0) = MakeCell(0, 0, 0, 0x15, c.parameter);
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        PlayerTick(song.get());
        PlayerTick(song.get());
        EXPECT_EQ(gChannels[0].volumeEnvelope.level, c.level);
        EXPECT_EQ(gChannels[0].volumeEnvelope.done, c.done);
    }
}

TEST(Commands, TremoloStopsWithItsLastOffset) {
    XmBuilder xm(1);
    xm.speed = 3;
    xm.AddPattern(4);
    BuilderSample s;
    s.frames = {1, 2, 3};
    s.volume = 32;
    xm.AddInstrument(s);
    xm.Cell(0, 0, 0) = MakeCell(49, 1, 0, 0x7, 0x48);
    SongPtr song = StartPlayback(xm);
    ASSERT_TRUE(song);
    for (int i = 0; i < 3; i++) PlayerTick(song.get());
    int32_t delta = gChannels[0].volumeDelta;
    EXPECT_NE(delta, 0);
    PlayerTick(song.get());  // row 1 has no tremolo
    EXPECT_EQ(gChannels[0].volume, 32 + delta);
}

// Rows visited, as "order:row", with the effects placed as {order, row,
// channel, effect, parameter}; patterns are 4 rows, orders 0..3 name patterns
// 0..3, except in the case that sets its own pattern lengths.
struct Placed {
    int pattern;
    uint32_t row;
    int channel;
    uint8_t effect, parameter;
};

std::string RowTrace(const std::vector<Placed>& effects, int rows, std::vector<uint32_t> lengths = {4, 4, 4, 4}) {
    XmBuilder xm(2);
    xm.speed = 1;
    xm.orders = {0, 1, 2, 3};
    for (uint32_t length : lengths) xm.AddPattern(length);
    for (const Placed& e : effects) xm.Cell(e.pattern, e.row, e.channel) = MakeCell(0, 0, 0, e.effect, e.parameter);
    SongPtr song = StartPlayback(xm);
    if (!song) return "no song";
    std::string out;
    for (int i = 0; i < rows; i++) {
        PlayerTick(song.get());
        out += (i ? " " : "") + std::to_string(song->order) + ":" + std::to_string(song->row);
    }
    return out;
}

TEST(Commands, JumpsBreaksAndLoops) {
    struct Case {
        const char* name;
        std::vector<Placed> effects;
        int rows;
        const char* trace;
        std::vector<uint32_t> lengths;
    };
    const std::vector<uint32_t> four = {4, 4, 4, 4};
    const Case cases[] = {
        {"break to row 2", {{0, 1, 0, 0xD, 0x02}}, 4, "0:0 0:1 1:2 1:3", four},
        {"jump then break: order of B, row of D", {{0, 1, 0, 0xB, 0x02}, {0, 1, 1, 0xD, 0x02}}, 3, "0:0 0:1 2:2", four},
        {"break then jump: row 0", {{0, 1, 0, 0xD, 0x02}, {0, 1, 1, 0xB, 0x02}}, 3, "0:0 0:1 2:0", four},
        {"break above 63 goes to row 0", {{0, 0, 0, 0xD, 0x70}}, 2, "0:0 1:0", four},
        {"break past the pattern goes to row 0", {{0, 0, 0, 0xD, 0x10}}, 3, "0:0 1:0 1:1", four},
        {"break on the last order wraps to order 0", {{3, 0, 0, 0xD, 0x01}}, 14,
         "0:0 0:1 0:2 0:3 1:0 1:1 1:2 1:3 2:0 2:1 2:2 2:3 3:0 0:1", four},
        {"jump backwards", {{1, 1, 1, 0xB, 0x00}}, 8, "0:0 0:1 0:2 0:3 1:0 1:1 0:0 0:1", four},
        {"jump past the song goes to order 0", {{0, 2, 0, 0xB, 0x09}}, 4, "0:0 0:1 0:2 0:0", four},
        {"pattern loop: rows 1..3 three times", {{0, 1, 0, 0xE, 0x60}, {0, 3, 0, 0xE, 0x62}}, 12,
         "0:0 0:1 0:2 0:3 0:1 0:2 0:3 0:1 0:2 0:3 1:0 1:1", four},
        {"break in the loop's last row wins", {{0, 1, 0, 0xE, 0x60}, {0, 3, 0, 0xE, 0x62}, {0, 3, 1, 0xD, 0x01}}, 5,
         "0:0 0:1 0:2 0:3 1:1", four},
        {"loop start from a longer pattern goes to row 0",
         {{0, 5, 0, 0xE, 0x60}, {1, 2, 0, 0xE, 0x61}}, 13,
         "0:0 0:1 0:2 0:3 0:4 0:5 0:6 0:7 1:0 1:1 1:2 1:0 1:1", {8, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowTrace(c.effects, c.rows, c.lengths), c.trace);
    }
}

}  // namespace
