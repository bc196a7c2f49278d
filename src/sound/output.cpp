// output.cpp -- streams the current song into the device's looping ring,
// 20 ms block by block, and records where the song was at each block so the
// main thread can ask what is audible now.
#include "sound/output.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "sound/mixer.h"
#include "sound/player.h"
#include "sound/song_file.h"

namespace {

constexpr uint32_t kRingMs = 2000;
constexpr uint32_t kBlockMs = 20;
constexpr uint32_t kBytesPerFrame = 4;  // 16-bit stereo

platform::AudioDevice* gDevice = nullptr;
uint32_t gBlockFrames = 0;
uint32_t gTotalFrames = 0;
uint32_t gBlockCount = 0;
float gInvRate = 0.0f;
bool gThreadEnabled = true;

// Owned by the main thread; the output thread only uses them between the
// thread's start and its join, which order every access.
XmSong* gSong = nullptr;
int16_t* gOutput = nullptr;
float* gMixStorage = nullptr;
float* gMix = nullptr;  // gMixStorage from its first 16-byte-aligned address
platform::Thread* gThread = nullptr;

// Each record packs order, row and time into one word so that a reader
// never sees the fields of two different blocks.
std::atomic<uint64_t>* gRecords = nullptr;

// Shared between the output thread and the main thread.
std::atomic<int32_t> gFillIndex{0};
std::atomic<int32_t> gPositionIndex{0};
std::atomic<bool> gStopRequest{false};

uint64_t packRecord(uint32_t order, uint32_t row, uint32_t timeMs) {
    return (order & 0xFFu) | ((row & 0xFFu) << 8) | (static_cast<uint64_t>(timeMs) << 32);
}

// The record of the block now audible, or none while no song plays.
bool audibleRecord(PositionRecord* record) {
    if (!gRecords || gBlockCount == 0) return false;
    // A record rewritten after we took its index was taken for the next
    // ring; read again when the index has moved meanwhile.
    uint64_t packed = 0;
    for (int attempt = 0; attempt < 4; attempt++) {
        const int32_t index = gPositionIndex.load(std::memory_order_acquire);
        packed = gRecords[index].load(std::memory_order_acquire);
        if (gPositionIndex.load(std::memory_order_acquire) == index) break;
    }
    record->order = static_cast<uint8_t>(packed & 0xFF);
    record->row = static_cast<uint8_t>((packed >> 8) & 0xFF);
    record->timeMs = static_cast<uint32_t>(packed >> 32);
    return true;
}

void freeBuffers() {
    delete[] gMixStorage;
    gMixStorage = nullptr;
    gMix = nullptr;
    delete[] gOutput;
    gOutput = nullptr;
    delete[] gRecords;
    gRecords = nullptr;
}

bool allocateBuffers() {
    gRecords = new (std::nothrow) std::atomic<uint64_t>[gBlockCount];
    gOutput = new (std::nothrow) int16_t[static_cast<size_t>(gTotalFrames) * 2]();
    // 256 bytes of slack leave room to align the start to 16 bytes.
    gMixStorage = new (std::nothrow) float[static_cast<size_t>(gTotalFrames) * 2 + 64]();
    if (!gRecords || !gOutput || !gMixStorage) {
        freeBuffers();
        return false;
    }
    for (uint32_t i = 0; i < gBlockCount; i++) gRecords[i].store(0, std::memory_order_relaxed);
    const uintptr_t address = reinterpret_cast<uintptr_t>(gMixStorage);
    gMix = reinterpret_cast<float*>((address + 15) & ~static_cast<uintptr_t>(15));
    return true;
}

}  // namespace

bool OpenOutput(uint32_t rate) {
    if (!FileCallbacksSet()) return false;
    CloseOutput();
    if (rate == 0) return false;
    gDevice = platform::OpenAudio(rate);
    if (!gDevice) return false;
    // 20 ms rounded to whole 4-frame groups.
    gBlockFrames = ((rate * kBlockMs) / 1000 + 3) & ~3u;
    if (gBlockFrames == 0) gBlockFrames = 4;
    gInvRate = 1.0f / static_cast<float>(rate);
    gTotalFrames = (kRingMs / kBlockMs) * gBlockFrames;
    gBlockCount = gTotalFrames / gBlockFrames;
    SetMixRate(rate);
    ResetVoices();
    return true;
}

void CloseOutput() {
    if (!gDevice) return;
    // A song still playing would keep its thread on a closed device.
    if (gSong) StopSong(gSong);
    platform::AudioReset(gDevice);
    platform::AudioClose(gDevice);
    gDevice = nullptr;
}

bool StartSong(XmSong* song) {
    if (!song) return false;
    // Without an open output there are no sizes to stream with.
    if (!gDevice || gBlockFrames == 0) return false;
    StopSong(song);
    // Voices left over from an earlier song may point at its freed samples.
    ResetVoices();
    ResetPlayback(song);
    gSong = song;
    song->stopHandler = StopSong;
    if (!allocateBuffers()) {
        song->stopHandler = nullptr;
        gSong = nullptr;
        return false;
    }
    // A new song starts reading the records from its first block.
    gFillIndex.store(0, std::memory_order_relaxed);
    gPositionIndex.store(0, std::memory_order_release);
    do {
        FillBlock();
    } while (gFillIndex.load(std::memory_order_relaxed) != 0);

    platform::AudioPlayLoop(gDevice, gOutput, gTotalFrames * kBytesPerFrame);
    gStopRequest.store(false, std::memory_order_relaxed);
    if (gThreadEnabled && !platform::ThreadsAvailable()) {
        // One thread only (the browser): the device runs the catch-up pass
        // each time it takes samples from the ring, with the ring as slack.
        platform::SetAudioRefill(gDevice, OutputCatchUp);
    } else if (gThreadEnabled) {
        gThread = platform::StartThread(OutputThread, nullptr, true);
        if (!gThread) {
            StopSong(song);
            return false;
        }
    }
    return true;
}

bool StopSong(XmSong* song) {
    if (!song) return false;
    // The thread looks at the request before each block it mixes, so the
    // join waits for the block in hand at most, and for its 5 ms sleep.
    // Without a thread, the ring is refilled only on this thread (by the
    // caller, or by the device's refill on a backend without threads):
    // nothing mixes while this runs.
    gStopRequest.store(true, std::memory_order_relaxed);
    if (gThread) {
        platform::JoinThread(gThread);
        gThread = nullptr;
    }
    // The device must let go of the ring before it is freed.
    if (gDevice) platform::SetAudioRefill(gDevice, nullptr);
    if (gDevice && gOutput) platform::AudioReset(gDevice);
    freeBuffers();
    if (gSong) gSong->stopHandler = nullptr;
    gSong = nullptr;
    return true;
}

void FillBlock() {
    XmSong* song = gSong;
    if (!song || !gMix || !gOutput || !gRecords) return;
    const int32_t fill = gFillIndex.load(std::memory_order_relaxed);
    const uint32_t start = static_cast<uint32_t>(fill) * gBlockFrames;
    float* mix = gMix + static_cast<size_t>(start) * 2;
    std::memset(mix, 0, static_cast<size_t>(gBlockFrames) * 2 * sizeof(float));

    const int32_t blockFrames = static_cast<int32_t>(gBlockFrames);
    int32_t left = song->samplesLeftInTick;
    int32_t done = 0;
    while (done < blockFrames) {
        if (left <= 0) {
            if (song->tickHandler) song->tickHandler(song);
            left = song->samplesPerTick;
            // A tick of no length would never move the stream on.
            if (left <= 0) left = blockFrames - done;
        }
        int32_t n = blockFrames - done;
        if (left < n) n = left;
        MixVoices(mix + static_cast<size_t>(done) * 2, n);
        left -= n;
        done += n;
        // Truncated per span: 19 ms for a whole 880-frame block at 44 kHz.
        song->timeMs += static_cast<uint32_t>(static_cast<float>(n) * gInvRate * 1000.0);
    }
    gRecords[fill].store(packRecord(static_cast<uint32_t>(song->order), static_cast<uint32_t>(song->row), song->timeMs),
                         std::memory_order_release);
    song->samplesLeftInTick = left;
    ConvertBlock(gOutput + static_cast<size_t>(start) * 2, mix, blockFrames);
    gFillIndex.store(fill + 1 >= static_cast<int32_t>(gBlockCount) ? 0 : fill + 1, std::memory_order_relaxed);
}

void OutputCatchUp() {
    if (!gDevice || !gSong || gBlockFrames == 0) return;
    // 64-bit byte count: no wrap in any run we care about.
    const uint64_t frame = platform::AudioPosition(gDevice) / kBytesPerFrame;
    const int32_t playBlock = static_cast<int32_t>((frame % gTotalFrames) / gBlockFrames);
    // Stopping waits for one block's mixing at most, however far behind.
    while (gFillIndex.load(std::memory_order_relaxed) != playBlock && !gStopRequest.load(std::memory_order_relaxed)) {
        // The index leaves the block before FillBlock rewrites its record
        // with music one ring (2 s) later; readers never see that jump.
        const int32_t next = gPositionIndex.load(std::memory_order_relaxed) + 1;
        gPositionIndex.store(next >= static_cast<int32_t>(gBlockCount) ? 0 : next, std::memory_order_release);
        FillBlock();
    }
}

int OutputThread(void*) {
    if (gStopRequest.load(std::memory_order_relaxed)) return 0;
    do {
        OutputCatchUp();
        platform::SleepMs(5);
    } while (!gStopRequest.load(std::memory_order_relaxed));
    return 0;
}

uint32_t GetSongOrder(XmSong* song) { return GetSongPositionOf(song) >> 16; }
uint32_t GetSongRow(XmSong* song) { return GetSongPositionOf(song) & 0xFFFF; }

uint32_t GetSongPositionOf(XmSong* song) {
    PositionRecord record;
    if (!song || !audibleRecord(&record)) return 0;
    return (static_cast<uint32_t>(record.order) << 16) | record.row;
}

uint32_t GetSongTime(XmSong* song) {
    PositionRecord record;
    if (!song || !audibleRecord(&record)) return 0;
    return record.timeMs;
}

uint32_t OutputBlockFrames() { return gBlockFrames; }
uint32_t OutputTotalFrames() { return gTotalFrames; }
uint32_t OutputBlockCount() { return gBlockCount; }
const int16_t* OutputBuffer() { return gOutput; }
platform::AudioDevice* OutputDevice() { return gDevice; }
void SetOutputThreadEnabled(bool enabled) { gThreadEnabled = enabled; }
int32_t OutputFillIndex() { return gFillIndex.load(std::memory_order_relaxed); }
bool OutputStopRequested() { return gStopRequest.load(std::memory_order_relaxed); }
int32_t OutputPositionIndex() { return gPositionIndex.load(std::memory_order_acquire); }
