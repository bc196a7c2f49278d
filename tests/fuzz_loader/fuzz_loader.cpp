// fuzz_loader.cpp -- loads every prefix and many corrupted copies of a valid
// XM file, checks that whatever loads stays inside the data model's limits,
// and plays it for a while. Run under the sanitizers, any out-of-bounds
// access, overflow or leak ends the program with an error.
//
//   fuzz_loader                      the valid file, its prefixes and mutations
//   fuzz_loader --replay PATH...     the given files (folders: their files),
//                                    each loaded, checked and played
//   fuzz_loader --write FILE         writes the valid file (a fuzzing seed)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/xm_builder.h"
#include "sound/player.h"
#include "sound/song.h"
#include "sound/voices.h"

namespace {

// Counts every check that fails across all variants; main and Replay return 1 when it is non-zero.
int gFailures = 0;

// Only the first 20 failures are printed (the test is on the count before the increment, so
// 0..19), and later ones are counted silently so a bad mutation cannot flood stderr.
void Fail(const char* what, size_t variant) {
    if (gFailures++ < 20) std::fprintf(stderr, "variant %zu: %s\n", variant, what);
}

XmBuilder ValidSong() {
    XmBuilder xm(4);
    xm.speed = 3;
    xm.bpm = 125;
    xm.orders = {0, 1, 2, 5, 1};
    xm.restart = 1;
    xm.AddPattern(8);
    xm.AddPattern(4);
    xm.AddPattern(6);
    xm.patterns[2].storeEmpty = true;
    // There are 32 cells, 8 rows of 4 channels, and e runs over them. It picks effects modulo 24
    // and volumes modulo 12, so for row 6, channel 1 (e = 25) the cell gets effect {0x1, 0x02} and
    // volume 0x40.
    const uint8_t effects[][2] = {{0x0, 0x37}, {0x1, 0x02}, {0x2, 0x03}, {0x3, 0x10}, {0x4, 0x48}, {0x5, 0x12},
                                  {0x6, 0x21}, {0x7, 0x33}, {0x9, 0x01}, {0xA, 0x0F}, {0xE, 0x60}, {0xE, 0x62},
                                  {0xE, 0xD1}, {0xE, 0x93}, {0xE, 0xC1}, {0xE, 0xE1}, {0x11, 0x01}, {0x15, 0x04},
                                  {0x19, 0x20}, {0x1B, 0x51}, {0x1D, 0x21}, {0x21, 0x13}, {0xD, 0x02}, {0xB, 0x01}};
    const uint8_t volumes[] = {0x10, 0x40, 0x63, 0x74, 0x82, 0x93, 0xA2, 0xB3, 0xC8, 0xD2, 0xE2, 0xF1};
    size_t e = 0;
    for (uint32_t r = 0; r < 8; r++) {
        for (int c = 0; c < 4; c++, e++) {
            // Every third cell gets a note of 40 + row, and some others get 0xFF or 0. For
            // example, row 2, channel 3 is index 11, not a multiple of 3, and (2 + 3) % 5 == 0, so
            // it gets 0xFF. The instrument cycles through 1..3.
            uint8_t note = static_cast<uint8_t>((r * 4 + c) % 3 == 0 ? 40 + r : ((r + c) % 5 == 0 ? 0xFF : 0));
            xm.Cell(0, r, c) = MakeCell(note, static_cast<uint8_t>(c % 3 + 1), volumes[e % 12],
                                        effects[e % 24][0], effects[e % 24][1]);
        }
    }
    xm.Cell(1, 0, 0) = MakeCell(49, 1, 0, 0xF, 0x02);
    xm.Cell(1, 3, 1) = MakeCell(61, 3, 0x30, 0xE, 0xD2);

    BuilderInstrument enveloped;
    BuilderSample a;
    // Forty 8-bit values in -45..44, with the loop at 8..32 ending inside the data.
    for (int i = 0; i < 40; i++) a.frames.push_back((i * 13) % 90 - 45);
    a.loopBits = 1;
    a.loopStart = 8;
    a.loopLength = 24;
    BuilderSample b;
    b.sixteenBit = true;
    // Thirty 16-bit values: i = 29 gives 28333 % 20000 - 10000 = -1667, and all values stay in
    // -10000..9999. The loop 4..24 ends inside the 30 frames.
    for (int i = 0; i < 30; i++) b.frames.push_back((i * 977) % 20000 - 10000);
    b.loopBits = 2;
    b.loopStart = 4;
    b.loopLength = 20;
    enveloped.samples = {a, b};
    // Keys 48..95 use the second sample, the 16-bit one.
    for (int k = 48; k < 96; k++) enveloped.keymap[k] = 1;
    // Type 7 sets bits 1, 2 and 4, which CheckSong reads as on, sustain and loop. Sustain 2 and
    // loop 1..3 all index into the 5 points, so the valid file passes those checks.
    enveloped.volumeEnvelope.points = {{0, 0}, {4, 64}, {8, 32}, {16, 48}, {24, 0}};
    enveloped.volumeEnvelope.type = 7;
    enveloped.volumeEnvelope.sustain = 2;
    enveloped.volumeEnvelope.loopStart = 1;
    enveloped.volumeEnvelope.loopEnd = 3;
    enveloped.panningEnvelope.points = {{0, 32}, {10, 0}, {20, 64}};
    enveloped.panningEnvelope.type = 1;
    enveloped.fadeout = 800;
    enveloped.vibratoType = 0;
    enveloped.vibratoSweep = 4;
    enveloped.vibratoDepth = 8;
    enveloped.vibratoRate = 20;
    xm.instruments.push_back(enveloped);
    xm.instruments.push_back(BuilderInstrument{});
    BuilderSample c;
    c.sixteenBit = true;
    c.frames = {100, -200, 300, -400, 500, -600, 700};
    xm.AddInstrument(c);
    return xm;
}

// Records each limit the loaded song breaks and carries on, so one variant can add several
// failures.
void CheckSong(const XmSong* s, size_t variant) {
    if (s->channelCount < 1 || s->channelCount > kMaxChannels) Fail("channel count", variant);
    if (s->songLength < 1 || s->songLength > 256) Fail("song length", variant);
    if (s->restartPosition < 0 || s->restartPosition >= s->songLength) Fail("restart position", variant);
    for (int o = 0; o < s->songLength; o++) {
        if (s->orderTable[o] >= s->patternSlots) Fail("order names a missing pattern", variant);
    }
    for (int p = 0; p < s->patternSlots; p++) {
        const XmPattern& pattern = s->patterns[p];
        if (pattern.rows < 1 || pattern.rows > 256 || !pattern.cells) Fail("pattern rows", variant);
    }
    if (s->instrumentCount < 0 || s->instrumentCount > 128) Fail("instrument count", variant);
    for (int i = 0; i < s->instrumentCount; i++) {
        const XmInstrument& inst = s->instruments[i];
        if (inst.sampleCount > 16) Fail("sample count", variant);
        if (inst.volumePointCount > 12 || inst.panningPointCount > 12) Fail("envelope points", variant);
        if ((inst.volumeType & 1) && inst.volumePointCount < 1) Fail("volume envelope on", variant);
        if ((inst.volumeType & 2) && inst.volumeSustain >= inst.volumePointCount) Fail("sustain point", variant);
        if ((inst.volumeType & 4) &&
            (inst.volumeLoopStart >= inst.volumePointCount || inst.volumeLoopEnd >= inst.volumePointCount)) {
            Fail("loop points", variant);
        }
        // Walks every one of the kMaxSamplesPerInstrument slots, not just sampleCount, so every
        // slot must point somewhere.
        for (int k = 0; k < kMaxSamplesPerInstrument; k++) {
            const XmSample* smp = inst.samples[k];
            if (!smp) {
                Fail("null sample pointer", variant);
                continue;
            }
            // The sum is widened to 64 bits so a huge loopStart plus loopLength cannot wrap past
            // 32 bits and slip under length.
            if (static_cast<uint64_t>(smp->loopStart) + smp->loopLength > smp->length) Fail("loop past the data", variant);
            if (smp->length && !smp->data) Fail("sample without data", variant);
            // The shared empty sample has a loop type of 0, so it is excused from the loop-type
            // check below.
            bool shared = smp == &gEmptySample;  // all zero by design
            if (!shared && smp->loopType != 1 && smp->loopType != 2 && smp->loopType != 4) Fail("loop type", variant);
            if (smp->volume > 64) Fail("sample volume", variant);
        }
    }
}

// Resets the mix rate, voices and playback first so no voice from an earlier variant survives. It
// then checks the order and every active voice after each tick, without mixing.
void PlaySome(XmSong* song, size_t variant, int ticks) {
    SetMixRate(44000);
    ResetVoices();
    ResetPlayback(song);
    for (int t = 0; t < ticks; t++) {
        PlayerTick(song);
        if (song->order < 0 || song->order >= song->songLength) Fail("order out of the song", variant);
        for (int v = 0; v < kMixedVoiceSlots; v++) {
            const MixVoice& voice = gVoices[v];
            if (!voice.sample) continue;
            uint64_t end = static_cast<uint64_t>(voice.sample->loopStart) + voice.sample->loopLength;
            // A voice at position 0 passes even when loopStart + loopLength is 0.
            if (voice.position > 0 && voice.position >= end) Fail("voice starts past its sample", variant);
        }
    }
}

// A song that fails to load is not a failure. Only one that loads is checked, played and then
// destroyed.
void Try(const std::vector<uint8_t>& bytes, size_t variant, int ticks) {
    XmSong* song = LoadBlob(MakeBlob(bytes));
    if (!song) return;
    CheckSong(song, variant);
    PlaySome(song, variant, ticks);
    DestroySong(song);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Appends the file in 64 KiB chunks. A read error ends the loop the same way the end of the
    // file does.
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

// Every file named (a folder: each file in it), played for 500 ticks; a file
// that does not load is fine, one that breaks a limit or the sanitizers not.
int Replay(int argc, char** argv) {
    std::vector<std::string> files;
    // Folders are read one level deep and only their regular files are taken. Filesystem errors go
    // into error rather than throwing, so an unreadable folder adds nothing.
    for (int i = 2; i < argc; i++) {
        std::error_code error;
        if (std::filesystem::is_directory(argv[i], error)) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
                if (entry.is_regular_file()) files.push_back(entry.path().string());
            }
        } else {
            files.push_back(argv[i]);
        }
    }
    size_t loaded = 0;
    for (size_t i = 0; i < files.size(); i++) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(files[i], &bytes)) {
            std::fprintf(stderr, "fuzz_loader: cannot read %s\n", files[i].c_str());
            return 1;
        }
        XmSong* probe = LoadBlob(MakeBlob(bytes));
        // This separate load only counts how many files load; Try loads the bytes again for the
        // checks.
        if (probe) loaded++;
        DestroySong(probe);
        const int before = gFailures;
        Try(bytes, i, 500);
        // Names the file behind the failures it just added, since the variant number is only the
        // file's index.
        if (gFailures != before) std::fprintf(stderr, "  (variant %zu is %s)\n", i, files[i].c_str());
    }
    std::printf("fuzz_loader --replay: %zu files, %zu loaded, %d failures\n", files.size(), loaded, gFailures);
    // Fails when no file was given or found, as well as on any broken limit.
    return files.empty() || gFailures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--replay") == 0) return Replay(argc, argv);
    // --write needs exactly one path after it.
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return ValidSong().WriteFile(argv[2]) ? 0 : 1;
    const std::vector<uint8_t> valid = ValidSong().Bytes();
    {
        // The unmutated file must load, or every variant below would test nothing.
        XmSong* song = LoadBlob(MakeBlob(valid));
        if (!song) {
            std::fprintf(stderr, "the valid file does not load\n");
            return 1;
        }
        DestroySong(song);
    }
    size_t variants = 0, loaded = 0;
    // Counts loads for the summary and gives each variant the next number.
    auto run = [&](const std::vector<uint8_t>& bytes, int ticks) {
        XmSong* probe = LoadBlob(MakeBlob(bytes));
        if (probe) loaded++;
        DestroySong(probe);
        Try(bytes, variants++, ticks);
    };
    // Every prefix.
    for (size_t n = 0; n <= valid.size(); n++) run(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(n)), 48);
    // Every byte flipped in a few ways.
    const uint8_t masks[] = {0xFF, 0x80, 0x01, 0x10};
    // Each byte is XORed with each of the four masks, giving 4 × size variants.
    for (size_t i = 0; i < valid.size(); i++) {
        for (uint8_t mask : masks) {
            std::vector<uint8_t> bytes = valid;
            bytes[i] ^= mask;
            run(bytes, 48);
        }
    }
    // Several random bytes at once, reproducibly.
    uint32_t seed = 12345;
    // A linear congruential generator returning 15 bits (0..32767). The fixed seed gives the same
    // 10000 variants on every run.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int k = 0; k < 10000; k++) {
        std::vector<uint8_t> bytes = valid;
        // Makes 1 to 8 changes at random offsets. An offset can repeat, so fewer distinct bytes
        // may change.
        int changes = 1 + static_cast<int>(next() % 8);
        for (int j = 0; j < changes; j++) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
        // These multi-byte variants play 200 ticks against 48 for the single-byte ones.
        run(bytes, 200);
    }
    std::printf("fuzz_loader: %zu variants of a %zu-byte file, %zu loaded, %d failures\n", variants, valid.size(),
                loaded, gFailures);
    return gFailures ? 1 : 0;
}
