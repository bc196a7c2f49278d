// channel.cpp -- the channel primitives the player and the commands share:
// instrument reset, tempo, Amiga periods and envelope slopes.
#include "sound/channel.h"

#include <cmath>

#include "sound/voices.h"

// The value change is scaled to 16.16 before dividing so fractions survive: 64 down to 0 over 16
// ticks gives -262144, a fall of 4.0 a tick.
int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to) {
    int32_t ticks = static_cast<int32_t>(to.tick) - from.tick;
    if (ticks == 0) return 0;
    return ((static_cast<int32_t>(to.value) - from.value) * 65536) / ticks;
}

void SetTempo(XmSong* song, int32_t bpm) {
    if (bpm < 1) bpm = 1;  // a tempo of 0 would make the tick endless
    song->bpm = bpm;
    // A tick lasts 1000 / (bpm * 0.4) ms, turned into frames at the mix rate: bpm 125 gives 20 ms,
    // which is 880 frames at 44000 a second; at least 1 frame is kept.
    double frames = 1000.0 / (bpm * static_cast<double>(0.4f)) * MixRate() * static_cast<double>(0.001f);
    song->samplesPerTick = frames < 1.0 ? 1 : static_cast<int32_t>(frames);
}

void InstrumentReset(ChannelState* ch, const XmSample* sample) {
    ch->volume = sample->volume;
    ch->panning = static_cast<int32_t>(sample->panning);
    ch->volumeEnvelope.level = 64;
    ch->volumeEnvelope.point = 0;
    ch->volumeEnvelope.tick = 0;
    ch->volumeEnvelope.slope = 0;
    ch->volumeEnvelope.done = 0;
    ch->panningEnvelope.level = 32;
    ch->panningEnvelope.point = 0;
    ch->panningEnvelope.tick = 0;
    ch->panningEnvelope.slope = 0;
    ch->panningEnvelope.done = 0;
    ch->keyOff = 0;
    ch->fadeoutLevel = 65536;
    ch->autoVibratoPos = 0;
    ch->autoVibratoSweep = 0;
    // A nibble of 4 or more keeps that oscillator's position across new notes; below 4 it
    // restarts.
    if ((ch->waveControl & 0x0F) < 4) ch->vibratoPos = 0;
    if ((ch->waveControl >> 4) < 4) ch->tremoloPos = 0;
    ch->tremorCounter = 0;
    ch->tremorMuted = 0;
    ch->updateFlags |= kUpdateVolume | kUpdatePanning;
}

int32_t NotePeriod(const XmSong* song, int32_t realNote, int32_t finetune) {
    // Flag bit 0 picks the linear table, 64 units a semitone: real note 48 at finetune 0 gives
    // 7680 - 3072 = 4608.
    if (song->flags & 1) return 7680 - 64 * realNote - finetune / 2;
    return AmigaPeriod(realNote, finetune);
}

void KeyOff(ChannelState* ch, const XmInstrument* inst) {
    ch->keyOff = 1;
    if (!(inst->volumeType & 1)) ch->volumeEnvelope.level = 0;
    ch->updateFlags |= kUpdateVolume;
}

int32_t AmigaPeriod(int32_t note, int32_t finetune) {
    auto period = [](int32_t m) {
        float octaves = static_cast<float>(132 - m) * (1.0f / 12.0f);
        return static_cast<int32_t>(std::pow(2.0, static_cast<double>(octaves)) * 13.375);
    };
    // The period halves each octave, note 48 giving about 1712; finetune moves it toward a
    // neighbour note by 1/128 of the gap per unit, toward note - 1 when negative and toward note +
    // 1 when positive.
    int32_t p = period(note);
    if (finetune < 0 && note != 0) return p - (-finetune) * (p - period(note - 1)) / 128;
    return p - finetune * (p - period(note + 1)) / 128;
}
