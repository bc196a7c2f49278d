// sound_system.h -- the one object through which the program uses music.
#pragma once

#include <cstdint>

struct XmSong;

class SoundSystem {
public:
    SoundSystem();
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Opens the audio output at `rate` frames per second.
    bool Init(uint32_t rate);
    // Loads and starts the song in SongBlob form (u32 size + XM bytes).
    void PlaySong(const uint8_t* songBlob);
    // Stops the song and closes the output; idempotent for the device.
    void Close();
    void Shutdown();

    // Where the block now audible was: order, row, (order << 16) | row, and
    // song time in ms; 0 without a song.
    uint32_t GetOrder();
    uint32_t GetRow();
    uint32_t GetSongPosition();
    uint32_t GetTime();

    XmSong* song;
    uint8_t closed;
    uint8_t ready;
};

extern SoundSystem* gSoundSystem;
