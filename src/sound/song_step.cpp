// song_step.cpp -- songs loaded, stepped and freed for tools, tests and
// benchmarks, over the loader and the player alone.
#include "sound/song_step.h"

#include "sound/player.h"
#include "sound/song.h"
#include "sound/voices.h"

namespace {

// One watcher is shared by every song, so watching a second song replaces the first song's
// watcher.
TickWatcher gWatcher = nullptr;

void watchedTick(XmSong* song) {
    // The watcher runs before PlayerTick, so it sees the state from before this tick.
    if (gWatcher) gWatcher(song);
    PlayerTick(song);
}

}  // namespace

bool FreeSong(XmSong* song) {
    if (!song) return false;
    // The song's stop handler, when one is set, runs before DestroySong frees the song.
    if (song->stopHandler) song->stopHandler(song);
    DestroySong(song);
    return true;
}

SongInfo GetSongInfo(const XmSong* song) {
    return {song->channelCount, song->songLength, song->patternSlots, song->instrumentCount, (song->flags & 1) != 0,
            song->defaultSpeed, song->defaultBpm};
}

void StartStepping(XmSong* song, uint32_t rate) {
    SetMixRate(rate);
    ResetVoices();
    ResetPlayback(song);
}

// The tick goes through tickHandler, so a watcher installed by WatchTicks also runs for stepped
// ticks.
void StepTick(XmSong* song) { song->tickHandler(song); }

SongState GetSongState(const XmSong* song) {
    SongState state = {};
    state.order = song->order;
    state.row = song->row;
    state.tick = song->tick;
    state.speed = song->speed;
    state.bpm = song->bpm;
    state.nextOrder = song->nextOrder;
    state.timeMs = song->timeMs;
    state.channelCount = song->channelCount;
    // The bound kMaxChannels keeps reads inside gChannels. loopCounting is true when any channel
    // has a nonzero loop count.
    for (int c = 0; c < song->channelCount && c < kMaxChannels; c++) {
        if (gChannels[c].patternLoopCount != 0) state.loopCounting = true;
    }
    return state;
}

ChannelReading GetChannelReading(int channel) {
    if (channel < 0 || channel >= kMaxChannels) return {0, 0};
    const ChannelState& ch = gChannels[channel];
    // Includes the last tick's offsets: period 1712 with a delta of -8 reads 1704.
    return {ch.period + ch.periodDelta, ch.volume + ch.volumeDelta};
}

void WatchTicks(XmSong* song, TickWatcher watcher) {
    gWatcher = watcher;
    // A null watcher points the song straight back to PlayerTick.
    song->tickHandler = watcher ? watchedTick : PlayerTick;
}
