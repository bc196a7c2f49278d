// fuzz_song.cpp -- libFuzzer target: an input is an XM file; whatever loads
// is played and mixed for up to two seconds of song (or 4000 ticks), and the
// mix converted to 16-bit PCM. Every span is mixed twice from the same
// voices, by the vector loop and by the scalar one. Besides what the
// sanitizers catch, an input fails when the two disagree in any bit (of the
// mix or of where the voices end), or when mixing it takes longer than its
// song time allows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "sound/mixer.h"
#include "sound/player.h"
#include "sound/song.h"
#include "sound/song_step.h"
#include "sound/voices.h"

namespace {

constexpr uint32_t kRate = 44000;
constexpr int32_t kBlockFrames = 880;
constexpr uint64_t kMaxFrames = 2 * kRate;
constexpr int kMaxTicks = 4000;
// Under the sanitizers the mixer runs about eleven times slower than in an
// optimised build, where the crafted worst cases mix 35 times faster than
// real time (here 0.3 s for 2 s). Any stretch of an input may take twice its
// song time (plus a little, for loading and ticks that end late): a song
// that an optimised build mixes slower than about five times real time
// fails.
constexpr double kSanitizerSlowdown = 2.0;
constexpr double kAllowanceSeconds = 0.02;

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

bool sameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// Where a voice stands after a span: what the next span starts from.
bool sameVoice(const MixVoice& a, const MixVoice& b) {
    return a.sample == b.sample && a.position == b.position && a.positionFraction == b.positionFraction &&
           a.direction == b.direction && a.rampFramesLeft == b.rampFramesLeft &&
           sameBits(&a.leftLevel, &b.leftLevel, sizeof(float)) &&
           sameBits(&a.rightLevel, &b.rightLevel, sizeof(float)) &&
           sameBits(&a.leftRampStep, &b.leftRampStep, sizeof(float)) &&
           sameBits(&a.rightRampStep, &b.rightRampStep, sizeof(float));
}

// Mixes `frames` into `mix` with the scalar loop from the voices as they
// are, leaving the voices as they were; returns the CPU time it took.
double mixScalar(float* mix, int32_t frames, MixVoice* after) {
    static MixVoice before[kMixedVoiceSlots];
    const double start = cpuSeconds();
    std::memcpy(before, gVoices, sizeof before);
    SetVectorMixing(false);
    MixVoices(mix, frames);
    SetVectorMixing(true);
    std::memcpy(after, gVoices, sizeof before);
    std::memcpy(gVoices, before, sizeof before);
    return cpuSeconds() - start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    std::vector<uint8_t> blob(size + 4);
    const uint32_t n = static_cast<uint32_t>(size);
    blob[0] = static_cast<uint8_t>(n);
    blob[1] = static_cast<uint8_t>(n >> 8);
    blob[2] = static_cast<uint8_t>(n >> 16);
    blob[3] = static_cast<uint8_t>(n >> 24);
    if (size) std::memcpy(blob.data() + 4, data, size);

    const double start = cpuSeconds();
    XmSong* song = LoadSongBlob(blob.data());
    if (!song) return 0;
    SetMixRate(kRate);
    ResetVoices();
    ResetPlayback(song);
    static std::vector<float> mix(2 * kBlockFrames);
    static std::vector<float> scalarMix(2 * kBlockFrames);
    static MixVoice scalarVoices[kMixedVoiceSlots];
    static std::vector<int16_t> pcm(2 * kBlockFrames);
    uint64_t frames = 0;
    // Checked for every tenth of a second of song, so that a song which only
    // gets slow late (a slide climbing to the top pitch) fails as well.
    constexpr uint64_t kWindowFrames = kRate / 10;
    double windowStart = start;
    uint64_t windowFrames = 0;
    double scalarSeconds = 0;  // not the program's own cost: left out of the check
    auto checkTime = [&](uint64_t mixed) {
        windowFrames += mixed;
        if (windowFrames < kWindowFrames) return;
        const double now = cpuSeconds() - scalarSeconds;
        const double songSeconds = static_cast<double>(windowFrames) / kRate;
        if (now - windowStart > songSeconds * kSanitizerSlowdown + kAllowanceSeconds) {
            std::fprintf(stderr, "fuzz_song: %.3f s of mixing for %.3f s of song at %.2f s\n", now - windowStart,
                         songSeconds, static_cast<double>(frames) / kRate);
            std::abort();
        }
        windowStart = now;
        windowFrames = 0;
    };
    for (int tick = 0; tick < kMaxTicks && frames < kMaxFrames; tick++) {
        const uint64_t before = frames;
        PlayerTick(song);
        int32_t left = song->samplesPerTick > 0 ? song->samplesPerTick : 1;
        while (left > 0) {
            const int32_t chunk = left < kBlockFrames ? left : kBlockFrames;
            std::memset(scalarMix.data(), 0, scalarMix.size() * sizeof(float));
            scalarSeconds += mixScalar(scalarMix.data(), chunk, scalarVoices);
            std::memset(mix.data(), 0, mix.size() * sizeof(float));
            MixVoices(mix.data(), chunk);
            if (!sameBits(mix.data(), scalarMix.data(), static_cast<size_t>(chunk) * 2 * sizeof(float))) {
                std::fprintf(stderr, "fuzz_song: the vector and scalar loops mix different samples at %.3f s\n",
                             static_cast<double>(frames) / kRate);
                std::abort();
            }
            for (int v = 0; v < kMixedVoiceSlots; v++) {
                if (!sameVoice(gVoices[v], scalarVoices[v])) {
                    std::fprintf(stderr, "fuzz_song: voice %d ends elsewhere with the scalar loop at %.3f s\n", v,
                                 static_cast<double>(frames) / kRate);
                    std::abort();
                }
            }
            ConvertBlock(pcm.data(), mix.data(), chunk);
            left -= chunk;
            frames += static_cast<uint64_t>(chunk);
        }
        checkTime(frames - before);
    }
    DestroySong(song);
    return 0;
}
