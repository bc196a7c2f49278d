// channel.h -- a channel's playback state and the primitives that both the
// player and the commands use on it (instrument reset, tempo, periods,
// envelope slopes). They sit below both so that neither calls the other
// back. Private to src/sound/ and its tests.
#pragma once

#include <cstdint>

#include "sound/song.h"

struct MixVoice;

// The period range that slides keep to: from above any note's period
// (C-0 with the lowest finetune in either table) down to the floor that
// portamento up has always had.
constexpr int32_t kMinSlidePeriod = 56;
constexpr int32_t kMaxSlidePeriod = 32000;
// Real notes (after the sample's relative note) that play: C-0..B-9.
constexpr int32_t kHighestRealNote = 119;

struct EnvelopeState {
    int32_t tick;
    int32_t point;
    int32_t value;  // 16.16
    int32_t level;  // 0..64
    int32_t slope;  // 16.16 per tick
    uint8_t done;
};

enum UpdateFlag : uint8_t {
    kUpdateFrequency = 1 << 0,
    kUpdateVolume = 1 << 1,
    kUpdatePanning = 1 << 2,
    kUpdateTrigger = 1 << 3,
    kUpdateStop = 1 << 5,  // with a trigger: the note ends at once
};

struct ChannelState {
    uint8_t note;         // 0-based
    uint8_t updateFlags;  // UpdateFlag bits
    MixVoice* voice;
    XmSample* sample;
    int32_t period;
    int32_t volume;       // 0..64
    int32_t panning;      // 0..255
    int32_t volumeDelta;
    int32_t periodDelta;
    EnvelopeState volumeEnvelope;
    EnvelopeState panningEnvelope;  // level 32 = centre
    int32_t fadeoutLevel;           // 65536 = full
    int32_t autoVibratoPos;
    int32_t autoVibratoSweep;
    uint8_t keyOff;
    uint8_t instrument;   // 0-based
    uint8_t realNote;
    int32_t targetPeriod;
    uint8_t lastEffect;
    // Effect memories and oscillators.
    uint32_t sampleOffsetMemory;
    uint8_t portaDownMemory, portaUpMemory;
    uint8_t extraFinePortaDownMemory, extraFinePortaUpMemory;
    uint8_t volumeSlideMemory;
    uint8_t panningSlideMemory;
    uint8_t retrigVolumeMode, retrigInterval;
    int32_t portaTarget;
    uint8_t portaSpeed;
    int8_t vibratoPos;
    uint8_t vibratoSpeed, vibratoDepth;
    int8_t tremoloPos;
    uint8_t tremoloSpeed, tremoloDepth;
    uint8_t tremorCounter, tremorOn, tremorOff;
    int32_t patternLoopRow, patternLoopCount;
    uint8_t waveControl;
    uint8_t fineVolumeSlideMemory;
    uint8_t finePortaUpMemory, finePortaDownMemory;
    // The finetune of the note playing: its sample's, or E5x's on the
    // note's own row; a tone portamento's target keeps it.
    int8_t finetune;
    // A tremor left the channel silent on its last tick; it stays silent,
    // tremor or not, until a tremor "on" tick or an instrument resets it.
    uint8_t tremorMuted;
    // The last linear-table pitch turned into a frequency, and that
    // frequency: a held note asks for the same one tick after tick.
    uint8_t pitchKnown;
    int32_t lastPitch;
    double lastPitchFrequency;
};

// Instrument reset: volume and panning from the sample, envelopes, fadeout
// and oscillators restarted.
void InstrumentReset(ChannelState* channel, const XmSample* sample);
// Sets the tempo and the tick length at the mix rate; a tempo below 1
// counts as 1.
void SetTempo(XmSong* song, int32_t bpm);
int32_t AmigaPeriod(int32_t note, int32_t finetune);
// The period of a real note at a finetune, in the song's frequency table.
int32_t NotePeriod(const XmSong* song, int32_t realNote, int32_t finetune);
// A key-off (note, K or a delayed key-off): the volume envelope leaves its
// sustain and the fadeout starts; without a volume envelope the note is cut.
void KeyOff(ChannelState* channel, const XmInstrument* instrument);
// Envelope slope between two points in 16.16 per tick (0 for equal ticks).
int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to);
