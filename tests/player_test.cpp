// player_test.cpp -- the tick driver, note triggering and the two voice
// slots, envelopes and fadeout, auto-vibrato, periods and frequencies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/xm_builder.h"
#include "sound/channel.h"
#include "sound/player.h"
#include "sound/song.h"
#include "sound/voices.h"

namespace {

// Builds a 64-frame sample looping over its whole length at full volume. Frames follow (i * 7) %
// 50 - 25, so they stay within -25..24.
BuilderSample LoopedSample(int frames = 64) {
    BuilderSample s;
    for (int i = 0; i < frames; i++) s.frames.push_back((i * 7) % 50 - 25);
    s.loopBits = 1;
    s.loopLength = static_cast<uint32_t>(frames);
    s.volume = 64;
    return s;
}

// "order:row*ticks" for each row played in `ticks` ticks.
std::string Trace(XmSong* song, int ticks) {
    // A row starts on the tick where song->tick is 0 before PlayerTick. On that tick the previous
    // row's tick count is flushed and the new order and row are read after the tick runs. With
    // speed 3 and EE2, row 1 plays three times, giving "0:1*9".
    std::string out;
    int lastOrder = -1, lastRow = -1, count = 0;
    for (int i = 0; i < ticks; i++) {
        bool rowTick = song->tick == 0;
        PlayerTick(song);
        if (rowTick) {
            if (count) out += std::to_string(lastOrder) + ":" + std::to_string(lastRow) + "*" + std::to_string(count) + " ";
            lastOrder = song->order;
            lastRow = song->row;
            count = 0;
        }
        count++;
    }
    // The last row is appended unconditionally, so its count can be partial if the ticks end
    // mid-row.
    out += std::to_string(lastOrder) + ":" + std::to_string(lastRow) + "*" + std::to_string(count);
    return out;
}

TEST(Player, TickDriver) {
    struct Case {
        const char* name;
        uint16_t speed;
        uint8_t effect, parameter;  // on row 1 of order 0
        int ticks;
        const char* trace;
    };
    // F00 is expected to leave one tick per row, and F02 sets two ticks per row from row 1 on.
    const Case cases[] = {
        {"speed 3", 3, 0, 0, 12, "0:0*3 0:1*3 0:2*3 1:0*3"},
        {"pattern delay EE2", 3, 0x0E, 0xE2, 15, "0:0*3 0:1*9 0:2*3"},
        {"speed 0 from F00", 3, 0x0F, 0x00, 8, "0:0*3 0:1*1 0:2*1 1:0*1 1:1*1 1:2*1"},
        {"speed change F02", 3, 0x0F, 0x02, 7, "0:0*3 0:1*2 0:2*2"},
        // Orders 0, 1, 0 with restart 1: after the last order comes order 1.
        {"song end and restart", 1, 0, 0, 12, "0:0*1 0:1*1 0:2*1 1:0*1 1:1*1 1:2*1 2:0*1 2:1*1 2:2*1 1:0*1 1:1*1 1:2*1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(1);
        xm.speed = c.speed;
        xm.AddPattern(3);
        xm.AddPattern(3);
        xm.orders = {0, 1, 0};
        xm.restart = 1;
        // The effect under test sits on channel 0, row 1 of pattern 0.
        xm.Cell(0, 1, 0) = MakeCell(0, 0, 0, c.effect, c.parameter);
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        EXPECT_EQ(Trace(song.get(), c.ticks), c.trace);
    }
}

TEST(Player, SetTempoFramesPerTick) {
    const struct {
        int32_t bpm;
        uint32_t rate;
        int32_t frames;
    } cases[] = {{125, 44000, 880}, {128, 44000, 859}, {32, 44000, 3437}, {255, 44000, 431}, {125, 22050, 441},
                 {0, 44000, 110000}};  // a tempo of 0 is taken as 1
    XmSong song{};
    for (const auto& c : cases) {
        SetMixRate(c.rate);
        SetTempo(&song, c.bpm);
        EXPECT_EQ(song.samplesPerTick, c.frames) << c.bpm << " BPM at " << c.rate;
    }
    // The mix rate is shared state, so it is set back to 44000 for the tests that follow.
    SetMixRate(44000);
}

// After setting row, time, global volume and channel 2's volume and voice, ResetPlayback must
// restore the song's speed and tempo. At 150 BPM that gives 44000 * 5 / 300 = 733 frames per tick.
// It must also clear the pending jumps to -1 and put channel 2 back on voice slot 2.
TEST(Player, ResetPlaybackStartsFromTheTop) {
    XmBuilder xm(4);
    xm.speed = 5;
    xm.bpm = 150;
    xm.AddPattern(4);
    SongPtr song = StartPlayback(xm);
    ASSERT_TRUE(song);
    song->row = 3;
    song->order = 0;
    song->timeMs = 999;
    song->globalVolume = 3;
    gChannels[2].volume = 40;
    gChannels[2].voice = &gVoices[34];
    ResetPlayback(song.get());
    EXPECT_EQ(song->speed, 5);
    EXPECT_EQ(song->bpm, 150);
    EXPECT_EQ(song->samplesPerTick, 733);
    EXPECT_EQ(song->globalVolume, 64);
    EXPECT_EQ(song->row, 0);
    EXPECT_EQ(song->timeMs, 0u);
    EXPECT_EQ(song->nextRow, -1);
    EXPECT_EQ(song->nextOrder, -1);
    EXPECT_EQ(gChannels[2].volume, 0);
    EXPECT_EQ(gChannels[2].voice, &gVoices[2]);
}

TEST(Player, NotePeriodsFrequenciesAndRange) {
    // A note on row 0: the period and frequency it plays at, or that it does
    // not play (a real note outside C-0..B-9 would wrap far out of range).
    struct Case {
        const char* name;
        uint16_t flags;
        uint8_t note;
        int8_t finetune, relativeNote;
        bool plays;
        int32_t period, frequency;  // when it plays
    };
    // Linear periods are 7680 minus 64 per semitone above C-0. C-4 (note 49) is 48 semitones up:
    // 7680 - 3072 = 4608. Two semitones more give 4480, and note 96 on +24 gives 7680 - 119 * 64 =
    // 64. Amiga frequencies are 14317056 divided by the period.
    const Case cases[] = {
        {"linear C-4", 1, 49, 0, 0, true, 4608, 8363},
        {"linear finetune -3", 1, 49, -3, 0, true, 4609, 8355},
        {"linear D-4 via relative note", 1, 49, 0, 2, true, 4480, 9387},
        {"Amiga C-4", 0, 49, 0, 0, true, 1712, 14317056 / 1712},
        {"Amiga finetune 64", 0, 49, 64, 0, true, 1664, 14317056 / 1664},
        {"Amiga finetune -64", 0, 49, -64, 0, true, 1762, 14317056 / 1762},
        {"C-0 on relative note 0 is the lowest", 1, 1, 0, 0, true, 7680, 522},
        {"B-7 on +24 is the highest", 1, 96, 0, 24, true, 64, 505191},
        {"C-0 on relative note -1 would wrap", 1, 1, 0, -1, false, 0, 0},
        {"B-7 on +25 is past the top", 1, 96, 0, 25, false, 0, 0},
        {"C-1 on -96 would wrap", 1, 13, 0, -96, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(1);
        xm.flags = c.flags;
        xm.AddPattern(2);
        BuilderSample s = LoopedSample();
        s.finetune = c.finetune;
        s.relativeNote = c.relativeNote;
        xm.AddInstrument(s);
        xm.Cell(0, 0, 0) = MakeCell(c.note, 1);
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        PlayerTick(song.get());
        // Whether the note played is judged by the voice having been given a sample.
        EXPECT_EQ(gChannels[0].voice->sample != nullptr, c.plays);
        if (c.plays) {
            EXPECT_EQ(gChannels[0].period, c.period);
            EXPECT_EQ(gChannels[0].voice->frequency, c.frequency);
        }
    }
}

TEST(Player, AmigaPeriodTable) {
    // The first argument counts semitones (48 gives C-4's 1712). A finetune of 127 lowers the
    // period almost to the next semitone's.
    EXPECT_EQ(AmigaPeriod(48, 0), 1712);
    EXPECT_EQ(AmigaPeriod(47, 0), 1813);
    EXPECT_EQ(AmigaPeriod(48, 127), 1616);
    EXPECT_EQ(AmigaPeriod(60, 16), 850);
    EXPECT_EQ(AmigaPeriod(0, -10), 27512);  // note 0 takes the upper neighbour
}

// Speed 1 with a note on each of rows 0–2 of channel 1. Each new note is expected to move the
// channel between voice slots 1 and 33, leaving the old slot to ramp out.
TEST(Player, NewNotesAlternateVoiceSlots) {
    XmBuilder xm(2);
    xm.speed = 1;
    xm.AddPattern(4);
    xm.AddInstrument(LoopedSample());
    for (uint32_t r = 0; r < 3; r++) xm.Cell(0, r, 1) = MakeCell(49, 1);
    SongPtr song = StartPlayback(xm);
    ASSERT_TRUE(song);
    const XmSample* sample = song->instruments[0].samples[0];

    PlayerTick(song.get());
    EXPECT_EQ(gChannels[1].voice, &gVoices[1]);  // slot was idle: no copy
    EXPECT_EQ(gVoices[1].sample, sample);
    EXPECT_EQ(gVoices[1].volume, 127);
    EXPECT_EQ(gVoices[33].sample, nullptr);
    // The mixer's progress is faked so the test can tell that the old slot keeps its position
    // while the new one restarts at 0.
    gVoices[1].position = 40;  // as if the mixer had played a while
    gVoices[1].leftLevel = 5000;

    PlayerTick(song.get());
    EXPECT_EQ(gChannels[1].voice, &gVoices[33]);
    EXPECT_EQ(gVoices[33].index, 33u);
    EXPECT_EQ(gVoices[33].position, 0u);
    EXPECT_EQ(gVoices[33].leftLevel, 0);  // the new note ramps in from silence
    EXPECT_EQ(gVoices[33].volume, 127);
    // The old note keeps playing in its slot and ramps out.
    EXPECT_EQ(gVoices[1].sample, sample);
    EXPECT_EQ(gVoices[1].position, 40u);
    EXPECT_EQ(gVoices[1].volume, 0);
    EXPECT_EQ(gVoices[1].leftTarget, 0);
    EXPECT_EQ(gVoices[1].rightTarget, 0);
    // Only the note left behind may stop once silent.
    EXPECT_TRUE(gVoices[1].released);
    EXPECT_FALSE(gVoices[33].released);

    // The third note returns to slot 1, which becomes the live voice again, while slot 33 is now
    // the released one.
    PlayerTick(song.get());
    EXPECT_EQ(gChannels[1].voice, &gVoices[1]);
    EXPECT_EQ(gVoices[1].index, 1u);
    EXPECT_FALSE(gVoices[1].released);
    EXPECT_TRUE(gVoices[33].released);
}

TEST(Player, VoiceVolumeAndPanning) {
    // Full scale is 127; side volumes split it by pan / 255, in proportion
    // down to the smallest volume.
    struct Case {
        const char* name;
        int32_t volume, envelope, fadeout, global, panning, panEnvelope;
        float voiceVolume;
        int32_t pan;
        float left, right;
    };
    // The voice volume is 127 times volume/64, envelope/64, fadeout/65536 and global/64. Pan 128
    // splits it as 127 * 127 / 255 = 63.251 left and 127 * 128 / 255 = 63.749 right. Volume 1
    // gives 127 / 64 = 1.984375, and 1.984375 * 127 / 255 = 0.98829. A pan envelope at 32 leaves
    // the panning unchanged.
    const Case cases[] = {
        {"full", 64, 64, 65536, 64, 128, 32, 127.0f, 128, 63.251f, 63.749f},
        {"half volume", 32, 64, 65536, 64, 128, 32, 63.5f, 128, 31.6255f, 31.8745f},
        {"global 16, hard right", 64, 64, 65536, 16, 255, 32, 31.75f, 255, 0.0f, 31.75f},
        {"fadeout half, hard left", 64, 64, 32768, 64, 0, 32, 63.5f, 0, 63.5f, 0.0f},
        {"pan envelope full right", 64, 64, 65536, 64, 128, 64, 127.0f, 255, 0.0f, 127.0f},
        {"pan envelope left from 64", 64, 64, 65536, 64, 64, 0, 127.0f, 0, 127.0f, 0.0f},
        {"volume 1 at centre sounds", 1, 64, 65536, 64, 128, 32, 1.984375f, 128, 0.98829f, 0.99608f},
        {"volume 2 is twice volume 1", 2, 64, 65536, 64, 128, 32, 3.96875f, 128, 1.97659f, 1.99216f},
        {"volume 1, envelope 1, global 1", 1, 1, 65536, 1, 128, 32, 127.0f / 262144, 128, 0.00024130f, 0.00024318f},
        {"the last step of a fadeout", 64, 64, 1, 64, 128, 32, 127.0f / 65536, 128, 0.00096513f, 0.00097273f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmSong song{};
        song.flags = 1;
        song.globalVolume = c.global;
        ChannelState ch{};
        ch.voice = &gVoices[7];
        ch.volume = c.volume;
        ch.volumeEnvelope.level = c.envelope;
        ch.fadeoutLevel = c.fadeout;
        ch.panning = c.panning;
        ch.panningEnvelope.level = c.panEnvelope;
        ch.updateFlags = kUpdateVolume | kUpdatePanning;
        // gEmptySample is passed as the sample, since only volume and panning are recomputed here.
        UpdateVoice(&ch, &gEmptySample, &song);
        EXPECT_NEAR(gVoices[7].volume, c.voiceVolume, c.voiceVolume * 1e-4);
        EXPECT_EQ(gVoices[7].pan, c.pan);
        EXPECT_NEAR(gVoices[7].leftTarget, c.left, c.voiceVolume * 1e-4);
        EXPECT_NEAR(gVoices[7].rightTarget, c.right, c.voiceVolume * 1e-4);
    }
}

// Period 100 with delta -100 sums to 0, and the voice frequency is expected to stay 1234. With
// delta 0, the Amiga frequency is 14317056 / 100 = 143170.
TEST(Player, ZeroPeriodLeavesFrequencyAlone) {
    XmSong song{};
    song.flags = 0;
    ChannelState ch{};
    ch.voice = &gVoices[9];
    gVoices[9].frequency = 1234;
    ch.period = 100;
    ch.periodDelta = -100;
    ch.updateFlags = kUpdateFrequency;
    UpdateVoice(&ch, &gEmptySample, &song);
    EXPECT_EQ(gVoices[9].frequency, 1234);
    ch.periodDelta = 0;
    UpdateVoice(&ch, &gEmptySample, &song);
    EXPECT_EQ(gVoices[9].frequency, 143170);
}

// Volume envelope levels tick by tick for a note on row 0 and, when keyOffRow
// is not negative, a key-off on that row (speed 2).
std::vector<int32_t> EnvelopeLevels(const BuilderEnvelope& env, int keyOffRow, int ticks, uint16_t fadeout = 0,
                                    std::vector<int32_t>* fadeouts = nullptr) {
    // At speed 2, row r starts on tick 2r, so a key-off on row 3 lands on tick 6. The level and
    // fadeout are sampled after each tick. If the song does not start, an empty vector is
    // returned, which fails the caller's comparison.
    XmBuilder xm(1);
    xm.speed = 2;
    xm.AddPattern(16);
    BuilderInstrument inst;
    inst.samples = {LoopedSample()};
    inst.volumeEnvelope = env;
    inst.fadeout = fadeout;
    xm.instruments.push_back(inst);
    xm.Cell(0, 0, 0) = MakeCell(49, 1);
    if (keyOffRow >= 0) xm.Cell(0, static_cast<uint32_t>(keyOffRow), 0) = MakeCell(0xFF);
    SongPtr song = StartPlayback(xm);
    std::vector<int32_t> levels;
    if (!song) return levels;
    for (int i = 0; i < ticks; i++) {
        PlayerTick(song.get());
        levels.push_back(gChannels[0].volumeEnvelope.level);
        if (fadeouts) fadeouts->push_back(gChannels[0].fadeoutLevel);
    }
    return levels;
}

TEST(Player, VolumeEnvelopeSustainAndKeyOff) {
    BuilderEnvelope env;
    env.points = {{0, 64}, {2, 32}, {6, 0}};
    // In these tests type 1 enables the envelope, 3 adds a sustain and 5 adds a loop.
    env.type = 3;
    env.sustain = 1;
    std::vector<int32_t> fades;
    // Held at 32 until the key-off on row 3 (tick 6), then down to the end.
    std::vector<int32_t> expected = {64, 48, 32, 32, 32, 32, 32, 24, 16, 8, 0, 0};
    EXPECT_EQ(EnvelopeLevels(env, 3, 12, 1000, &fades), expected);
    // The fadeout level starts at 65536 and, from the key-off tick on, drops by twice the
    // instrument fadeout each tick: 65536 - 2000 = 63536.
    std::vector<int32_t> expectedFades = {65536, 65536, 65536, 65536, 65536, 65536,
                                          63536, 61536, 59536, 57536, 55536, 53536};
    EXPECT_EQ(fades, expectedFades);
}

TEST(Player, VolumeEnvelopeLoop) {
    BuilderEnvelope env;
    env.points = {{0, 0}, {2, 64}, {4, 0}, {8, 64}};
    env.type = 5;
    env.loopStart = 0;
    env.loopEnd = 2;
    // The loop runs over points 0–2 (ticks 0–4), so after tick 4 the level returns to 0 instead of
    // heading for point 3 at tick 8.
    std::vector<int32_t> expected = {0, 32, 64, 32, 0, 32, 64, 32, 0, 32};
    EXPECT_EQ(EnvelopeLevels(env, -1, 10), expected);
}

TEST(Player, KeyOffWithoutEnvelopeCuts) {
    BuilderEnvelope off;
    // With no envelope the level is a flat 64 until the key-off on row 2 (tick 4) drops it to 0.
    std::vector<int32_t> expected = {64, 64, 64, 64, 0, 0};
    EXPECT_EQ(EnvelopeLevels(off, 2, 6), expected);
}

TEST(Player, KeyOffWithInstrumentStillKeysOff) {
    XmBuilder xm(1);
    xm.AddPattern(4);
    xm.AddInstrument(LoopedSample());
    // Volume column 0x30 sets the channel volume to 32. On the next row the key-off carries
    // instrument 1, which resets the volume to the sample's 64 but still keys off.
    xm.Cell(0, 0, 0) = MakeCell(49, 1, 0x30);
    xm.Cell(0, 1, 0) = MakeCell(0xFF, 1);
    xm.speed = 1;
    SongPtr song = StartPlayback(xm);
    ASSERT_TRUE(song);
    PlayerTick(song.get());
    EXPECT_EQ(gChannels[0].volume, 32);
    PlayerTick(song.get());
    EXPECT_EQ(gChannels[0].volume, 64);  // instrument reset
    EXPECT_EQ(gChannels[0].keyOff, 1);
    EXPECT_EQ(gChannels[0].volumeEnvelope.level, 0);
}

TEST(Player, EnvelopesOfOddShapes) {
    // Note on row 0, key-off on row 3 (tick 6), speed 2.
    struct Case {
        const char* name;
        std::vector<EnvelopePoint> points;
        uint8_t type, sustain;
        uint16_t fadeout;
        std::vector<int32_t> levels;
        int32_t lastFadeout;
    };
    const Case cases[] = {
        {"one point holds through the key-off, fadeout 0", {{0, 32}}, 1, 0, 0, std::vector<int32_t>(10, 32), 65536},
        {"one point, the key-off fades out", {{0, 32}}, 1, 0, 8192, std::vector<int32_t>(10, 32), 0},
        {"one point at a later tick gives its value at once", {{5, 48}}, 1, 0, 0, std::vector<int32_t>(10, 48), 65536},
        {"one point with sustain", {{0, 20}}, 3, 0, 0, std::vector<int32_t>(10, 20), 65536},
        // Points 1 and 2 share tick 2; the sustain on point 2 is reached and
        // the key-off releases it.
        {"points on one tick reach the sustain and release", {{0, 64}, {2, 32}, {2, 48}, {6, 0}}, 3, 2, 0,
         {64, 48, 48, 48, 48, 48, 48, 36, 24, 12}, 65536},
        {"points on one tick reach the end", {{0, 64}, {2, 32}, {2, 16}, {2, 8}}, 1, 0, 0,
         {64, 48, 8, 8, 8, 8, 8, 8, 8, 8}, 65536},
        {"a later first point holds its value until then", {{3, 32}, {7, 64}}, 1, 0, 0,
         {32, 32, 32, 32, 40, 48, 56, 64, 64, 64}, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuilderEnvelope env;
        env.points = c.points;
        env.type = c.type;
        env.sustain = c.sustain;
        std::vector<int32_t> fades;
        EXPECT_EQ(EnvelopeLevels(env, 3, static_cast<int>(c.levels.size()), c.fadeout, &fades), c.levels);
        ASSERT_FALSE(fades.empty());
        EXPECT_EQ(fades.back(), c.lastFadeout);
    }
}

TEST(Player, OnePointEnvelopeScalesTheVoice) {
    // (0, 32) gives half the voice volume of the same note without an envelope.
    struct Case {
        std::vector<EnvelopePoint> points;
        float volume;
    };
    // An empty point list turns the envelope off and gives the full 127. The one-point envelope's
    // value scales the voice by value/64.
    const Case cases[] = {{{}, 127.0f}, {{{0, 32}}, 63.5f}, {{{0, 64}}, 127.0f}, {{{0, 0}}, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        XmBuilder xm(1);
        xm.AddPattern(2);
        BuilderInstrument inst;
        inst.samples = {LoopedSample()};
        inst.volumeEnvelope.points = c.points;
        inst.volumeEnvelope.type = c.points.empty() ? 0 : 1;
        xm.instruments.push_back(inst);
        xm.Cell(0, 0, 0) = MakeCell(49, 1);
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        PlayerTick(song.get());
        EXPECT_FLOAT_EQ(gChannels[0].voice->volume, c.volume);
    }
}

TEST(Player, StepIsCapped) {
    struct Case {
        int32_t frequency;
        uint32_t stepInteger, stepFraction;
    };
    // The step is frequency/rate as a 32.32 fixed-point value, capped at 255. For example, 22000 /
    // 44000 = 0.5 gives fraction 0x80000000, and 254.5 stays under the cap. Any frequency of 255 *
    // rate or more, up to INT32_MAX, gives exactly 255.
    const Case cases[] = {
        {22000, 0, 0x80000000u},
        {44000 * 255 - 44000 / 2, 254, 0x80000000u},
        {44000 * 255, 255, 0},
        {2147483647, 255, 0},
    };
    SetMixRate(44000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        MixVoice v{};
        SetVoiceStep(&v, c.frequency);
        EXPECT_EQ(v.stepInteger, c.stepInteger);
        EXPECT_EQ(v.stepFraction, c.stepFraction);
    }
}

TEST(Player, AutoVibrato) {
    struct Case {
        const char* name;
        uint8_t type, sweep, depth, rate;
        std::vector<int32_t> deltas;
    };
    // Speed 8 keeps all five ticks on row 0, so only auto-vibrato moves periodDelta. At rate 64
    // the wave advances a quarter turn per tick. A sweep of 2 scales the depth up over two ticks
    // (0, 4, then 8), and a type with no defined wave leaves the delta at 0.
    const Case cases[] = {
        {"square", 1, 0, 8, 64, {8, 8, -8, -8, 8}},
        {"square with sweep", 1, 2, 8, 64, {0, 4, -8, -8, 8}},
        {"sine", 0, 0, 16, 64, {0, 15, 0, -16, 0}},  // w = 63 at a quarter turn: 16 x 63 >> 6
        {"undefined type", 4, 0, 16, 64, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmBuilder xm(1);
        xm.speed = 8;
        xm.AddPattern(2);
        BuilderInstrument inst;
        inst.samples = {LoopedSample()};
        inst.vibratoType = c.type;
        inst.vibratoSweep = c.sweep;
        inst.vibratoDepth = c.depth;
        inst.vibratoRate = c.rate;
        xm.instruments.push_back(inst);
        xm.Cell(0, 0, 0) = MakeCell(49, 1);
        SongPtr song = StartPlayback(xm);
        ASSERT_TRUE(song);
        std::vector<int32_t> deltas;
        for (size_t i = 0; i < c.deltas.size(); i++) {
            PlayerTick(song.get());
            deltas.push_back(gChannels[0].periodDelta);
        }
        EXPECT_EQ(deltas, c.deltas);
    }
}

}  // namespace
