// zz_player_standin.cpp -- TEMPORARY stand-ins for the loader, song file
// callbacks and player, so that the output and sound system link before
// the real ones are merged. Delete this file once they are on main.
#include <cstdlib>

#include "sound/sound_local.h"

namespace {
SongOpenFn gOpen = nullptr;
SongCloseFn gClose = nullptr;
SongReadFn gRead = nullptr;
SongSeekFn gSeek = nullptr;
SongTellFn gTell = nullptr;

void* standInOpen(const void*) { return nullptr; }
void standInClose(void*) {}
uint32_t standInRead(void*, uint32_t, void*) { return 0; }
void standInSeek(void*, int32_t, int) {}
uint32_t standInTell(void*) { return 0; }
}  // namespace

ChannelState gChannels[kMaxChannels];
XmSample gEmptySample;
XmInstrument gEmptyInstrument;

void SetFileCallbacks(SongOpenFn open, SongCloseFn close, SongReadFn read, SongSeekFn seek, SongTellFn tell) {
    const bool all = open && close && read && seek && tell;
    gOpen = all ? open : nullptr;
    gClose = all ? close : nullptr;
    gRead = all ? read : nullptr;
    gSeek = all ? seek : nullptr;
    gTell = all ? tell : nullptr;
}

bool FileCallbacksSet() { return gOpen && gClose && gRead && gSeek && gTell; }

void UseMemoryFileCallbacks() { SetFileCallbacks(standInOpen, standInClose, standInRead, standInSeek, standInTell); }

XmSong* LoadSong(const void*) { return nullptr; }

void DestroySong(XmSong*) {}

void SetTempo(XmSong* song, int32_t bpm) {
    song->bpm = bpm;
    song->samplesPerTick =
        static_cast<int32_t>(1000.0 / (static_cast<float>(bpm) * 0.4f) * static_cast<float>(MixRate()) * 0.001f);
}

void ResetPlayback(XmSong* song) {
    song->speed = song->defaultSpeed;
    song->globalVolume = song->initialGlobalVolume;
    song->nextRow = song->nextOrder = -1;
    song->row = song->order = song->samplesLeftInTick = song->tick = song->patternDelayTicks = 0;
    song->timeMs = 0;
    SetTempo(song, song->defaultBpm);
}
