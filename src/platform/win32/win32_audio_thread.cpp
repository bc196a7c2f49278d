// win32_audio_thread.cpp -- the looping waveform-audio device, threads and
// the clock on Win32.
#include <windows.h>
#include <mmsystem.h>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/win32/audio_position.h"
#include "platform/win32/win32_local.h"

namespace platform {

static_assert(win32::kTimeMs == TIME_MS && win32::kTimeSamples == TIME_SAMPLES && win32::kTimeBytes == TIME_BYTES,
              "MMTIME units");
static_assert(MMSYSERR_NOERROR == 0, "waveOutGetPosition's success");

namespace backend {

struct RealAudio {
    HWAVEOUT handle;
    WAVEHDR header;
    bool prepared;
    bool timerPeriodSet;
    // The device's byte position is 32 bits and wraps after about 6.8 hours
    // at 44 kHz; this is it extended to 64 bits, the last good reading.
    // Both the main and the output thread may ask, hence the lock.
    CRITICAL_SECTION lock;
    uint64_t playedBytes;
};

namespace {

void releaseBuffer(RealAudio* audio) {
    // The device must give the buffer back (reset) before it is unprepared.
    waveOutReset(audio->handle);
    if (audio->prepared) {
        waveOutUnprepareHeader(audio->handle, &audio->header, sizeof(audio->header));
        audio->prepared = false;
    }
    if (audio->timerPeriodSet) {
        timeEndPeriod(1);
        audio->timerPeriodSet = false;
    }
    EnterCriticalSection(&audio->lock);
    audio->playedBytes = 0;
    LeaveCriticalSection(&audio->lock);
}

}  // namespace

RealAudio* OpenRealAudio(uint32_t rate) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = rate * 4;
    HWAVEOUT handle = nullptr;
    if (waveOutOpen(&handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return nullptr;
    RealAudio* audio = new RealAudio();
    audio->handle = handle;
    audio->prepared = false;
    audio->timerPeriodSet = false;
    InitializeCriticalSection(&audio->lock);
    audio->playedBytes = 0;
    return audio;
}

void RealAudioPlayLoop(RealAudio* audio, const void* buffer, uint32_t bytes) {
    releaseBuffer(audio);
    ZeroMemory(&audio->header, sizeof(audio->header));
    audio->header.lpData = static_cast<LPSTR>(const_cast<void*>(buffer));
    audio->header.dwBufferLength = bytes;
    audio->header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    audio->header.dwLoops = 0xFFFFFFFF;  // for ever
    waveOutPrepareHeader(audio->handle, &audio->header, sizeof(audio->header));
    audio->prepared = true;
    // The output thread polls every few milliseconds: the default timer
    // period (up to 15.6 ms) would make each of its sleeps that long.
    audio->timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
    waveOutWrite(audio->handle, &audio->header, sizeof(audio->header));
}

uint64_t RealAudioPosition(RealAudio* audio) {
    MMTIME time = {};
    time.wType = TIME_BYTES;
    MMRESULT result = waveOutGetPosition(audio->handle, &time, sizeof(time));
    // A device may answer in another unit when bytes are not supported.
    win32::PositionReading reading{result, time.wType, time.wType == TIME_SAMPLES ? time.u.sample : time.u.cb};
    EnterCriticalSection(&audio->lock);
    audio->playedBytes = win32::NextPlayedBytes(audio->playedBytes, reading);
    uint64_t position = audio->playedBytes;
    LeaveCriticalSection(&audio->lock);
    return position;
}

void RealAudioReset(RealAudio* audio) { releaseBuffer(audio); }

// The output refills the ring from a thread of its own here.
void RealAudioSetRefill(RealAudio*, void (*)()) {}

void RealAudioClose(RealAudio* audio) {
    releaseBuffer(audio);
    waveOutClose(audio->handle);
    DeleteCriticalSection(&audio->lock);
    delete audio;
}

}  // namespace backend

struct Thread {
    HANDLE handle;
    ThreadProc proc;
    void* argument;
};

namespace {

WINDOWS_CALLBACK DWORD WINAPI threadMain(LPVOID data) {
    Thread* thread = static_cast<Thread*>(data);
    return static_cast<DWORD>(thread->proc(thread->argument));
}

}  // namespace

Thread* StartThread(ThreadProc proc, void* argument, bool timeCritical) {
    Thread* thread = new Thread{nullptr, proc, argument};
    // Created suspended so that the priority holds from its first step.
    thread->handle = CreateThread(nullptr, 0, threadMain, thread, CREATE_SUSPENDED, nullptr);
    if (!thread->handle) {
        delete thread;
        return nullptr;
    }
    if (timeCritical) SetThreadPriority(thread->handle, THREAD_PRIORITY_TIME_CRITICAL);
    ResumeThread(thread->handle);
    return thread;
}

void JoinThread(Thread* thread) {
    if (!thread) return;
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
    delete thread;
}

bool ThreadsAvailable() { return true; }

void SleepMs(uint32_t ms) { Sleep(ms); }

uint64_t NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // In two steps, so that the product cannot overflow.
    uint64_t ticks = static_cast<uint64_t>(now.QuadPart);
    uint64_t perSecond = static_cast<uint64_t>(frequency.QuadPart);
    return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

}  // namespace platform
