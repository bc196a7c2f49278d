// player.cpp -- advances an XmSong tick by tick: rows and notes, envelopes,
// fadeout, auto-vibrato, periods and frequencies, and the voice update that
// hands pitch, volume and panning to the mixer.
#include "sound/player.h"

#include <cmath>
#include <cstdlib>

#include "sound/commands.h"
#include "sound/voices.h"

ChannelState gChannels[kMaxChannels];

namespace {

const NoteCell kEmptyRow[kMaxChannels] = {};
constexpr int64_t kMaxEnvelopeValue = 64 * 65536;

uint32_t PatternRows(const XmSong* song, int32_t order) {
    if (order < 0 || order >= 256) return 0;
    int32_t index = song->orderTable[order];
    if (index >= song->patternSlots || !song->patterns) return 0;
    return song->patterns[index].rows;
}

// The current row's cells; a row outside the pattern reads as empty.
const NoteCell* RowCells(const XmSong* song) {
    int32_t index = song->order >= 0 && song->order < 256 ? song->orderTable[song->order] : 0;
    if (index >= song->patternSlots || !song->patterns) return kEmptyRow;
    const XmPattern& pattern = song->patterns[index];
    if (!pattern.cells || song->row < 0 || static_cast<uint32_t>(song->row) >= pattern.rows) return kEmptyRow;
    return pattern.cells + static_cast<size_t>(song->row) * song->channelCount;
}

// The instrument and the sample the channel's last note selects.
void LookUp(const XmSong* song, const ChannelState& channel, XmInstrument** inst, XmSample** sample) {
    if (channel.instrument < song->instrumentCount) {
        *inst = &song->instruments[channel.instrument];
        uint32_t k = channel.note < 96 ? (*inst)->keymap[channel.note] : kMaxSamplesPerInstrument;
        *sample = k < static_cast<uint32_t>(kMaxSamplesPerInstrument) ? (*inst)->samples[k] : &gEmptySample;
        if (!*sample) *sample = &gEmptySample;
    } else {
        *inst = &gEmptyInstrument;
        *sample = &gEmptySample;
    }
}

void StepEnvelope(EnvelopeState* env, const EnvelopePoint* points, int32_t count, int32_t sustain, int32_t loopStart,
                  int32_t loopEnd, uint8_t type, uint8_t keyOff, uint8_t flag, uint8_t* updateFlags) {
    if (count == 1) {
        // One point: its value holds from the first tick on.
        env->level = points[0].value;
        env->done = 1;
        *updateFlags |= flag;
        return;
    }
    if (env->point == 0 && env->tick < points[0].tick) {
        // Before the first point the envelope holds the first point's value.
        env->value = points[0].value * 65536;
        env->level = points[0].value;
        env->tick += 1;
        *updateFlags |= flag;
        return;
    }
    // Points that share a tick are passed in the same tick; the bound
    // ends a loop whose points all share one tick.
    bool matched = false;
    for (int32_t pass = 0; pass <= count && env->point < count && env->tick == points[env->point].tick; pass++) {
        matched = true;
        if ((type & 4) && env->point == loopEnd) {
            env->point = loopStart;
            env->tick = points[loopStart].tick;
        }
        int32_t y = points[env->point].value;
        if (env->point == count - 1) {
            env->level = y;
            env->done = 1;
            *updateFlags |= flag;
            return;
        }
        if ((type & 2) && env->point == sustain && !keyOff) {
            env->level = y;  // held: the tick does not advance
            *updateFlags |= flag;
            return;
        }
        env->slope = EnvelopeSlope(points[env->point], points[env->point + 1]);
        env->value = y * 65536;
        env->point += 1;
    }
    if (!matched && env->point < count) {
        // Between two points the value stays between their values (0..64);
        // the bound keeps any slope from running it out of range.
        const int64_t value = static_cast<int64_t>(env->value) + env->slope;
        env->value = static_cast<int32_t>(value < 0 ? 0 : (value > kMaxEnvelopeValue ? kMaxEnvelopeValue : value));
    }
    env->level = env->value >> 16;
    env->tick += 1;
    *updateFlags |= flag;
}

void StepEnvelopes(ChannelState* ch, const XmInstrument* inst) {
    if ((inst->volumeType & 1) && !ch->volumeEnvelope.done) {
        StepEnvelope(&ch->volumeEnvelope, inst->volumeEnvelope, inst->volumePointCount, inst->volumeSustain,
                     inst->volumeLoopStart, inst->volumeLoopEnd, inst->volumeType, ch->keyOff, kUpdateVolume,
                     &ch->updateFlags);
    }
    if ((inst->panningType & 1) && !ch->panningEnvelope.done) {
        StepEnvelope(&ch->panningEnvelope, inst->panningEnvelope, inst->panningPointCount, inst->panningSustain,
                     inst->panningLoopStart, inst->panningLoopEnd, inst->panningType, ch->keyOff, kUpdatePanning,
                     &ch->updateFlags);
    }
}

void Fadeout(ChannelState* ch, const XmInstrument* inst) {
    if (!ch->keyOff) return;
    ch->fadeoutLevel -= inst->fadeout;
    if (ch->fadeoutLevel < 0) ch->fadeoutLevel = 0;
    ch->updateFlags |= kUpdateVolume;
}

int32_t AutoVibratoSine(int32_t p) {
    return static_cast<int32_t>(std::sin(static_cast<double>(static_cast<float>(p) * 0.024543693f)) * 64.0);
}

// The sine at every position the auto-vibrato takes (0..255), worked out
// once by the same expression.
struct AutoVibratoSineTable {
    int8_t value[256];
    AutoVibratoSineTable() {
        for (int32_t p = 0; p < 256; p++) value[p] = static_cast<int8_t>(AutoVibratoSine(p));
    }
};
const AutoVibratoSineTable kAutoVibratoSine;

void AutoVibrato(ChannelState* ch, const XmInstrument* inst) {
    int32_t p = ch->autoVibratoPos;
    int32_t w = 0;
    switch (inst->vibratoType) {
        case 0:
            w = p >= 0 && p < 256 ? kAutoVibratoSine.value[p] : AutoVibratoSine(p);
            break;
        case 1:
            w = p <= 127 ? 64 : -64;
            break;
        case 2:
            w = (128 - ((p + 128) % 256)) >> 1;
            break;
        case 3:
            w = (128 - ((384 - p) % 256)) >> 1;
            break;
        default:
            break;  // undefined types: no vibrato
    }
    int32_t d = inst->vibratoDepth * w;
    if (inst->vibratoSweep) d = (ch->autoVibratoSweep * d) / inst->vibratoSweep;
    ch->autoVibratoSweep += 1;
    if (ch->autoVibratoSweep > inst->vibratoSweep) ch->autoVibratoSweep = inst->vibratoSweep;
    ch->periodDelta += d >> 6;
    p += inst->vibratoRate;
    if (p > 255) p -= 256;
    ch->autoVibratoPos = p;
    ch->updateFlags |= kUpdateFrequency;
}

void SetSideVolumes(MixVoice* voice) {
    voice->leftTarget = voice->volume * static_cast<float>(255 - voice->pan) * (1.0f / 255.0f);
    voice->rightTarget = voice->volume * static_cast<float>(voice->pan) * (1.0f / 255.0f);
}

// The voice's volume from the channel's volume, envelope, fadeout and the
// song's global volume.
void SetVoiceVolume(MixVoice* voice, const ChannelState& ch, const XmSong& song) {
    const int32_t volume = ch.tremorMuted ? 0 : ch.volume + ch.volumeDelta;
    // 64 x 64 x 65536 x 64 (2^34) is full scale, 127.
    const float v = static_cast<float>(volume) * static_cast<float>(ch.volumeEnvelope.level) *
                    static_cast<float>(ch.fadeoutLevel) * static_cast<float>(song.globalVolume) *
                    (127.0f / 17179869184.0f);
    voice->volume = v;
    voice->volumeCopy = v;
    SetSideVolumes(voice);
}

// A global volume that G or H changed in this tick: every channel hears it
// now, not only those that come after the command's channel.
void ApplyGlobalVolume(XmSong* song, int32_t globalBefore) {
    if (song->globalVolume == globalBefore) return;
    for (int32_t c = 0; c < song->channelCount && c < kMaxChannels; c++) {
        if (gChannels[c].voice) SetVoiceVolume(gChannels[c].voice, gChannels[c], *song);
    }
}

// A note delay (EDx, x > 0) holds back what the cell does to the note
// until its tick.
bool DelaysNote(const NoteCell& cell) {
    return cell.effect == 0xE && (cell.parameter >> 4) == 0xD && (cell.parameter & 15) != 0;
}

}  // namespace

void ResetPlayback(XmSong* song) {
    if (!song) return;
    song->speed = song->defaultSpeed;
    song->globalVolume = song->initialGlobalVolume;
    song->nextRow = -1;
    song->nextOrder = -1;
    song->row = 0;
    song->order = 0;
    song->samplesLeftInTick = 0;
    song->tick = 0;
    song->patternDelayTicks = 0;
    song->timeMs = 0;
    SetTempo(song, song->defaultBpm);
    int32_t channels = song->channelCount < kMaxChannels ? song->channelCount : kMaxChannels;
    for (int32_t i = 0; i < channels; i++) {
        gChannels[i] = ChannelState{};
        gChannels[i].voice = &gVoices[i];
    }
}

void ProcessRow(XmSong* song) {
    song->nextRow = -1;
    song->nextOrder = -1;
    const int32_t globalBefore = song->globalVolume;
    const NoteCell* cells = RowCells(song);
    RowContext context = {};
    context.loopRow = -1;
    for (int32_t c = 0; c < song->channelCount && c < kMaxChannels; c++) {
        ChannelState* ch = &gChannels[c];
        const NoteCell& cell = cells[c];
        bool hasNote = cell.note != 0 && cell.note != 0xFF;
        bool porta = cell.effect == 3 || cell.effect == 5;
        if (cell.instrument && !porta) ch->instrument = static_cast<uint8_t>(cell.instrument - 1);
        if (hasNote && !porta) ch->note = static_cast<uint8_t>(cell.note - 1);
        XmInstrument* inst;
        XmSample* sample;
        LookUp(song, *ch, &inst, &sample);
        if (!porta && ch->instrument < song->instrumentCount) ch->sample = sample;
        context.instrument = inst;
        context.sample = sample;
        context.savedPeriod = ch->period;
        context.savedVolume = ch->volume;
        context.savedPanning = ch->panning;

        // A tremolo that stops leaves its last offset in the volume.
        if (ch->lastEffect == 7 && cell.effect != 7) ch->volume += ch->volumeDelta;
        ch->lastEffect = cell.effect;
        ch->volumeDelta = 0;
        ch->updateFlags = 0;
        // A real note outside the table's range does not play: it would
        // wrap to a pitch far above anything audible.
        const int32_t realNote = sample->relativeNote + cell.note - 1;
        if (hasNote && (realNote < 0 || realNote > kHighestRealNote)) hasNote = false;
        if (hasNote) {
            ch->realNote = static_cast<uint8_t>(realNote);
            // A new note takes its sample's finetune, or E5x's on its own
            // row ((x - 8) x 16); a tone portamento slides at the channel's.
            if (!porta) {
                const bool setsFinetune = cell.effect == 0xE && (cell.parameter >> 4) == 0x5;
                ch->finetune = setsFinetune ? static_cast<int8_t>(((cell.parameter & 15) - 8) * 16) : sample->finetune;
            }
            ch->targetPeriod = NotePeriod(song, ch->realNote, ch->finetune);
            if (!porta) ch->period = ch->targetPeriod;
            ch->updateFlags = kUpdateTrigger;
        }
        ch->periodDelta = 0;
        ch->updateFlags |= kUpdateFrequency | kUpdateVolume;
        const bool delayed = DelaysNote(cell);
        if (cell.instrument && !delayed) InstrumentReset(ch, sample);
        if (cell.volume) VolumeColumnRow(ch, cell.volume);
        // K00 keys off now; Kxx on tick xx (ProcessTick).
        if ((cell.note == 0xFF && !delayed) || (cell.effect == 0x14 && cell.parameter == 0)) ch->keyOff = 1;
        StepEnvelopes(ch, inst);
        if (!(inst->volumeType & 1) && ch->keyOff) ch->volumeEnvelope.level = 0;  // no envelope: key-off cuts
        Fadeout(ch, inst);
        EffectRow(song, ch, cell, &context);
        AutoVibrato(ch, inst);
        UpdateVoice(ch, sample, song);
    }
    ApplyGlobalVolume(song, globalBefore);
    // A pattern loop continues at its start row unless a jump or break in
    // this row already chose where to go.
    if (context.loopRow >= 0 && song->nextRow < 0) song->nextRow = context.loopRow;
}

void ProcessTick(XmSong* song) {
    const int32_t globalBefore = song->globalVolume;
    const NoteCell* cells = RowCells(song);
    RowContext context = {};
    context.loopRow = -1;
    for (int32_t c = 0; c < song->channelCount && c < kMaxChannels; c++) {
        ChannelState* ch = &gChannels[c];
        const NoteCell& cell = cells[c];
        XmInstrument* inst;
        XmSample* sample;
        LookUp(song, *ch, &inst, &sample);
        context.instrument = inst;
        context.sample = sample;
        ch->volumeDelta = 0;
        ch->periodDelta = 0;
        ch->updateFlags = 0;
        // Kxx: the key-off of its tick, before the envelope moves, as a
        // key-off note's on the row's first tick.
        if (cell.effect == 0x14 && cell.parameter == song->tick) KeyOff(ch, inst);
        StepEnvelopes(ch, inst);
        Fadeout(ch, inst);
        VolumeColumnTick(ch, cell.volume);
        EffectTick(song, ch, cell, &context);
        AutoVibrato(ch, inst);
        UpdateVoice(ch, sample, song);
    }
    ApplyGlobalVolume(song, globalBefore);
}

void PlayerTick(XmSong* song) {
    if (song->tick == 0) {
        if (song->nextOrder >= 0) song->order = song->nextOrder;
        if (song->nextRow >= 0) song->row = song->nextRow;
        if (song->order >= song->songLength) song->order = 0;
        // A break or loop past the end of this pattern lands on its first row.
        if (song->row < 0 || static_cast<uint32_t>(song->row) >= PatternRows(song, song->order)) song->row = 0;
        ProcessRow(song);
        if (song->nextRow == -1) {
            song->nextRow = song->row + 1;
            if (static_cast<uint32_t>(song->nextRow) >= PatternRows(song, song->order)) {
                song->nextOrder = song->order + 1;
                if (song->nextOrder >= song->songLength) song->nextOrder = song->restartPosition;
                song->nextRow = 0;
            }
        }
    } else {
        ProcessTick(song);
    }
    song->tick += 1;
    if (song->tick >= song->speed + song->patternDelayTicks) {
        song->tick = 0;
        song->patternDelayTicks = 0;
    }
}

void UpdateVoice(ChannelState* ch, XmSample* sample, XmSong* song) {
    MixVoice* voice = ch->voice;
    if (!voice) return;
    if (!sample) sample = &gEmptySample;
    uint8_t flags = ch->updateFlags;
    if (ch->period + ch->periodDelta == 0) flags &= static_cast<uint8_t>(~kUpdateFrequency);

    if (flags & kUpdateTrigger) {
        // The old note ramps out in its slot while the new one starts in
        // the partner slot (c and c + 32).
        if (voice->sample) {
            int32_t slot = static_cast<int32_t>(voice - gVoices);
            int32_t partner = slot < 32 ? slot + 32 : slot - 32;
            gVoices[partner] = *voice;
            gVoices[partner].index = static_cast<uint32_t>(partner);
            voice->volume = 0;
            voice->volumeCopy = 0;
            voice->leftTarget = 0;
            voice->rightTarget = 0;
            voice->released = 1;
            voice = &gVoices[partner];
            voice->released = 0;
            ch->voice = voice;
        }
        voice->sample = sample;
        voice->position = voice->startOffset;
        voice->positionFraction = 0;
        voice->direction = 1;
        voice->startOffset = 0;
        voice->leftLevel = 0;
        voice->rightLevel = 0;
        voice->rampFramesLeft = 0;
        // A sample offset at or past the end ends the note there.
        if (flags & kUpdateStop) voice->sample = nullptr;
    }
    if (flags & kUpdateVolume) SetVoiceVolume(voice, *ch, *song);
    if (flags & kUpdatePanning) {
        int32_t pan = ch->panning;
        int32_t finalPan = pan + (ch->panningEnvelope.level - 32) * ((128 - std::abs(pan - 128)) / 32);
        if (finalPan < 0) finalPan = 0;
        if (finalPan > 255) finalPan = 255;
        voice->pan = finalPan;
        voice->panCopy = finalPan;
        SetSideVolumes(voice);
    }
    if (flags & kUpdateFrequency) {
        int32_t period = ch->period + ch->periodDelta;
        double freq;
        if (song->flags & 1) {
            const int32_t pitch = (4608 - ch->period) + ch->periodDelta;
            if (!ch->pitchKnown || ch->lastPitch != pitch) {
                float octaves = static_cast<float>(pitch) * (1.0f / 768.0f);
                ch->lastPitchFrequency = 8363.0 * std::pow(2.0, static_cast<double>(octaves));
                ch->lastPitch = pitch;
                ch->pitchKnown = 1;
            }
            freq = ch->lastPitchFrequency;
        } else {
            freq = 14317056.0 / period;
        }
        // Periods driven far out of range (unbounded fine slides) must not
        // overflow the conversion.
        if (!(freq >= 0.0)) freq = 0.0;
        if (freq > 2147483647.0) freq = 2147483647.0;
        voice->frequency = static_cast<int32_t>(freq);
        SetVoiceStep(voice, voice->frequency);
    }
}
