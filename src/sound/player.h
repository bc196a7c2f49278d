// player.h -- advances an XmSong tick by tick and hands each channel's pitch,
// volume and panning to its voice. Private to src/sound/ and its tests.
#pragma once

#include <cstdint>

#include "sound/channel.h"
#include "sound/song.h"

extern ChannelState gChannels[kMaxChannels];

// Resets the song's playback fields (speed, tempo, positions, time), zeroes
// its channels and binds channel i to voice slot i.
void ResetPlayback(XmSong* song);
// One tick: a row on tick 0, effects on the others.
void PlayerTick(XmSong* song);
void ProcessRow(XmSong* song);
void ProcessTick(XmSong* song);
void UpdateVoice(ChannelState* channel, XmSample* sample, XmSong* song);
