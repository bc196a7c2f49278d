// sound_system.h -- the one object through which the program uses music.
//
// Glossary of the sound code
//   frame          one stereo sample pair at the output rate (44 000 Hz here)
//   block          20 ms of output: 880 frames at 44 000 Hz, the unit the
//                  output thread refills and records positions for
//   ring           the looping device buffer: 100 blocks, 2 s
//   tick           the player's time step: samplesPerTick frames
//                  (880 at 125 BPM)
//   row            speed ticks (plus pattern delay) of one pattern line
//   order          index into the song's order table; names a pattern
//   song position  (order << 16) | row of the block now audible
//   song time      ms of music mixed up to the end of the block now audible;
//                  19 ms per 20 ms block, so it runs about 5 % behind the clock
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
