// song_file.cpp -- the song file interface: five callbacks the loader reads
// through, and their implementation over a SongBlob held in memory.
#include "sound/song_file.h"

#include <cstdlib>
#include <cstring>

namespace {
// The five installed callbacks. SetFileCallbacks keeps them all set or all null, so
// FileCallbacksSet only needs to test gOpen.
SongOpenFn gOpen = nullptr;
SongCloseFn gClose = nullptr;
SongReadFn gRead = nullptr;
SongSeekFn gSeek = nullptr;
SongTellFn gTell = nullptr;
}  // namespace

void SetFileCallbacks(SongOpenFn open, SongCloseFn close, SongReadFn read, SongSeekFn seek, SongTellFn tell) {
    // A partial set clears every callback. For example, passing a null tell leaves all five null,
    // and SongFileOpen then returns null.
    bool all = open && close && read && seek && tell;
    gOpen = all ? open : nullptr;
    gClose = all ? close : nullptr;
    gRead = all ? read : nullptr;
    gSeek = all ? seek : nullptr;
    gTell = all ? tell : nullptr;
}

bool FileCallbacksSet() { return gOpen != nullptr; }

void* MemoryFileOpen(const void* source) {
    if (!source) return nullptr;
    const uint8_t* blob = static_cast<const uint8_t*>(source);
    MemoryFile* file = static_cast<MemoryFile*>(std::calloc(1, sizeof(MemoryFile)));
    if (!file) return nullptr;
    // Reads the byte count little-endian from the first four bytes: 10 00 00 00 gives 16. The
    // bytes are not copied, since data points into the blob, so the blob must outlive the handle.
    file->size = static_cast<uint32_t>(blob[0]) | static_cast<uint32_t>(blob[1]) << 8 |
                 static_cast<uint32_t>(blob[2]) << 16 | static_cast<uint32_t>(blob[3]) << 24;
    file->position = 0;
    file->data = blob + 4;
    return file;
}

void MemoryFileClose(void* handle) { std::free(handle); }

uint32_t MemoryFileRead(void* destination, uint32_t count, void* handle) {
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    if (!file || !destination) return 0;
    // Read and Seek both keep position at or below size, so this cannot wrap. With size 10,
    // position 8 and count 5, two bytes are copied and 2 is returned; further reads return 0.
    uint32_t left = file->size - file->position;
    uint32_t n = count < left ? count : left;
    if (n) std::memcpy(destination, file->data + file->position, n);
    file->position += n;
    return n;
}

void MemoryFileSeek(void* handle, int32_t offset, int origin) {
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    if (!file) return;
    // Positions are computed wide so that a negative or huge offset lands on
    // the start or the end instead of wrapping around.
    int64_t position = file->position;
    if (origin == 0) {
        position = offset;
    } else if (origin == 1) {
        position += offset;
    } else if (origin == 2) {
        // Origin 2 ignores the offset. Any other origin leaves the position as it was, apart from
        // the clamping below.
        position = file->size;
    }
    // With position 3, offset -10 and origin 1, the sum -7 clamps to 0.
    if (position < 0) position = 0;
    if (position > file->size) position = file->size;
    file->position = static_cast<uint32_t>(position);
}

uint32_t MemoryFileTell(void* handle) {
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    return file ? file->position : 0;
}

void UseMemoryFileCallbacks() {
    SetFileCallbacks(MemoryFileOpen, MemoryFileClose, MemoryFileRead, MemoryFileSeek, MemoryFileTell);
}

// The loader's file object: a handle from the installed callbacks. Every
// operation is harmless on a null file.
struct SongFile {
    void* handle;
};

SongFile* SongFileOpen(const void* source) {
    if (!FileCallbacksSet()) return nullptr;
    void* handle = gOpen(source);
    if (!handle) return nullptr;
    SongFile* file = static_cast<SongFile*>(std::calloc(1, sizeof(SongFile)));
    // If the wrapper cannot be allocated, the handle is closed here so it does not leak.
    if (!file) {
        gClose(handle);
        return nullptr;
    }
    file->handle = handle;
    return file;
}

void SongFileClose(SongFile* file) {
    if (!file) return;
    // The callbacks may have been cleared since opening. The wrapper is freed either way.
    if (gClose) gClose(file->handle);
    std::free(file);
}

uint32_t SongFileRead(SongFile* file, void* destination, uint32_t count) {
    // A null file or missing callbacks read 0 bytes, the same result as the end of the data.
    return file && gRead ? gRead(destination, count, file->handle) : 0;
}

void SongFileSeek(SongFile* file, int32_t offset, int origin) {
    if (file && gSeek) gSeek(file->handle, offset, origin);
}

uint32_t SongFileTell(SongFile* file) { return file && gTell ? gTell(file->handle) : 0; }
