// mixer_bench -- real-time factors of our player and mixer against libxmp
// and libopenmpt on the same songs, and the mixer's cost per voice-frame.
//
//   mixer_bench [--runs N] [SONG.xm ...]
//   mixer_bench --crafted        the crafted worst cases: mixing factor
//   mixer_bench --write DIR      writes the benchmark and crafted songs as
//                                DIR/NAME.xm
//   mixer_bench --ours-only [--runs N] [SONG.xm ...]
//                                renders with our player only, for a
//                                profiler (perf, valgrind --tool=callgrind)
//
// Without songs it measures the benchmark songs of 4, 12 and 32 channels.
// Every engine renders the same number of frames (the song's length as
// libopenmpt reports it, one pass) at 44 000 Hz, 16-bit stereo, linear
// interpolation, no dither; loading stays outside the timed part.
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/mixer/bench_songs.h"
#include "bench/mixer/crafted_songs.h"
#include "platform/platform.h"
// The mixer's own header and the output's: the mixer alone is timed on
// voices set up by hand, and the voices at work are counted per block.
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/song.h"
#include "sound/song_file.h"
#include "sound/voices.h"

namespace {

constexpr int kRate = 44000;

const char kUsage[] =
    "usage: mixer_bench [--runs N] [SONG.xm ...]\n"
    "       mixer_bench --crafted        the crafted worst cases: mixing factor\n"
    "       mixer_bench --write DIR      writes the benchmark and crafted songs as DIR/NAME.xm\n"
    "       mixer_bench --ours-only [--runs N] [SONG.xm ...]\n"
    "                                    our player only, for a profiler\n"
    "  Real-time factors of our player, libxmp and libopenmpt on the same songs\n"
    "  (44 000 Hz, linear interpolation); without songs, the benchmark songs of\n"
    "  4, 12 and 32 channels.\n";

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct BenchSong {
    std::string name;
    std::vector<uint8_t> xm;
};

// Ours: the program's path, StartSong filling the ring, then FillBlock
// for every further block. Returns CPU seconds, or -1 when it cannot load.
double renderOurs(XmSong* song, uint64_t frames, uint64_t* activeVoiceFrames) {
    const uint64_t blocks = (frames + OutputBlockFrames() - 1) / OutputBlockFrames();
    const double start = cpuSeconds();
    StartSong(song);
    uint64_t active = 0;
    for (uint64_t b = OutputBlockCount(); b < blocks; b++) {
        if (activeVoiceFrames) {
            for (int i = 0; i < kMixedVoiceSlots; i++) active += gVoices[i].sample ? OutputBlockFrames() : 0;
        }
        FillBlock();
    }
    StopSong(song);
    const double used = cpuSeconds() - start;
    if (activeVoiceFrames) *activeVoiceFrames = active * blocks / (blocks - std::min<uint64_t>(blocks - 1, OutputBlockCount()));
    return used;
}

double renderXmp(const BenchSong& f, uint64_t frames, double* rendered) {
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, f.xm.data(), static_cast<long>(f.xm.size())) != 0) {
        xmp_free_context(ctx);
        return -1;
    }
    std::vector<int16_t> buffer(OutputBlockFrames() * 2);
    const double start = cpuSeconds();
    xmp_start_player(ctx, kRate, 0);
    xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(ctx, XMP_PLAYER_DSP, 0);
    uint64_t done = 0;
    while (done < frames) {
        if (xmp_play_buffer(ctx, buffer.data(), static_cast<int>(buffer.size() * 2), 1) != 0) break;
        done += buffer.size() / 2;
    }
    xmp_end_player(ctx);
    const double used = cpuSeconds() - start;
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    *rendered = static_cast<double>(done) / kRate;
    return used;
}

double renderOpenmpt(const BenchSong& f, uint64_t frames, double* rendered) {
    openmpt_module* mod =
        openmpt_module_create_from_memory2(f.xm.data(), f.xm.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    if (!mod) return -1;
    openmpt_module_set_repeat_count(mod, 0);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    std::vector<int16_t> buffer(OutputBlockFrames() * 2);
    const double start = cpuSeconds();
    uint64_t done = 0;
    while (done < frames) {
        const size_t n = openmpt_module_read_interleaved_stereo(mod, kRate, buffer.size() / 2, buffer.data());
        if (n == 0) break;
        done += n;
    }
    const double used = cpuSeconds() - start;
    openmpt_module_destroy(mod);
    *rendered = static_cast<double>(done) / kRate;
    return used;
}

double songSeconds(const BenchSong& f) {
    openmpt_module* mod =
        openmpt_module_create_from_memory2(f.xm.data(), f.xm.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    if (!mod) return -1;
    const double seconds = openmpt_module_get_duration_seconds(mod);
    openmpt_module_destroy(mod);
    return seconds;
}

// The mixer alone: `voices` looped voices at assorted pitches (steps 0.18
// to 0.71 frames, plus 0.07 per voice past the eighth), either at steady
// volumes or ramping on every frame (the targets change every ramp length).
double mixerNsPerVoiceFrame(int voices, bool ramping) {
    std::vector<int16_t> data(4096 + 8);
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    XmSample sample{};
    sample.data = data.data();
    sample.length = 4096;
    sample.loopStart = 1024;
    sample.loopLength = 3072;
    sample.loopType = 2;
    ResetVoices();
    for (int i = 0; i < voices; i++) {
        MixVoice& v = gVoices[i];
        v.sample = &sample;
        v.direction = 1;
        v.leftTarget = v.rampLeftTarget = v.leftLevel = 90;
        v.rightTarget = v.rampRightTarget = v.rightLevel = 60;
        SetVoiceStep(&v, 8000 + i * 3111);
    }
    const int span = ramping ? RampFrames() : 880;
    const int spans = 1760000 / span;
    std::vector<float> mix(static_cast<size_t>(span) * 2);
    const double start = cpuSeconds();
    for (int b = 0; b < spans; b++) {
        if (ramping) {
            for (int i = 0; i < voices; i++) {
                gVoices[i].leftTarget = static_cast<float>(40 + (b + i) % 3 * 30);
                gVoices[i].rightTarget = static_cast<float>(100 - (b + i) % 4 * 20);
            }
        }
        MixVoices(mix.data(), span);
    }
    const double used = cpuSeconds() - start;
    ResetVoices();
    return used * 1e9 / (static_cast<double>(spans) * span * voices);
}

double wallSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The crafted worst cases through the program's path: song seconds mixed per
// CPU second, and the slowest 20 ms block.
int runCrafted() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each case as it finishes
    std::printf("crafted worst cases: mixing factor = song seconds per CPU second (real time needs > 1)\n");
    std::printf("%-20s %8s %10s %10s %14s %14s\n", "song", "seconds", "cpu s", "factor", "mean block ms",
                "worst block ms");
    for (const crafted::CraftedSong& c : crafted::WorstCases()) {
        std::vector<uint8_t> blob = c.xm.Blob();
        XmSong* song = LoadSong(blob.data());
        if (!song) {
            std::printf("%-20s cannot be loaded\n", c.name.c_str());
            continue;
        }
        const uint64_t blocks = static_cast<uint64_t>(c.seconds * kRate) / OutputBlockFrames();
        double worst = 0;
        const double start = cpuSeconds();
        StartSong(song);  // fills the first ring of blocks
        for (uint64_t b = OutputBlockCount(); b < blocks; b++) {
            const double t0 = wallSeconds();
            FillBlock();
            worst = std::max(worst, wallSeconds() - t0);
        }
        StopSong(song);
        const double used = cpuSeconds() - start;
        const double mixed = static_cast<double>(std::max<uint64_t>(blocks, OutputBlockCount())) *
                             OutputBlockFrames() / kRate;
        // The worst block is timed past the first ring only (StartSong fills
        // that in one call).
        const double mean = used * 1e3 / (mixed * kRate / OutputBlockFrames());
        std::printf("%-20s %8.2f %10.3f %9.3gx %14.3f %14.3f\n", c.name.c_str(), mixed, used, mixed / used, mean,
                    worst * 1e3);
        FreeSong(song);
    }
    return 0;
}

int writeSongs(const char* dir) {
    std::vector<crafted::CraftedSong> all;
    for (benchsongs::BenchSong& b : benchsongs::Songs()) {
        all.push_back({b.name, "benchmark song of " + std::to_string(b.xm.channels) + " channels", b.xm, 0});
    }
    for (crafted::CraftedSong& c : crafted::WorstCases()) all.push_back(c);
    for (crafted::CraftedSong& c : crafted::BehaviourSongs()) all.push_back(c);
    for (const crafted::CraftedSong& c : all) {
        const std::string path = std::string(dir) + "/" + c.name + ".xm";
        if (!c.xm.WriteFile(path)) {
            std::fprintf(stderr, "mixer_bench: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %s\n", path.c_str(), c.purpose.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    bool craftedOnly = false;
    bool oursOnly = false;
    std::vector<BenchSong> songs;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) return writeSongs(argv[i + 1]);
        if (std::strcmp(argv[i], "--crafted") == 0) {
            craftedOnly = true;
            continue;
        }
        if (std::strcmp(argv[i], "--ours-only") == 0) {
            oursOnly = true;
            continue;
        }
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "mixer_bench: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
        FILE* f = std::fopen(argv[i], "rb");
        if (!f) {
            std::fprintf(stderr, "mixer_bench: cannot open %s\n", argv[i]);
            return 1;
        }
        BenchSong s;
        s.name = argv[i];
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) s.xm.insert(s.xm.end(), chunk, chunk + n);
        std::fclose(f);
        songs.push_back(std::move(s));
    }
    if (songs.empty()) {
        for (const benchsongs::BenchSong& b : benchsongs::Songs()) songs.push_back({b.name, b.xm.Bytes()});
    }

    platform::SelectVirtualAudio(true);
    UseMemoryFileCallbacks();
    if (!OpenOutput(kRate)) {
        std::fprintf(stderr, "mixer_bench: cannot open the virtual output\n");
        return 1;
    }
    SetOutputThreadEnabled(false);
    if (craftedOnly) {
        const int status = runCrafted();
        CloseOutput();
        return status;
    }

    if (oursOnly) {
        std::printf("real-time factor of our player = song seconds per CPU second, median of %d runs\n", runs);
    } else {
        std::printf("real-time factor = song seconds per CPU second, median of %d runs; /xmp and /openmpt are\n"
                    "the medians of the ratios within each run\n",
                    runs);
    }
    if (!oursOnly) {
        std::printf("%-28s %8s %10s %10s %10s %8s %8s %12s\n", "song", "seconds", "ours", "libxmp", "libopenmpt",
                    "/xmp", "/openmpt", "ns/voice-fr");
    }
    for (const BenchSong& s : songs) {
        const double seconds = songSeconds(s);
        std::vector<uint8_t> blob = MakeBlob(s.xm);
        XmSong* song = LoadSong(blob.data());
        if (seconds <= 0 || !song) {
            std::printf("%-28s cannot be loaded\n", s.name.c_str());
            if (song) FreeSong(song);
            continue;
        }
        const uint64_t frames = static_cast<uint64_t>(seconds * kRate);
        if (oursOnly) {
            std::vector<double> ours;
            for (int r = 0; r < runs; r++) ours.push_back(renderOurs(song, frames, nullptr));
            std::printf("%-28s %8.2f %9.0fx\n", s.name.c_str(), seconds, seconds / median(ours));
            FreeSong(song);
            continue;
        }
        uint64_t activeVoiceFrames = 0;
        renderOurs(song, frames, &activeVoiceFrames);  // warm-up, counts voices
        // The ratios are taken within each run, the three renders back to
        // back, so that load from elsewhere on the machine mostly cancels;
        // the figures printed are the medians over the runs.
        std::vector<double> ours, xmp, mpt, toXmp, toMpt;
        double xmpSeconds = 0, mptSeconds = 0;
        for (int r = 0; r < runs; r++) {
            ours.push_back(renderOurs(song, frames, nullptr));
            xmp.push_back(renderXmp(s, frames, &xmpSeconds));
            mpt.push_back(renderOpenmpt(s, frames, &mptSeconds));
            const double oursRtf = seconds / ours.back();
            toXmp.push_back(oursRtf / (xmpSeconds / xmp.back()));
            toMpt.push_back(oursRtf / (mptSeconds / mpt.back()));
        }
        const double oursCpu = median(ours), xmpCpu = median(xmp), mptCpu = median(mpt);
        std::printf("%-28s %8.2f %9.0fx %9.0fx %9.0fx %8.2f %8.2f %12.2f\n", s.name.c_str(), seconds, seconds / oursCpu,
                    xmpSeconds / xmpCpu, mptSeconds / mptCpu, median(toXmp), median(toMpt),
                    activeVoiceFrames ? oursCpu * 1e9 / static_cast<double>(activeVoiceFrames) : 0.0);
        if (xmpSeconds + 0.05 < seconds || mptSeconds + 0.05 < seconds) {
            std::printf("  (libxmp rendered %.2f s, libopenmpt %.2f s)\n", xmpSeconds, mptSeconds);
        }
        FreeSong(song);
    }
    for (int voices : {8, 32}) {
        if (oursOnly) break;
        std::printf("mixer alone, %d looped voices: %.2f ns per voice-frame steady, %.2f ramping\n", voices,
                    mixerNsPerVoiceFrame(voices, false), mixerNsPerVoiceFrame(voices, true));
    }
    CloseOutput();
    return 0;
}
