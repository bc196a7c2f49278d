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

// Each value names one quantity that Read returns after a case's ticks, so a table row can say
// what to check without its own accessor.
enum class Field { Period, PeriodDelta, Volume, VolumeDelta, Panning, GlobalVolume, Speed, SamplesPerTick,
                   VoiceSlot, VoicePosition, VoicePlaying, VoiceVolume, KeyOff, EnvelopeLevel, Finetune,
                   WaveControl };

// Reads from channel 0 of the global channel array or from the song. The Voice* fields dereference
// channel 0's voice, so they presume the channel holds one. Finetune reads sample 0 of instrument
// 0, the only sample the tests build.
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
        // Slot of channel 0's voice in gVoices. The cases expect 0 while the voice started by row
        // 0 still serves the channel, and 32 once a command has restarted the note.
        case Field::VoiceSlot: return static_cast<int32_t>(ch.voice - gVoices);
        case Field::VoicePosition: return static_cast<int32_t>(ch.voice->position);
        case Field::VoicePlaying: return ch.voice->sample != nullptr;
        case Field::VoiceVolume: return static_cast<int32_t>(ch.voice->volume);  // 127 full, 95 for volume 48
        case Field::KeyOff: return ch.keyOff;
        case Field::EnvelopeLevel: return ch.volumeEnvelope.level;
        case Field::Finetune: return song.instruments[0].samples[0]->finetune;
        case Field::WaveControl: return ch.waveControl;
    }
    // Reached only if field holds a value outside the enumerators; the switch returns for every
    // named one.
    return 0;
}

// One row of the effect table. setupVolumeColumn defaults to 0, so most entries leave it out. The
// few that need row 0's note silenced put 0x10 last, which by the column rule seen in the table
// (0x30 gives 32) sets volume 0.
struct EffectCase {
    const char* name;
    NoteCell cell;   // row 1; row 0 holds C-4 with instrument 1 (volume 48, panning 128)
    int tick;        // tick of row 1 after which the field is read
    Field field;
    int32_t expected;
    uint8_t setupVolumeColumn = 0;  // volume column of row 0
};

// C-4 (note 49) has period 4608 and a semitone is 64 period units, so two semitones up is 4608 - 2
// * 64 = 4480.
const uint8_t D4 = 51;  // two semitones above C-4: period 4480

// Expected values follow from row 0's setup: period 4608, volume 48, panning 128. Arpeggio 0x37
// adds 3 * 64, then 7 * 64. Porta up, porta down and tone porta move 4 period units per parameter
// step on each tick after the first, so porta up 0x02 for 5 ticks ends at 4608 - 40. Fine porta
// E12 moves 2 * 4 = 8 once, and extra fine X12 moves 2. Volume slide 0x04 over 3 ticks gives 48 -
// 12. "tick 0" shows only what a row does on its first tick.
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
    {"sample offset past the end: the old note moves out", MakeCell(49, 1, 0, 0x9, 0x03), 0, Field::VoiceSlot, 32},
    {"sample offset past the end ends the note", MakeCell(49, 1, 0, 0x9, 0x03), 0, Field::VoicePlaying, 0},
    {"sample offset at the end ends the note", MakeCell(49, 1, 0, 0x9, 0x02), 0, Field::VoicePlaying, 0},
    {"sample offset inside plays", MakeCell(49, 1, 0, 0x9, 0x01), 0, Field::VoicePlaying, 1},
    {"volume slide down", MakeCell(0, 0, 0, 0xA, 0x04), 3, Field::Volume, 48 - 12},
    {"volume slide up stops at 64", MakeCell(0, 0, 0, 0xA, 0x40), 5, Field::Volume, 64},
    {"volume slide untouched on tick 0", MakeCell(0, 0, 0, 0xA, 0x04), 0, Field::Volume, 48},
    {"set volume", MakeCell(0, 0, 0, 0xC, 0x20), 0, Field::Volume, 0x20},
    {"set volume 64", MakeCell(0, 0, 0, 0xC, 0x40), 0, Field::Volume, 64},
    {"set volume above 64 gives 64", MakeCell(0, 0, 0, 0xC, 0x41), 0, Field::Volume, 64},
    {"set volume FF gives 64", MakeCell(0, 0, 0, 0xC, 0xFF), 0, Field::Volume, 64},
    {"fine porta up", MakeCell(0, 0, 0, 0xE, 0x12), 0, Field::Period, 4600},
    {"fine porta down", MakeCell(0, 0, 0, 0xE, 0x23), 3, Field::Period, 4620},
    {"vibrato waveform", MakeCell(0, 0, 0, 0xE, 0x42), 0, Field::WaveControl, 0x02},
    {"tremolo waveform", MakeCell(0, 0, 0, 0xE, 0x75), 0, Field::WaveControl, 0x50},
    {"E5C gives its own note the finetune 64", MakeCell(49, 1, 0, 0xE, 0x5C), 0, Field::Period, 4608 - 32},
    {"E50 gives its own note the finetune -128", MakeCell(49, 1, 0, 0xE, 0x50), 0, Field::Period, 4608 + 64},
    {"E5C leaves the sample's finetune alone", MakeCell(49, 1, 0, 0xE, 0x5C), 0, Field::Finetune, 0},
    {"E5C without a note leaves the period alone", MakeCell(0, 0, 0, 0xE, 0x5C), 0, Field::Period, 4608},
    {"E8 panning", MakeCell(0, 0, 0, 0xE, 0x84), 0, Field::Panning, 64},
    {"fine volume up", MakeCell(0, 0, 0, 0xE, 0xA5), 4, Field::Volume, 53},
    {"fine volume down", MakeCell(0, 0, 0, 0xE, 0xB5), 0, Field::Volume, 43},
    {"retrig E93 before its tick", MakeCell(0, 0, 0, 0xE, 0x93), 2, Field::VoiceSlot, 0},
    {"retrig E93 on tick 3", MakeCell(0, 0, 0, 0xE, 0x93), 3, Field::VoiceSlot, 32},
    {"note cut EC2 before its tick", MakeCell(0, 0, 0, 0xE, 0xC2), 1, Field::Volume, 48},
    {"note cut EC2", MakeCell(0, 0, 0, 0xE, 0xC2), 2, Field::Volume, 0},
    {"note cut EC0 cuts on the row's first tick", MakeCell(0, 0, 0, 0xE, 0xC0), 0, Field::Volume, 0},
    {"note delay ED2 waits", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 1, Field::Period, 4608},
    {"note delay keeps the volume", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 1, Field::Volume, 48},
    {"note delay ED2 starts on tick 2", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 2, Field::Period, 4480},
    {"note delay applies the volume column", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 2, Field::Volume, 16},
    {"note delay triggers on tick 2", MakeCell(D4, 1, 0x20, 0xE, 0xD2), 2, Field::VoiceSlot, 32},
    {"note delay ED0 never starts", MakeCell(D4, 1, 0, 0xE, 0xD0), 5, Field::VoiceSlot, 0},
    {"delayed key-off waits for its tick", MakeCell(0xFF, 0, 0, 0xE, 0xD2), 1, Field::KeyOff, 0},
    {"delayed key-off sounds until its tick", MakeCell(0xFF, 0, 0, 0xE, 0xD2), 1, Field::EnvelopeLevel, 64},
    {"delayed key-off keys off on its tick", MakeCell(0xFF, 0, 0, 0xE, 0xD2), 2, Field::KeyOff, 1},
    {"delayed key-off stays off", MakeCell(0xFF, 0, 0, 0xE, 0xD2), 5, Field::EnvelopeLevel, 0},
    {"delayed key-off does not retrigger", MakeCell(0xFF, 0, 0, 0xE, 0xD2), 5, Field::VoiceSlot, 0},
    {"note delay without a note retriggers", MakeCell(0, 0, 0, 0xE, 0xD1), 1, Field::VoiceSlot, 32},
    {"note delay without a note keeps a silenced volume", MakeCell(0, 0, 0, 0xE, 0xD1), 2, Field::Volume, 0, 0x10},
    {"note delay of a note without instrument keeps the volume", MakeCell(D4, 0, 0, 0xE, 0xD1), 2, Field::Volume, 0,
     0x10},
    {"note delay with an instrument resets the volume", MakeCell(D4, 1, 0, 0xE, 0xD1), 2, Field::Volume, 48, 0x10},
    {"speed", MakeCell(0, 0, 0, 0xF, 0x03), 0, Field::Speed, 3},
    {"tempo", MakeCell(0, 0, 0, 0xF, 0x80), 0, Field::SamplesPerTick, 859},
    {"global volume", MakeCell(0, 0, 0, 0x10, 0x20), 0, Field::GlobalVolume, 32},
    {"global volume at most 64", MakeCell(0, 0, 0, 0x10, 0x50), 0, Field::GlobalVolume, 64},
    {"global volume slide", MakeCell(0, 0, 0, 0x11, 0x01), 3, Field::GlobalVolume, 61},
    {"key-off K00", MakeCell(0, 0, 0, 0x14, 0x00), 0, Field::KeyOff, 1},
    {"key-off K00 cuts without envelope", MakeCell(0, 0, 0, 0x14, 0x00), 0, Field::EnvelopeLevel, 0},
    {"key-off K03 waits for its tick", MakeCell(0, 0, 0, 0x14, 0x03), 2, Field::EnvelopeLevel, 64},
    {"key-off K03 on tick 3", MakeCell(0, 0, 0, 0x14, 0x03), 3, Field::KeyOff, 1},
    {"key-off K03 cuts on tick 3", MakeCell(0, 0, 0, 0x14, 0x03), 3, Field::VoiceVolume, 0},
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
    {"tremor leaves the first tick alone", MakeCell(0, 0, 0, 0x1D, 0x11), 0, Field::VoiceVolume, 95},
    {"tremor T11 on for two ticks", MakeCell(0, 0, 0, 0x1D, 0x11), 2, Field::VoiceVolume, 95},
    {"tremor T11 off on its third tick", MakeCell(0, 0, 0, 0x1D, 0x11), 3, Field::VoiceVolume, 0},
    {"tremor T11 on again on its fifth tick", MakeCell(0, 0, 0, 0x1D, 0x11), 5, Field::VoiceVolume, 95},
    {"tremor silences the voice, not the volume", MakeCell(0, 0, 0, 0x1D, 0x11), 3, Field::Volume, 48},
    {"tremor T00 with nothing remembered sounds", MakeCell(0, 0, 0, 0x1D, 0x00), 1, Field::VoiceVolume, 95},
    {"tremor T00 with nothing remembered: one tick off", MakeCell(0, 0, 0, 0x1D, 0x00), 2, Field::VoiceVolume, 0},
    {"tremor T00 with nothing remembered: on again", MakeCell(0, 0, 0, 0x1D, 0x00), 3, Field::VoiceVolume, 95},
    {"extra fine porta up", MakeCell(0, 0, 0, 0x21, 0x12), 0, Field::Period, 4606},
    {"extra fine porta down", MakeCell(0, 0, 0, 0x21, 0x22), 0, Field::Period, 4610},
    // Volume column.
    {"column set volume", MakeCell(0, 0, 0x30, 0, 0), 0, Field::Volume, 32},
    {"column set volume 64", MakeCell(0, 0, 0x50, 0, 0), 0, Field::Volume, 64},
    {"column slide down leaves the first tick alone", MakeCell(0, 0, 0x65, 0, 0), 0, Field::Volume, 48},
    {"column slide down", MakeCell(0, 0, 0x65, 0, 0), 2, Field::Volume, 48 - 10},
    {"column slide up", MakeCell(0, 0, 0x75, 0, 0), 1, Field::Volume, 53},
    {"column fine down", MakeCell(0, 0, 0x85, 0, 0), 3, Field::Volume, 43},
    {"column fine up", MakeCell(0, 0, 0x95, 0, 0), 3, Field::Volume, 53},
    {"column vibrato depth", MakeCell(0, 0, 0xB8, 0, 0), 2, Field::PeriodDelta, -24, 0xA4},
    {"column panning", MakeCell(0, 0, 0xC4, 0, 0), 0, Field::Panning, 64},
    {"column panning slide leaves the first tick alone", MakeCell(0, 0, 0xD4, 0, 0), 0, Field::Panning, 128},
    {"column panning slide left", MakeCell(0, 0, 0xD4, 0, 0), 2, Field::Panning, 120},
    {"column panning slide right", MakeCell(0, 0, 0xE4, 0, 0), 1, Field::Panning, 132},
    {"column tone porta takes the note at once", MakeCell(D4, 1, 0xF2, 0, 0), 0, Field::Period, 4480},
    {"column tone porta does not restart", MakeCell(D4, 1, 0xF2, 0, 0), 0, Field::VoiceSlot, 0},
};

// Builds a fresh song per case so no channel, voice or remembered parameter carries over between
// cases. Each song has one channel, speed 6, one four-row pattern and one instrument.
TEST(Commands, EffectTable) {
    for (const EffectCase& c : kEffectCases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(1);
        xm.speed = 6;
        xm.AddPattern(4);
        BuilderSample s;
        // 512 frames, so offsets 0x01 (256) lie inside the sample, while 0x02 (512, at the end)
        // and 0x03 (past it) end the note, as the sample offset cases expect.
        s.frames.assign(512, 0);
        // A repeating ramp from -20 to 19.
        for (size_t i = 0; i < s.frames.size(); i++) s.frames[i] = static_cast<int32_t>(i % 40) - 20;
        s.volume = 48;
        s.panning = 128;
        xm.AddInstrument(s);
        // Row 0 starts C-4 with instrument 1 and the case's volume column; row 1 holds the command
        // under test.
        xm.Cell(0, 0, 0) = MakeCell(49, 1, c.setupVolumeColumn);
        xm.Cell(0, 1, 0) = c.cell;
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        // Six calls play row 0 at speed 6 and c.tick + 1 more reach tick c.tick of row 1. For tick
        // 3 that is 10 calls, with the first call being row 0's tick 0.
        for (int i = 0; i < 6 + c.tick + 1; i++) PlayerTick(song.get());
        // Confirms no case left row 1. A read on another row would not show the command's effect.
        ASSERT_EQ(song->row, 1);
        EXPECT_EQ(Read(c.field, *song), c.expected);
    }
}

// The expected voice volumes are 127 scaled by global volume / 64. G20 gives 127 * 32 / 64 = 63.5.
// H01 lowers global volume by 1 on each tick after the first, so it gives 63 / 64 after one tick
// and 61 / 64 after three. The test reads channel 0's voice, which the player processed before the
// command on channel 1 in that same tick.
TEST(Commands, GlobalVolumeReachesEveryChannelAtOnce) {
    // Channel 0 holds a note; the command is on channel 1 of row 1, which
    // the player processes after channel 0 (speed 6).
    struct Case {
        const char* name;
        NoteCell command;
        int tick;  // of row 1
        float voiceVolume;
    };
    const Case cases[] = {
        {"G20 on its row's first tick", MakeCell(0, 0, 0, 0x10, 0x20), 0, 63.5f},
        {"H01 after one tick", MakeCell(0, 0, 0, 0x11, 0x01), 1, 127.0f * 63 / 64},
        {"H01 after three ticks", MakeCell(0, 0, 0, 0x11, 0x01), 3, 127.0f * 61 / 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(2);
        xm.AddPattern(4);
        BuilderSample s;
        // A 64-frame sample looped over all 64 frames.
        s.frames.assign(64, 10);
        s.loopBits = 1;
        s.loopLength = 64;
        xm.AddInstrument(s);
        xm.Cell(0, 0, 0) = MakeCell(49, 1);
        xm.Cell(0, 1, 1) = c.command;
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        // Same tick count as the effect table: six ticks for row 0, then c.tick + 1 for row 1.
        for (int i = 0; i < 6 + c.tick + 1; i++) PlayerTick(song.get());
        EXPECT_FLOAT_EQ(gChannels[0].voice->volume, c.voiceVolume);
    }
}

// One channel, one instrument with a volume envelope of these points; the
// pattern is `rows` long.
XmBuilder EnvelopeSong(const std::vector<EnvelopePoint>& points, uint16_t speed, uint32_t rows) {
    // Fills the instrument by hand rather than through AddInstrument, so the volume envelope's
    // points and type can be set. The sample is three frames; the callers place the cells.
    XmBuilder xm(1);
    xm.speed = speed;
    xm.AddPattern(rows);
    BuilderInstrument inst;
    BuilderSample s;
    s.frames = {1, 2, 3};
    inst.samples = {s};
    inst.volumeEnvelope.points = points;
    // Envelope type 1 is what every envelope test here uses.
    inst.volumeEnvelope.type = 1;
    xm.instruments.push_back(inst);
    return xm;
}

// Speed 1 and two rows: the first PlayerTick plays row 0's note, the second plays row 1's L
// command (0x15), which sets the envelope position to its parameter. With the points of "down",
// L05 lies half-way from 64 to 32, giving 48. L0F lies half-way from 32 to 0, giving 16. L30 (48)
// is past the last point at 20, so the level is that point's 0 and done is 1. A single point gives
// its own value and done.
TEST(Commands, EnvelopePosition) {
    struct Case {
        const char* name;
        std::vector<EnvelopePoint> points;
        uint8_t parameter;
        int32_t level;
        uint8_t done;
    };
    const std::vector<EnvelopePoint> down = {{0, 64}, {10, 32}, {20, 0}};
    const Case cases[] = {
        {"L00 at the first point", down, 0x00, 64, 0},
        {"L05 half-way down the first segment", down, 0x05, 48, 0},
        {"L0F in the second segment", down, 0x0F, 16, 0},
        {"L14 on the last point", down, 0x14, 0, 0},
        {"L30 past the last point", down, 0x30, 0, 1},
        // Before a first point that is not at tick 0, the first point's
        // value holds (the line does not run on backwards).
        {"before a rising first segment", {{4, 0}, {10, 64}}, 0x00, 0, 0},
        {"before a falling first segment", {{4, 64}, {10, 0}}, 0x00, 64, 0},
        {"before a first point half-way up", {{4, 32}, {10, 64}}, 0x00, 32, 0},
        {"before a far, steep first segment", {{60000, 0}, {60001, 64}}, 0x00, 0, 0},
        {"far above past the last point", {{0, 0}, {2, 40}}, 0xFF, 40, 1},
        {"one point", {{0, 24}}, 0x10, 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Speed 1 with two rows, so each of the two ticks below plays one whole row.
        XmBuilder xm = EnvelopeSong(c.points, 1, 2);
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

// Speed 31 with 24 rows gives 744 ticks, enough for the 701 checked. Every tick is checked, so any
// level other than 0 or 64 fails at the tick it appears.
TEST(Commands, EnvelopeHeldUntilAFarFirstPoint) {
    // L00 with the note: the envelope stands before its first point (tick
    // 600) and must hold 0 there, then take the last point's 64, never
    // leaving 0..64 on the way.
    XmBuilder xm = EnvelopeSong({{600, 0}, {601, 64}}, 31, 24);
    // L00 on the note's own row puts the envelope at position 0, before its first point.
    xm.Cell(0, 0, 0) = MakeCell(49, 1, 0, 0x15, 0x00);
    SongPtr song = StartPlayback(xm);
    ASSERT_TRUE(song);
    for (int tick = 0; tick <= 700; tick++) {
        PlayerTick(song.get());
        ASSERT_EQ(gChannels[0].volumeEnvelope.level, tick <= 601 ? 0 : 64) << "tick " << tick;
    }
}

// Speed 1, so each PlayerTick plays one row. The 1024-frame sample keeps offsets 256 and 512
// inside it. The 9xx parameter times 256 gives the start frame: 901 remembered gives 256, 902
// gives 512.
TEST(Commands, SampleOffsetOnlyForItsOwnNote) {
    // Row 0 starts a note; row 1 holds 9xx without a note; row 2 a note.
    struct Case {
        const char* name;
        NoteCell row2;
        uint32_t position;
    };
    const Case cases[] = {
        {"a plain note starts at 0", MakeCell(49, 1), 0},
        {"a note with 900 takes the remembered offset", MakeCell(49, 1, 0, 0x9, 0x00), 256},
        {"a note with its own offset", MakeCell(49, 1, 0, 0x9, 0x02), 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(1);
        xm.speed = 1;
        xm.AddPattern(3);
        BuilderSample s;
        s.frames.assign(1024, 0);
        xm.AddInstrument(s);
        xm.Cell(0, 0, 0) = MakeCell(49, 1);
        xm.Cell(0, 1, 0) = MakeCell(0, 0, 0, 0x9, 0x01);
        xm.Cell(0, 2, 0) = c.row2;
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        PlayerTick(song.get());
        PlayerTick(song.get());
        // After rows 0 and 1: the 901 on row 1 has no note, so it must leave the sounding voice at
        // frame 0.
        EXPECT_EQ(gChannels[0].voice->position, 0u) << "row 1 moved the playing note";
        PlayerTick(song.get());
        EXPECT_EQ(gChannels[0].voice->position, c.position);
        // The note on row 2 still sounds after its offset.
        EXPECT_NE(gChannels[0].voice->sample, nullptr);
    }
}

// Pattern 1 has 256 rows and is ordered ten times after pattern 0, which gives 2560 rows. The loop
// plays 2200 rows at speed 31, so the song never runs out before the slide hits its bound. The
// period is checked on every tick, so a single step past a bound fails where it happens.
TEST(Commands, PeriodSlidesStayInRange) {
    // Pattern 0 starts C-4; pattern 1 repeats the slide on each of its rows
    // (speed 31), played as often as it takes to reach the bound.
    struct Case {
        const char* name;
        uint8_t effect, parameter;
        int32_t period;
    };
    const Case cases[] = {
        {"porta up 1FF", 0x1, 0xFF, kMinSlidePeriod},
        {"porta down 2FF", 0x2, 0xFF, kMaxSlidePeriod},
        {"fine porta up E1F", 0xE, 0x1F, kMinSlidePeriod},
        {"fine porta down E2F", 0xE, 0x2F, kMaxSlidePeriod},
        {"extra fine porta up X1F", 0x21, 0x1F, kMinSlidePeriod},
        {"extra fine porta down X2F", 0x21, 0x2F, kMaxSlidePeriod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(1);
        xm.speed = 31;
        xm.AddPattern(1);
        xm.AddPattern(256);
        xm.orders = {0};
        for (int i = 0; i < 10; i++) xm.orders.push_back(1);
        BuilderSample s;
        s.frames = {0, 10, 20, 10};
        // The four-frame sample loops, so the voice keeps playing through the whole run.
        s.loopBits = 1;
        s.loopLength = 4;
        xm.AddInstrument(s);
        xm.Cell(0, 0, 0) = MakeCell(49, 1);
        for (uint32_t r = 0; r < 256; r++) xm.Cell(1, r, 0) = MakeCell(0, 0, 0, c.effect, c.parameter);
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        // The extra fine slides need about 1800 rows to get there.
        for (int t = 0; t < 31 * 2200; t++) {
            PlayerTick(song.get());
            ASSERT_GE(gChannels[0].period, kMinSlidePeriod);
            ASSERT_LE(gChannels[0].period, kMaxSlidePeriod);
        }
        EXPECT_EQ(gChannels[0].period, c.period);
    }
}

// Speed 3: three ticks play row 0 with tremolo 0x48, which leaves a nonzero volume offset. Row 1
// has no tremolo, and its first tick must fold that last offset into the volume (32 + delta)
// instead of dropping it.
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
    // Since orders 0..3 name patterns 0..3 in RowTrace, this index is both the order and the
    // pattern.
    int pattern;
    uint32_t row;
    int channel;
    uint8_t effect, parameter;
};

// Two channels, so effects can share a row on channels 0 and 1. Speed 1, so each PlayerTick is one
// row. "no song" makes a failed start show up as a mismatched trace rather than a crash.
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
        // Each entry records order and row after a tick, space separated, such as "0:0 0:1 1:2".
        out += (i ? " " : "") + std::to_string(song->order) + ":" + std::to_string(song->row);
    }
    return out;
}

// Each case's trace is the rows played, one per tick.
TEST(Commands, JumpsBreaksAndLoops) {
    struct Case {
        const char* name;
        std::vector<Placed> effects;
        int rows;
        const char* trace;
        std::vector<uint32_t> lengths;
    };
    const std::vector<uint32_t> four = {4, 4, 4, 4};
    // A break Dxx goes to row xx of the next order: D02 on 0:1 gives 1:2. When B and D share a
    // row, channel order decides. B on channel 0 with D on channel 1 takes the order of B and the
    // row of D. D then B lands on row 0. E60 marks a loop start and E62 repeats rows 1..3 twice
    // more, for three passes. In the last case, E61 in pattern 1 returns to that pattern's row 0,
    // not row 5 where pattern 0 set its loop start.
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
    // The trace names the failing case, and the full string shows where the path first differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowTrace(c.effects, c.rows, c.lengths), c.trace);
    }
}

}  // namespace
