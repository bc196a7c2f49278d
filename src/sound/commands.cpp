// commands.cpp -- the volume-column and effect commands: the row form runs
// on a row's first tick, the tick form on every later tick. Commands change
// the channel and set its update flags; UpdateVoice turns them into sound.
#include "sound/commands.h"

#include <cmath>

#include "sound/voices.h"

namespace {

// Cleared together when a note delay holds a row's note back, so it neither starts nor changes
// pitch, volume or panning before its tick.
constexpr uint8_t kFrequencyVolumePanningTrigger = kUpdateFrequency | kUpdateVolume | kUpdatePanning | kUpdateTrigger;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

void SlideUp(int32_t* value, int32_t amount, int32_t top) {
    *value += amount;
    if (*value > top) *value = top;
}

void SlideDown(int32_t* value, int32_t amount) {
    *value -= amount;
    if (*value < 0) *value = 0;
}

// A slide parameter: up by the high nibble or, when that is 0, down by the
// low one.
void NibbleSlide(int32_t* value, uint8_t memory, int32_t top) {
    // The high nibble wins: 0x30 slides up 3, 0x05 down 5, and 0x35 up 3 only.
    if (memory >> 4) {
        SlideUp(value, memory >> 4, top);
    } else if (memory & 15) {
        SlideDown(value, memory & 15);
    }
}

void VolumeUp(ChannelState* ch, int32_t amount) {
    // Volume stays within 0..64, and both directions mark the volume for an update.
    SlideUp(&ch->volume, amount, 64);
    ch->updateFlags |= kUpdateVolume;
}

void VolumeDown(ChannelState* ch, int32_t amount) {
    SlideDown(&ch->volume, amount);
    ch->updateFlags |= kUpdateVolume;
}

void PanBy(ChannelState* ch, int32_t amount) {
    ch->panning = Clamp(ch->panning + amount, 0, 255);
    ch->updateFlags |= kUpdatePanning;
}

void VolumeSlide(ChannelState* ch, uint8_t memory) {
    NibbleSlide(&ch->volume, memory, 64);
    ch->updateFlags |= kUpdateVolume;
}

// Period slides, bounded both ways: up (higher pitch) stops at the
// lowest period, down at the highest, so that no slide reaches a pitch the
// mixer cannot keep up with nor overflows the period.
void PeriodUp(ChannelState* ch, int32_t amount) {
    // A smaller period is a higher pitch, so sliding up subtracts.
    ch->period -= amount;
    if (ch->period < kMinSlidePeriod) ch->period = kMinSlidePeriod;
}

void PeriodDown(ChannelState* ch, int32_t amount) {
    ch->period += amount;
    if (ch->period > kMaxSlidePeriod) ch->period = kMaxSlidePeriod;
}

void TonePortamento(ChannelState* ch) {
    // Four period units per speed step, never overshooting: period 1712, target 1600 and speed 16
    // step by 64, reaching 1648 and then 1600.
    int32_t step = 4 * ch->portaSpeed;
    if (ch->period < ch->portaTarget) {
        ch->period += step;
        if (ch->period > ch->portaTarget) ch->period = ch->portaTarget;
    } else if (ch->period > ch->portaTarget) {
        ch->period -= step;
        if (ch->period < ch->portaTarget) ch->period = ch->portaTarget;
    }
    ch->updateFlags |= kUpdateFrequency;
}

// Oscillator wave value 0..255 for position -32..31; waveform 0 sine,
// 1 ramp, anything else square.
int32_t WaveSine(int32_t position) {
    // The sine is rectified by fabs; callers take the sign from the position. Position 8 gives
    // angle 0.785, sine 0.707, value 181.
    float angle = static_cast<float>(2 * position) * 0.049087375f;
    return static_cast<int32_t>(std::fabs(std::sin(static_cast<double>(angle))) * 256.0);
}

// The sine wave at every position an oscillator can hold (-128..127),
// worked out once by the same expression.
struct WaveSineTable {
    uint16_t value[256];
    WaveSineTable() {
        // Covers every value an int8 position can hold; Wave computes any position outside the
        // table directly.
        for (int32_t p = -128; p < 128; p++) value[p + 128] = static_cast<uint16_t>(WaveSine(p));
    }
};
const WaveSineTable kWaveSine;

int32_t Wave(int32_t position, int32_t waveform) {
    switch (waveform) {
        case 0:
            return position >= -128 && position < 128 ? kWaveSine.value[position + 128] : WaveSine(position);
        case 1:
            // Ramp: position 4 gives 32 and position -4 gives 31; the mask keeps the result in
            // 0..255.
            return position >= 0 ? (position * 8) & 0xFF : (-position * 8 - 1) & 0xFF;
        default:
            return 255;
    }
}

void VibratoStep(ChannelState* ch) {
    // The waveform is the low two bits of waveControl, so 2 and 3 are both the square.
    int32_t w = Wave(ch->vibratoPos, ch->waveControl & 3);
    // Depth times wave over 32, low two bits cleared: depth 8 at value 181 gives 1448 >> 5 = 45,
    // then 44, negated for positions 0 and up.
    int32_t d = ((ch->vibratoDepth * w) >> 5) & ~3;
    if (ch->vibratoPos >= 0) d = -d;
    ch->periodDelta = d;
    ch->updateFlags |= kUpdateFrequency;
}

int8_t AdvanceOscillator(int8_t position, uint8_t speed) {
    // For nibble speeds up to 15 a position in -32..31 stays there: 30 + 4 = 34 wraps to -30.
    int32_t p = position + static_cast<int8_t>(speed);
    if (p > 31) p -= 64;
    return static_cast<int8_t>(p);
}

// A vibrato tick: the offset at the current position, then the step on.
void VibratoTick(ChannelState* ch) {
    // The row form calls VibratoStep alone, so the row's first tick uses the position without
    // moving it.
    VibratoStep(ch);
    ch->vibratoPos = AdvanceOscillator(ch->vibratoPos, ch->vibratoSpeed);
}

void TremoloStep(ChannelState* ch) {
    // Tremolo waveform 3 is a sine like 0; 2 is the square.
    int32_t waveform = (ch->waveControl >> 4) & 3;
    int32_t w = Wave(ch->tremoloPos, waveform == 3 ? 0 : waveform);
    // Depth times wave over 64, limited so volume plus the offset stays in 0..64: volume 60, depth
    // 8 and value 181 give 22, cut to 4.
    int32_t d = (ch->tremoloDepth * w) >> 6;
    if (ch->tremoloPos >= 0) {
        if (ch->volume + d > 64) d = 64 - ch->volume;
    } else {
        if (ch->volume - d < 0) d = ch->volume;
        d = -d;
    }
    ch->volumeDelta = d;
    // Unlike vibrato, tremolo advances inside its step.
    ch->tremoloPos = AdvanceOscillator(ch->tremoloPos, ch->tremoloSpeed);
    ch->updateFlags |= kUpdateVolume;
}

// One tick of tremor: on for tremorOn ticks, then silent for tremorOff. The
// silence outlasts the command (tremorMuted).
void TremorStep(ChannelState* ch) {
    // Muting is judged before the count moves: with on 2 and off 3, counts 0 and 1 sound, 2, 3 and
    // 4 are silent, then the count wraps to 0.
    ch->tremorMuted = ch->tremorCounter >= ch->tremorOn ? 1 : 0;
    ch->tremorCounter = static_cast<uint8_t>(ch->tremorCounter + 1);
    if (ch->tremorCounter == static_cast<uint8_t>(ch->tremorOn + ch->tremorOff)) ch->tremorCounter = 0;
    ch->updateFlags |= kUpdateVolume;
}

void SetEnvelopePosition(ChannelState* ch, const XmInstrument* inst, int32_t p) {
    // Only an instrument whose volume type has bit 0 set has an envelope to move.
    if (!(inst->volumeType & 1)) return;
    const EnvelopePoint* points = inst->volumeEnvelope;
    int32_t n = inst->volumePointCount;
    EnvelopeState& env = ch->volumeEnvelope;
    int32_t i = 0;
    while (i + 1 < n && points[i + 1].tick < p) i++;
    if (i < n - 1 && p < points[0].tick) {
        // Before the first point: its value holds until the envelope gets there.
        env.done = 0;
        env.tick = p;
        env.slope = 0;
        env.point = 0;
        env.value = points[0].value * 65536;
        env.level = points[0].value;
    } else if (i < n - 1) {
        env.done = 0;
        env.tick = p;
        env.slope = EnvelopeSlope(points[i], points[i + 1]);
        env.point = i + 1;
        // On the segment from point i to i + 1, between their values.
        env.value = points[i].value * 65536 + (p - points[i].tick) * env.slope;
        env.level = env.value >> 16;
    } else {
        // Past the last segment, or with fewer than two points, the envelope ends on the last
        // point's value, or 0 with no points.
        env.done = 1;
        env.level = n > 0 ? points[n - 1].value : 0;
    }
}

void RetrigVolume(ChannelState* ch) {
    int32_t v = ch->volume;
    switch (ch->retrigVolumeMode) {
        // Mode 0 returns before setting any flag; mode 8 keeps the volume but still marks it.
        case 0: return;
        case 1: v -= 1; break;
        case 2: v -= 2; break;
        case 3: v -= 4; break;
        case 4: v -= 8; break;
        case 5: v -= 16; break;
        case 6: v = v * 2 / 3; break;
        case 7: v >>= 1; break;
        case 8: break;
        case 9: v += 1; break;
        case 10: v += 2; break;
        case 11: v += 4; break;
        case 12: v += 8; break;
        case 13: v += 16; break;
        case 14: v = v * 3 / 2; break;
        default: v *= 2; break;
    }
    // Results are clamped: volume 40 becomes 26 in mode 6, 60 in mode 14, and 80, cut to 64, in
    // modes 15 and up.
    ch->volume = Clamp(v, 0, 64);
    ch->updateFlags |= kUpdateVolume;
}

void ExtendedRow(XmSong* song, ChannelState* ch, uint8_t x, uint8_t sub, RowContext* context) {
    switch (sub) {
        case 0x1:
            if (x) ch->finePortaUpMemory = x;
            // Fine slides act once, on the row only, four period units per step; E1x and E2x keep
            // memories of their own.
            PeriodUp(ch, 4 * ch->finePortaUpMemory);
            break;
        case 0x2:
            if (x) ch->finePortaDownMemory = x;
            PeriodDown(ch, 4 * ch->finePortaDownMemory);
            break;
        case 0x4:
            // E4x sets vibrato's nibble of waveControl, E7x sets tremolo's.
            ch->waveControl = static_cast<uint8_t>((ch->waveControl & 0xF0) | x);
            break;
        case 0x5:
            break;  // E5x gives the row's own note its finetune (ProcessRow); alone it changes nothing
        case 0x6:
            if (x == 0) {
                // E60 marks the loop row; E6x loads its count on the first pass and counts down
                // after, jumping back while it is nonzero, so E62 plays the loop three times.
                ch->patternLoopRow = song->row;
            } else {
                if (ch->patternLoopCount == 0) {
                    ch->patternLoopCount = x;
                } else {
                    ch->patternLoopCount -= 1;
                }
                if (ch->patternLoopCount != 0) context->loopRow = ch->patternLoopRow;
            }
            break;
        case 0x7:
            ch->waveControl = static_cast<uint8_t>((ch->waveControl & 0x0F) | x << 4);
            break;
        case 0x8:
            ch->panning = x * 16;
            ch->updateFlags |= kUpdatePanning;
            break;
        case 0xA:
            if (x) ch->fineVolumeSlideMemory = x;
            VolumeUp(ch, ch->fineVolumeSlideMemory);
            break;
        case 0xB:
            if (x) ch->fineVolumeSlideMemory = x;
            VolumeDown(ch, ch->fineVolumeSlideMemory);
            break;
        case 0xC:
            // EC0 cuts at once; later ticks are the tick form's.
            if (x == 0) {
                ch->volume = 0;
                ch->updateFlags |= kUpdateVolume;
            }
            break;
        case 0xD:
            // Note delay: the tick form starts the note later.
            ch->period = context->savedPeriod;
            ch->volume = context->savedVolume;
            ch->panning = context->savedPanning;
            ch->updateFlags &= static_cast<uint8_t>(~kFrequencyVolumePanningTrigger);
            break;
        case 0xE:
            // The pattern delay is whole rows of ticks: speed 6 and EE2 give 12.
            song->patternDelayTicks = song->speed * x;
            break;
        default:
            break;  // E9 acts on later ticks
    }
}

void ExtendedTick(XmSong* song, ChannelState* ch, const NoteCell& cell, uint8_t x, uint8_t sub, RowContext* context) {
    switch (sub) {
        case 0x9:
            // E9x retriggers on ticks that are multiples of x; E90 does nothing.
            if (x && song->tick % x == 0) ch->updateFlags |= kUpdateTrigger | kUpdateVolume | kUpdateFrequency;
            break;
        case 0xC:
            if (song->tick == x) {
                ch->volume = 0;
                ch->updateFlags |= kUpdateVolume;
            }
            break;
        case 0xD:
            if (song->tick == x) {
                // What the cell holds happens now: a key-off only keys off;
                // a note, or a cell with neither, (re)triggers, from the
                // instrument's defaults only when the cell names one.
                if (cell.note == 0xFF) {
                    KeyOff(ch, context->instrument);
                } else {
                    // Instrument defaults come back only if the cell names an instrument; the
                    // period is the row note's target period.
                    if (cell.instrument) InstrumentReset(ch, context->sample);
                    ch->period = ch->targetPeriod;
                    ch->updateFlags |= kUpdateFrequency | kUpdateVolume | kUpdateTrigger;
                }
                // The volume column waits for the delayed tick too.
                if (cell.volume) VolumeColumnRow(ch, cell.volume);
            } else {
                // On every tick but x, the channel sends no frequency, volume, panning or trigger
                // update.
                ch->updateFlags &= static_cast<uint8_t>(~kFrequencyVolumePanningTrigger);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void VolumeColumnRow(ChannelState* ch, uint8_t volume) {
    uint8_t x = volume & 15;
    // Row forms: 0x10..0x50 set volume 0..64 (0x50 handled apart, 0x51..0x5F ignored); 8x and 9x
    // slide once on the row; Ax and Bx only store vibrato speed and depth here.
    switch (volume >> 4) {
        case 0x1: case 0x2: case 0x3: case 0x4:
            ch->volume = volume - 0x10;
            ch->updateFlags |= kUpdateVolume;
            break;
        case 0x5:
            if (volume == 0x50) {
                ch->volume = 64;
                ch->updateFlags |= kUpdateVolume;
            }
            break;
        case 0x8:
            VolumeDown(ch, x);
            break;
        case 0x9:
            VolumeUp(ch, x);
            break;
        case 0xA:
            ch->vibratoSpeed = x;
            break;
        case 0xB:
            ch->vibratoDepth = x;
            break;
        case 0xC:
            ch->panning = x * 16;
            ch->updateFlags |= kUpdatePanning;
            break;
        case 0xF:
            // Fx uses speed x * 16, so F1 steps 64 period units a tick; the trigger is cleared so
            // the note glides instead of restarting; F0 keeps the old speed.
            if (x) ch->portaSpeed = static_cast<uint8_t>(x * 16);
            ch->portaTarget = ch->targetPeriod;
            ch->updateFlags &= static_cast<uint8_t>(~kUpdateTrigger);
            break;
        default:
            break;  // the slides 6x, 7x, Dx and Ex act on the later ticks only
    }
}

void VolumeColumnTick(ChannelState* ch, uint8_t volume) {
    uint8_t x = volume & 15;
    // Tick forms: 6x and 7x slide volume, Bx vibrates at depth x, Dx pans left and Ex right by x,
    // Fx slides the pitch, each on every tick after the first.
    switch (volume >> 4) {
        case 0x6:
            VolumeDown(ch, x);
            break;
        case 0x7:
            VolumeUp(ch, x);
            break;
        case 0xB:
            ch->vibratoDepth = x;
            VibratoTick(ch);
            break;
        case 0xD:
            PanBy(ch, -x);
            break;
        case 0xE:
            PanBy(ch, x);
            break;
        case 0xF:
            TonePortamento(ch);
            break;
        default:
            break;
    }
}

void EffectRow(XmSong* song, ChannelState* ch, const NoteCell& cell, RowContext* context) {
    // A nonzero parameter is stored in the command's memory; 0 reuses the stored one. A, 5 and 6
    // share one volume-slide memory.
    uint8_t p = cell.parameter;
    uint8_t hi = p >> 4;
    uint8_t lo = p & 15;
    switch (cell.effect) {
        case 0x1:
            if (p) ch->portaUpMemory = p;
            break;
        case 0x2:
            if (p) ch->portaDownMemory = p;
            break;
        case 0x3:
            if (p) ch->portaSpeed = p;
            // 3xx glides to the row note's period; frequency and trigger are cleared so the note
            // neither restarts nor jumps pitch.
            ch->portaTarget = ch->targetPeriod;
            ch->updateFlags &= static_cast<uint8_t>(~(kUpdateFrequency | kUpdateTrigger));
            break;
        case 0x4:
            if (hi) ch->vibratoSpeed = hi;
            if (lo) ch->vibratoDepth = lo;
            VibratoStep(ch);
            break;
        case 0x5:
            ch->portaTarget = ch->targetPeriod;
            if (p) ch->volumeSlideMemory = p;
            ch->updateFlags &= static_cast<uint8_t>(~(kUpdateFrequency | kUpdateTrigger));
            break;
        case 0x6:
            if (p) ch->volumeSlideMemory = p;
            VibratoStep(ch);
            break;
        case 0x7:
            if (hi) ch->tremoloSpeed = hi;
            if (lo) ch->tremoloDepth = lo;
            break;
        case 0x8:
            ch->panning = p;
            ch->updateFlags |= kUpdatePanning;
            break;
        case 0x9: {
            if (p) ch->sampleOffsetMemory = p;
            // Only the row's own note starts at the offset; one at or past
            // the end of the sample's data ends the note instead.
            if (!(ch->updateFlags & kUpdateTrigger)) break;
            // Offset is memory * 256, so 910 starts at 4096; it is checked against loopStart +
            // loopLength summed in 64 bits, and without a voice nothing is set.
            uint32_t offset = ch->sampleOffsetMemory * 256;
            const XmSample* sample = context->sample;
            if (offset < static_cast<uint64_t>(sample->loopStart) + sample->loopLength) {
                if (ch->voice) ch->voice->startOffset = offset;
            } else {
                ch->updateFlags |= kUpdateStop;
            }
            break;
        }
        case 0xA:
            if (p) ch->volumeSlideMemory = p;
            break;
        case 0xB:
            // An order past the song's length goes to order 0; jumped stops a D on the same row
            // from overriding this order.
            song->nextOrder = p >= song->songLength ? 0 : p;
            song->nextRow = 0;
            context->jumped = true;
            break;
        case 0xC:
            ch->volume = p > 64 ? 64 : p;
            ch->updateFlags |= kUpdateVolume;
            break;
        case 0xD:
            // The parameter reads as two decimal digits: D32 goes to row 32, anything above 63 to
            // row 0, and the next order wraps to 0 at the song's end.
            song->nextRow = hi * 10 + lo;
            if (song->nextRow > 63) song->nextRow = 0;
            if (!context->jumped) song->nextOrder = song->order + 1;
            if (song->nextOrder >= song->songLength) song->nextOrder = 0;
            break;
        case 0xE:
            ExtendedRow(song, ch, lo, hi, context);
            break;
        case 0xF:
            // Values below 32 set ticks per row; 32 and above set the tempo.
            if (p < 32) {
                song->speed = p;
            } else {
                SetTempo(song, p);
            }
            break;
        case 0x10:
            // Global volume is capped at 64; the flag makes this channel recompute its volume.
            song->globalVolume = p > 64 ? 64 : p;
            ch->updateFlags |= kUpdateVolume;
            break;
        case 0x11:
            if (p) song->globalVolumeSlideMemory = p;
            break;
        case 0x15:
            SetEnvelopePosition(ch, context->instrument, p);
            break;
        case 0x19:
            if (p) ch->panningSlideMemory = p;
            ch->updateFlags |= kUpdatePanning;
            break;
        case 0x1B:
            if (p) {
                ch->retrigInterval = lo;
                ch->retrigVolumeMode = hi;
            }
            break;
        case 0x1D:
            // Tremor steps on the later ticks; its row's first tick stays
            // as the last one left it.
            if (p) {
                // Each nibble counts one tick more: T12 is 2 ticks on, 3 off.
                ch->tremorOn = static_cast<uint8_t>(hi + 1);
                ch->tremorOff = static_cast<uint8_t>(lo + 1);
            } else if (ch->tremorOn == 0) {
                // T00 with nothing remembered: one tick on, one off, as T00
                // after any earlier tremor would be at the least.
                ch->tremorOn = 1;
                ch->tremorOff = 1;
            }
            break;
        case 0x21:
            if (hi == 1) {
                // Extra fine slides act once on the row, one period unit per step, a quarter of
                // E1x and E2x.
                if (lo) ch->extraFinePortaUpMemory = lo;
                PeriodUp(ch, ch->extraFinePortaUpMemory);
            } else if (hi == 2) {
                if (lo) ch->extraFinePortaDownMemory = lo;
                PeriodDown(ch, ch->extraFinePortaDownMemory);
            }
            break;
        default:
            break;  // 0 arpeggio and K act elsewhere or on later ticks
    }
}

void EffectTick(XmSong* song, ChannelState* ch, const NoteCell& cell, RowContext* context) {
    uint8_t p = cell.parameter;
    uint8_t hi = p >> 4;
    uint8_t lo = p & 15;
    switch (cell.effect) {
        case 0x0: {
            if (!p) break;
            // Arpeggio cycles by tick: tick % 3 of 0 plays the note, 1 adds the high nibble in
            // semitones, 2 the low, so 047 gives 0, +4, +7.
            int32_t step = song->tick % 3;
            int32_t s = step == 1 ? hi : (step == 2 ? lo : 0);
            // Linear table: 64 period units a semitone; Amiga table: the period difference between
            // the two notes at the channel's finetune.
            if (song->flags & 1) {
                ch->periodDelta = s * 64;
            } else {
                ch->periodDelta = AmigaPeriod(ch->realNote + s, ch->finetune) - AmigaPeriod(ch->realNote, ch->finetune);
            }
            ch->updateFlags |= kUpdateFrequency;
            break;
        }
        case 0x1:
            // periodDelta is zeroed, dropping any vibrato or arpeggio offset; the slide is four
            // units per step on every later tick, so 102 moves 8 a tick.
            ch->periodDelta = 0;
            PeriodUp(ch, 4 * ch->portaUpMemory);
            ch->updateFlags |= kUpdateFrequency;
            break;
        case 0x2:
            ch->periodDelta = 0;
            PeriodDown(ch, 4 * ch->portaDownMemory);
            ch->updateFlags |= kUpdateFrequency;
            break;
        case 0x3:
            ch->periodDelta = 0;
            TonePortamento(ch);
            break;
        case 0x4:
            VibratoTick(ch);
            break;
        case 0x5:
            ch->periodDelta = 0;
            TonePortamento(ch);
            VolumeSlide(ch, ch->volumeSlideMemory);
            break;
        case 0x6:
            VibratoTick(ch);
            VolumeSlide(ch, ch->volumeSlideMemory);
            break;
        case 0x7:
            TremoloStep(ch);
            break;
        case 0xA:
            // Axy slides on each later tick: A30 adds 3 a tick and A05 takes 5, within 0..64.
            VolumeSlide(ch, ch->volumeSlideMemory);
            break;
        case 0xE:
            ExtendedTick(song, ch, cell, lo, hi, context);
            break;
        case 0x11:
            // Global volume slides the same way between 0 and 64; panning slides between 0 and
            // 255.
            NibbleSlide(&song->globalVolume, song->globalVolumeSlideMemory, 64);
            break;
        case 0x19:
            NibbleSlide(&ch->panning, ch->panningSlideMemory, 255);
            ch->updateFlags |= kUpdatePanning;
            break;
        case 0x1B:
            // Every interval ticks the volume changes by the mode and a trigger is flagged;
            // interval 0 never retriggers.
            if (ch->retrigInterval && song->tick % ch->retrigInterval == 0) {
                RetrigVolume(ch);
                ch->updateFlags |= kUpdateTrigger;
            }
            break;
        case 0x1D:
            TremorStep(ch);
            break;
        default:
            break;
    }
}
