// song_file.h -- the song file interface the loader reads through: five
// callbacks, their implementation over a SongBlob held in memory, and the
// loader's file object. Private to src/sound/ and its tests.
#pragma once

#include <cstdint>

typedef void* (*SongOpenFn)(const void* source);
typedef void (*SongCloseFn)(void* handle);
typedef uint32_t (*SongReadFn)(void* destination, uint32_t count, void* handle);
typedef void (*SongSeekFn)(void* handle, int32_t offset, int origin);
typedef uint32_t (*SongTellFn)(void* handle);

// Stores all five when every one is non-null; clears all five otherwise.
void SetFileCallbacks(SongOpenFn open, SongCloseFn close, SongReadFn read, SongSeekFn seek, SongTellFn tell);
bool FileCallbacksSet();

struct MemoryFile {
    uint32_t size;
    uint32_t position;
    const uint8_t* data;
};

// source: a SongBlob (u32 little-endian byte count, then the bytes).
void* MemoryFileOpen(const void* source);
void MemoryFileClose(void* handle);
uint32_t MemoryFileRead(void* destination, uint32_t count, void* handle);
// origin 0: from the start, 1: from the position, 2: to the end.
void MemoryFileSeek(void* handle, int32_t offset, int origin);
uint32_t MemoryFileTell(void* handle);
// Installs the five memory callbacks.
void UseMemoryFileCallbacks();

// The loader's file object over the installed callbacks; every operation
// does nothing on a null file (tell then returns 0).
struct SongFile;
SongFile* SongFileOpen(const void* source);
void SongFileClose(SongFile* file);
uint32_t SongFileRead(SongFile* file, void* destination, uint32_t count);
void SongFileSeek(SongFile* file, int32_t offset, int origin);
uint32_t SongFileTell(SongFile* file);
