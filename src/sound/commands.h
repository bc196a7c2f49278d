// commands.h -- the volume-column and effect commands: the row form on a
// row's first tick, the tick form on every later tick. Private to
// src/sound/ and its tests.
#pragma once

#include <cstdint>

#include "sound/channel.h"
#include "sound/song.h"

// What ProcessRow shares with the commands while it walks one row.
struct RowContext {
    XmInstrument* instrument;  // the channel's instrument, the empty one when none
    XmSample* sample;          // the sample the channel's note selects
    int32_t savedPeriod, savedVolume, savedPanning;  // before this row (note delay)
    bool jumped;               // a position jump ran earlier in this row
    int32_t loopRow;           // pattern-loop target set in this row, -1 when none
};

void VolumeColumnRow(ChannelState* channel, uint8_t volume);
void VolumeColumnTick(ChannelState* channel, uint8_t volume);
void EffectRow(XmSong* song, ChannelState* channel, const NoteCell& cell, RowContext* context);
void EffectTick(XmSong* song, ChannelState* channel, const NoteCell& cell, RowContext* context);
