// sound_system.cpp -- the facade over loader, player and output: opens the
// output, plays the embedded song and answers where the music is now.
#include "sound/sound_system.h"

#include "sound/output.h"
#include "sound/song.h"
#include "sound/song_file.h"

// The last SoundSystem constructed. The destructor clears it only while it still points at that
// object.
SoundSystem* gSoundSystem = nullptr;

SoundSystem::SoundSystem() : song(nullptr), closed(0), ready(0) { gSoundSystem = this; }

SoundSystem::~SoundSystem() {
    Shutdown();
    if (gSoundSystem == this) gSoundSystem = nullptr;
}

bool SoundSystem::Init(uint32_t rate) {
    // The memory callbacks are installed before any LoadSong, so the loader reads SongBlobs
    // through them.
    UseMemoryFileCallbacks();
    ready = OpenOutput(rate) ? 1 : 0;
    return ready != 0;
}

void SoundSystem::PlaySong(const uint8_t* songBlob) {
    // The old song is freed even when the output is not ready; in that case no new one is loaded.
    if (song) {
        FreeSong(song);
        song = nullptr;
    }
    if (!ready) return;
    song = LoadSong(songBlob);
    StartSong(song);
}

void SoundSystem::Close() {
    if (song) {
        FreeSong(song);
        song = nullptr;
    }
    // closed makes CloseOutput run at most once. Shutdown closes only after a successful Init.
    if (!closed) CloseOutput();
    closed = 1;
}

void SoundSystem::Shutdown() {
    if (ready && !closed) Close();
}

uint32_t SoundSystem::GetOrder() { return GetSongOrder(song); }
uint32_t SoundSystem::GetRow() { return GetSongRow(song); }
uint32_t SoundSystem::GetSongPosition() { return GetSongPositionOf(song); }
uint32_t SoundSystem::GetTime() { return GetSongTime(song); }
