// compose.cpp -- the song: A minor, four chords per pattern, composed layer by
// layer on a grid of rows that spans all orders (so echoes and fills may
// cross pattern boundaries), then cut into 128-row patterns.
#include "compose.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "scenes/timeline.h"
#include "synth.h"

namespace songgen {
namespace {

// The shape the show's timeline is written against.
constexpr int kChannels = 12;
constexpr int kRows = int(timeline::kRowsPerOrder);  // rows per pattern: four bars
constexpr int kOrders = int(timeline::kOrders);
constexpr int kSparePatterns = 3;
constexpr int kBar = int(timeline::kRowsPerBar);
constexpr int kBeat = int(timeline::kRowsPerBeat);

// The rows of order o on which a credit picture appears.
std::vector<int> creditRows(int o) {
    std::vector<int> rows;
    for (timeline::Position cue : timeline::kCreditCues)
        if (int(timeline::OrderOf(cue)) == o) rows.push_back(int(timeline::RowOf(cue)));
    return rows;
}

enum Channel { KICK, SNARE, HAT, BASS, PAD1, PAD2, PAD3, LEAD, ECHO, ARP, FX, PERC };

// Effect numbers as stored in the file.
enum Effect {
    kArpeggio = 0x0,
    kPortaUp = 0x1,
    kPortaDown = 0x2,
    kTonePorta = 0x3,
    kVibrato = 0x4,
    kOffset = 0x9,
    kVolumeSlide = 0xA,
    kBreak = 0xD,
    kExtended = 0xE,      // E8x panning, EDx note delay
    kGlobalVolume = 0x10, // G
    kRetrig = 0x1B,       // R
};

// Pitch index: octave * 12 + semitone (C-4 = 48); the file stores index + 1.
int pitch(int semitone, int octave) { return octave * 12 + semitone; }

struct Chord {
    int root;   // semitone 0..11
    bool minor;
};
const Chord Am{9, true}, F{5, false}, C{0, false}, G{7, false}, E{4, false}, Dm{2, true};
using Progression = std::array<Chord, 4>;

// The pitch class moved into the octave window that starts at `low`.
int inWindow(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

std::array<int, 3> padVoicing(const Chord& c) {
    std::array<int, 3> v = {inWindow(c.root, 43), inWindow(c.root + (c.minor ? 3 : 4), 43),
                            inWindow(c.root + 7, 43)};  // between G3 and F#4: close voice leading
    std::sort(v.begin(), v.end());
    return v;
}
int bassRoot(const Chord& c) { return inWindow(c.root, 16); }  // E1..D#2
int chordParam(const Chord& c) { return c.minor ? 0x37 : 0x47; }

// All volumes below are written for a quieter mix; this lifts the whole song
// to its level (loud sections near -16 dBFS RMS, peaks under -1 dBFS).
int mixLevel(int vol) { return std::clamp((vol * 112 + 50) / 100, 0, 64); }

struct Grid {
    int rows;
    std::vector<Cell> cells;
    // Pad voices hold a note across bars when the chord keeps it: the pitch
    // each pad channel sounds and the row up to which it was written.
    int padPitch[3] = {-1, -1, -1};
    int padUntil[3] = {-1, -1, -1};
    explicit Grid(int r) : rows(r), cells(size_t(r) * kChannels) {}
    Cell* at(int row, int ch) {
        if (row < 0 || row >= rows) return nullptr;
        return &cells[size_t(row) * kChannels + size_t(ch)];
    }
    void note(int row, int ch, int p, int ins, int vol) {
        if (Cell* c = at(row, ch)) {
            c->note = uint8_t(p + 1);
            c->instrument = uint8_t(ins);
            c->volume = uint8_t(0x10 + mixLevel(vol));
        }
    }
    void volume(int row, int ch, int vol) {
        if (Cell* c = at(row, ch)) c->volume = uint8_t(0x10 + mixLevel(vol));
    }
    void fx(int row, int ch, int effect, int param) {
        if (Cell* c = at(row, ch)) {
            c->effect = uint8_t(effect);
            c->param = uint8_t(param);
        }
    }
    // Removes a volume-column entry (the pads' bar-end stop, where a chord should ring on).
    void keepVolume(int row, int ch) {
        if (Cell* c = at(row, ch)) c->volume = 0;
    }
    void clear(int row, int ch) {
        if (Cell* c = at(row, ch)) *c = Cell{};
    }
};

// ---------------------------------------------------------------- drums

void kick(Grid& g, int row, int vol, int p = pitch(0, 4)) { g.note(row, KICK, p, kKick, vol); }
void snare(Grid& g, int row, int vol) { g.note(row, SNARE, pitch(0, 4), kSnare, vol); }
void hat(Grid& g, int row, bool open, int vol, int pan) {
    g.note(row, HAT, pitch(0, 4), open ? kHatOpen : kHatClosed, vol * 5 / 4);  // a little more air on top
    g.fx(row, HAT, kExtended, 0x80 | pan);  // E8x: hats wander left and right
}

enum DrumStyle { kFloor, kFloorBusy, kGroove, kEnergy, kHalf, kLight, kSparse };

// One bar of drums from row `b`; `last` marks the fourth bar, which varies.
void drumBar(Grid& g, int b, DrumStyle s, bool last, int level) {
    auto v = [&](int x) { return x * level / 64; };
    switch (s) {
    case kFloor:
    case kFloorBusy:
        for (int k = 0; k < 4; ++k) kick(g, b + k * kBeat, v(58));
        for (int k = 0; k < 4; ++k) hat(g, b + k * kBeat + 4, false, v(30), k % 2 ? 0xA : 0x6);
        if (s == kFloorBusy)
            for (int k = 0; k < 8; ++k) hat(g, b + k * 4 + 2, false, v(14), 0x8);
        if (last) kick(g, b + 30, v(40));
        break;
    case kGroove:
        kick(g, b, v(60));
        kick(g, b + 16, v(56));
        kick(g, b + 22, v(40));
        if (last) kick(g, b + 26, v(44));
        snare(g, b + 8, v(52));
        snare(g, b + 24, v(52));
        g.fx(b + 30, SNARE, kExtended, 0xD1);  // ghost note, a tick late
        snare(g, b + 30, v(last ? 26 : 14));
        for (int k = 0; k < 8; ++k) {
            if (k == 7 && !last) hat(g, b + k * 4, true, v(26), 0xA);
            else hat(g, b + k * 4, false, v(k % 2 ? 30 : 20), k % 2 ? 0x9 : 0x7);
        }
        break;
    case kEnergy:
        for (int k = 0; k < 4; ++k) kick(g, b + k * kBeat, v(k % 2 ? 50 : 60));  // under the snare: room for both
        if (last) kick(g, b + 30, v(48));
        snare(g, b + 8, v(54));
        snare(g, b + 24, v(54));
        snare(g, b + 14, v(14));
        snare(g, b + 30, v(last ? 30 : 16));
        for (int r = 0; r < kBar; r += 2) {
            if (r % 8 == 4) hat(g, b + r, true, v(24), r % 16 == 4 ? 0x5 : 0xB);
            else {
                g.note(b + r, HAT, pitch(0, 4), kHatClosed, v(r % 4 ? 18 : 28));
                if (r % 4) g.fx(b + r, HAT, kExtended, 0xD1);  // swung off-sixteenths
            }
        }
        break;
    case kHalf:
        kick(g, b, v(58));
        kick(g, b + 20, v(40));
        if (last) kick(g, b + 28, v(36));
        snare(g, b + 16, v(50));
        for (int k = 0; k < 8; ++k) hat(g, b + k * 4, false, v(k % 2 ? 24 : 14), k % 2 ? 0xA : 0x6);
        break;
    case kLight:
        kick(g, b, v(50));
        kick(g, b + 16, v(44));
        for (int k = 0; k < 4; ++k) hat(g, b + k * kBeat + 4, false, v(20), k % 2 ? 0xA : 0x6);
        break;
    case kSparse:
        kick(g, b, v(40));
        hat(g, b + 12, false, v(12), 0x5);
        hat(g, b + 28, false, v(12), 0xB);
        break;
    }
}

void clearDrums(Grid& g, int from, int to) {
    for (int r = from; r < to; ++r)
        for (int ch : {KICK, SNARE, HAT}) g.clear(r, ch);
}

// Fills over the last half bar of a pattern that starts at row b.
enum FillKind { kSnareFill, kTomFill };
void fill(Grid& g, int b, FillKind k, int level) {
    auto v = [&](int x) { return x * level / 64; };
    const int f = b + 112;
    clearDrums(g, f, b + kRows);
    if (k == kSnareFill) {
        const int rows[] = {0, 4, 8, 10, 12, 13, 14, 15};
        int n = 0;
        for (int r : rows) snare(g, f + r, v(28 + 4 * n++));
        kick(g, f, v(56));
        kick(g, f + 8, v(50));
        g.fx(f + 15, SNARE, kRetrig, 0x81);  // a buzz on the very last row
    } else {
        // Toms: the kick played higher and bent down, falling across the kit.
        const int toms[] = {pitch(7, 5), pitch(7, 5), pitch(2, 5), pitch(2, 5), pitch(9, 4), pitch(9, 4)};
        for (int i = 0; i < 6; ++i) {
            kick(g, f + i * 2, v(50), toms[i]);
            g.fx(f + i * 2, KICK, kPortaDown, 0x08);
        }
        snare(g, f + 12, v(44));
        snare(g, f + 13, v(40));
        snare(g, f + 14, v(48));
        g.fx(f + 14, SNARE, kRetrig, 0x81);
        g.fx(f + 15, SNARE, kRetrig, 0x81);
        kick(g, f + 14, v(56));
    }
}

// ---------------------------------------------------------------- harmony

// Volume of the three pad channels at one row (swells and fades).
void padVolume(Grid& g, int row, int vol) {
    for (int k = 0; k < 3; ++k) g.volume(row, PAD1 + k, vol);
}

void pads(Grid& g, int b, const Progression& prog, int vol, bool skipAttack = false, unsigned barMask = 0xF) {
    const int pans[3] = {0x6, 0x8, 0xA};
    for (int i = 0; i < 4; ++i) {
        if (!(barMask & (1u << i))) continue;
        const auto v = padVoicing(prog[size_t(i)]);
        for (int k = 0; k < 3; ++k) {
            const int row = b + i * kBar;
            const bool tied = g.padPitch[k] == v[size_t(k)] && g.padUntil[k] == row;
            g.padPitch[k] = v[size_t(k)];
            g.padUntil[k] = row + kBar;
            if (tied) {  // a common tone rings on instead of swelling again
                g.volume(row, PAD1 + k, vol);
                continue;
            }
            g.note(row, PAD1 + k, v[size_t(k)], kPad, vol);
            if (skipAttack) {
                g.fx(row, PAD1 + k, kOffset, 0x10);  // start at the loop: no swell
                g.fx(row + 1, PAD1 + k, kExtended, 0x80 | pans[k]);
            } else {
                g.fx(row, PAD1 + k, kExtended, 0x80 | pans[k]);
            }
        }
        if (!(barMask & (2u << i))) padVolume(g, b + (i + 1) * kBar, 0);
    }
}

enum BassStyle { kLong, kEighths, kDrive, kSyncopated };
void bass(Grid& g, int b, const Progression& prog, BassStyle s, int vol, unsigned barMask = 0xF) {
    for (int i = 0; i < 4; ++i) {
        if (!(barMask & (1u << i))) continue;
        const int root = bassRoot(prog[size_t(i)]);
        const int bar = b + i * kBar;
        switch (s) {
        case kLong:
            g.note(bar, BASS, root, kBass, vol);
            break;
        case kEighths: {
            const int oct[8] = {0, 0, 12, 0, 0, 12, 0, 12};
            for (int k = 0; k < 8; ++k) g.note(bar + k * 4, BASS, root + oct[k], kBass, k % 2 ? vol - 8 : vol);
            break;
        }
        case kDrive:
            for (int k = 0; k < 16; ++k)
                g.note(bar + k * 2, BASS, root + (k % 4 == 2 ? 12 : 0), kBass, k % 2 ? vol - 12 : vol);
            break;
        case kSyncopated: {
            const int rows[5] = {0, 12, 16, 24, 28};
            const int oct[5] = {0, 0, 12, 0, 12};
            for (int k = 0; k < 5; ++k) g.note(bar + rows[k], BASS, root + oct[k], kBass, k ? vol - 6 : vol);
            break;
        }
        }
        if (!(barMask & (2u << i))) g.volume(bar + kBar, BASS, 0);  // a looped tone: stop it
    }
}

// Chip chords: the chord root with a tick-rate arpeggio on every row.
void arps(Grid& g, int b, const Progression& prog, int vol, int step, unsigned barMask = 0xF) {
    for (int i = 0; i < 4; ++i) {
        if (!(barMask & (1u << i))) continue;
        const Chord& c = prog[size_t(i)];
        for (int r = 0; r < kBar; ++r) {
            const int row = b + i * kBar + r;
            if (r % step == 0) g.note(row, ARP, pitch(c.root, 4), kChip, r % kBeat == 0 ? vol : vol * 3 / 4);
            else if (r % step == step / 2) g.volume(row, ARP, vol / 3);  // a gated, pumping chord
            g.fx(row, ARP, kArpeggio, chordParam(c));
        }
        if (!(barMask & (2u << i))) g.volume(b + (i + 1) * kBar, ARP, 0);  // the chip tone loops: stop it
    }
}

void stab(Grid& g, int row, const Chord& c, int vol) {
    g.note(row, PERC, inWindow(c.root, 43), kStab, vol);
}

// A crash: bright noise that fades by volume slide.
void crash(Grid& g, int row, int vol) {
    g.note(row, FX, pitch(2, 4), kNoise, vol);
    // A01 takes 2 per row; slide until the written (lifted) volume is gone,
    // or the looped noise would hiss on.
    for (int r = 1; r <= mixLevel(vol) / 2 + 1; ++r) g.fx(row + r, FX, kVolumeSlide, 0x01);
}

// A noise riser: pitch bent up while the volume grows; cut at `to`.
void riser(Grid& g, int from, int to, int v0, int v1) {
    g.note(from, FX, pitch(0, 3), kNoise, v0);
    for (int r = from + 1; r < to; ++r) {
        g.fx(r, FX, kPortaUp, 0x04);
        g.volume(r, FX, v0 + (v1 - v0) * (r - from) / (to - from));
    }
    g.volume(to, FX, 0);
}

// ---------------------------------------------------------------- melody

struct NoteEvent {
    int start, len, pitch;  // pitch -1: rest
    bool slide, vibrato;
};

// "E5:12 A4:4 C5:8~ -:8 D5:24v": name, octave, length in rows; '~' glides
// into the note, 'v' adds vibrato.
std::vector<NoteEvent> parseMelody(const std::string& text) {
    std::vector<NoteEvent> out;
    size_t i = 0;
    int pos = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        NoteEvent e{pos, 0, -1, false, false};
        if (text[i] == '-') {
            ++i;
        } else {
            static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
            const char name = text[i++];
            if (name < 'A' || name > 'G') throw std::runtime_error("bad note in melody");
            int s = semis[name - 'A'];
            if (text[i] == '#') { ++s; ++i; }
            e.pitch = pitch(0, text[i++] - '0') + s;
        }
        if (text[i++] != ':') throw std::runtime_error("melody: expected ':'");
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) e.len = e.len * 10 + (text[i++] - '0');
        while (i < text.size() && (text[i] == '~' || text[i] == 'v')) {
            if (text[i] == '~') e.slide = true;
            else e.vibrato = true;
            ++i;
        }
        pos += e.len;
        if (e.pitch >= 0) out.push_back(e);
    }
    return out;
}

// Plays a melody from row `b` on channel `ch`; with echo, the same notes
// follow three rows later, quieter, bouncing left and right.
void melody(Grid& g, int b, int ch, int ins, const std::string& text, int vol, bool echo, int echoVol = -1) {
    const auto ev = parseMelody(text);
    if (echoVol < 0) echoVol = vol * 2 / 5;
    for (size_t i = 0; i < ev.size(); ++i) {
        const NoteEvent& e = ev[i];
        const int row = b + e.start;
        g.note(row, ch, e.pitch, ins, vol);
        if (e.slide && i > 0) {
            g.fx(row, ch, kTonePorta, 0x0C);
            for (int r = 1; r < 4 && r < e.len; ++r) g.fx(row + r, ch, kTonePorta, 0x00);
        }
        if (e.vibrato)
            for (int r = 6; r < e.len; ++r) g.fx(row + r, ch, kVibrato, r == 6 ? 0x54 : 0x00);
        const bool restFollows = i + 1 == ev.size() || ev[i + 1].start > e.start + e.len;
        if (restFollows) g.volume(row + e.len, ch, 0);
        if (echo) {
            g.note(row + 3, ECHO, e.pitch, ins, echoVol);
            g.fx(row + 3, ECHO, kExtended, i % 2 ? 0x83 : 0x8D);
            if (restFollows) g.volume(row + e.len + 3, ECHO, 0);
        }
    }
}

// ---------------------------------------------------------------- the song

const Progression kMain = {Am, F, C, G};
const Progression kFlight = {Am, G, F, E};
const Progression kTurn = {Dm, F, G, E};
const Progression kCadence = {F, C, G, E};
const Progression kRest = {Am, Am, Am, Am};

// The main theme: question and answer, four bars each, over Am F C G.
const char* kThemeQ = "E5:12 A4:4 C5:8 E5:8  F5:12 E5:4 C5:8 A4:8  G5:12 E5:4 C5:8 E5:4 G5:4  D5:24v B4:8";
const char* kThemeA = "E5:12 A4:4 C5:8 E5:8  A5:16~v G5:8 F5:8  E5:12 D5:4 C5:8 D5:8  B4:12 C5:4 D5:16v";
const char* kThemeQ2 = "E5:12 A4:4 C5:8 E5:8  F5:8 E5:8 C5:8 A4:8  G5:8 A5:8 G5:8 E5:8  D5:16v E5:8 D5:8";
const char* kThemeA2 = "E5:12 A4:4 C5:8 E5:8  A5:16~v G5:8 F5:8  E5:8 G5:8 C6:12v B5:4  B5:8 G5:8 D5:8 B4:8";

// The second and later orders of the credits: the last pictures come quicker,
// a syncopated figure under them.
void composeLaterCredits(Grid& g, int o) {
    const int b = o * kRows;
    crash(g, b, 36);
    for (int i = 0; i < 4; ++i) drumBar(g, b + i * kBar, kFloorBusy, i == 3, 62);
    // The last three credits (rows 0, 6 and 12), a syncopated figure.
    clearDrums(g, b, b + 16);
    for (int r : creditRows(o)) {
        stab(g, b + r, Am, 40);
        kick(g, b + r, 58);
    }
    snare(g, b + 6, 38);
    snare(g, b + 12, 44);
    hat(g, b + 4, false, 20, 0x6);
    hat(g, b + 10, false, 20, 0xA);
    bass(g, b, kMain, kEighths, 42);
    pads(g, b, kMain, 20);
    arps(g, b, kMain, 22, 8, 0xE);
    fill(g, b, kSnareFill, 62);
    riser(g, b + 96, b + kRows, 4, 28);
}

// Each order plays its section of the song, chosen from the timeline's
// windows; `nth` says which of the section's orders it is.
void composeOrder(Grid& g, int o) {
    const int b = o * kRows;
    const timeline::SongPart part = timeline::PartOf(uint32_t(o));
    const int nth = int(part.index);
    const bool last = part.index + 1 == part.count;
    using timeline::Section;
    switch (part.section) {
    case Section::Opening: {  // pads swell, a bell line climbs, a riser and a snare build
        g.fx(b, FX, kGlobalVolume, 0x40);  // full volume again when the song loops
        pads(g, b, kMain, 6);
        for (int i = 0; i < 4; ++i)
            for (int r = 0; r < kBar; r += 8) padVolume(g, b + i * kBar + r, 6 + i * 8 + r / 4);
        const char* climb[4] = {"A4:8 C5:8 E5:16", "A4:8 C5:8 F5:16", "C5:8 E5:8 G5:16", "B4:8 D5:8 G5:8 B5:8"};
        for (int i = 0; i < 4; ++i) melody(g, b + i * kBar, PERC, kBell, climb[i], 18 + 5 * i, true);
        bass(g, b, kMain, kLong, 30, 0xC);
        riser(g, b + 96, b + kRows, 6, 34);
        for (int r = 0; r < 16; r += 2) snare(g, b + 112 + r, 10 + r * 2);
        kick(g, b + 120, 40);
        break;
    }
    case Section::Credits: {
        if (nth > 0) {
            composeLaterCredits(g, o);
            break;
        }
        // The beat comes in under the credits; a hit under every picture.
        crash(g, b, 34);
        for (int i = 0; i < 4; ++i) drumBar(g, b + i * kBar, kFloor, i == 3, 54);
        bass(g, b, kMain, kEighths, 36);
        pads(g, b, kMain, 20);
        for (int r : creditRows(o)) stab(g, b + r, kMain[size_t(r / kBar)], r % kBar == 0 ? 40 : 32);
        // The credits speed up in the last bar: the drums follow them, from
        // the first cue after the bar's first beat.
        const std::vector<int> rows = creditRows(o);
        const auto quick = std::find_if(rows.begin(), rows.end(), [](int r) { return r > 3 * kBar; });
        if (quick != rows.end()) clearDrums(g, b + *quick, b + kRows);
        for (auto r = quick; r != rows.end(); ++r) {
            kick(g, b + *r, 56);
            snare(g, b + *r, 40);
        }
        for (int r : {100, 108, 112, 120}) hat(g, b + r, false, 24, 0x8);
        snare(g, b + 126, 30);
        snare(g, b + 127, 36);
        break;
    }
    case Section::Title: {  // snare on 2 and 4 for the bursting cube; a hook from the theme
        crash(g, b, 38);
        for (int i = 0; i < 4; ++i) drumBar(g, b + i * kBar, kGroove, i == 3, 64);
        bass(g, b, kMain, kSyncopated, 44);
        pads(g, b, kMain, 18);
        arps(g, b, kMain, 20, 4);
        if (o != int(timeline::OrderOf(timeline::kBreak))) {
            melody(g, b, LEAD, kLead, "E5:12 A4:4 C5:8 E5:8 -:32  G5:12 E5:4 C5:8 E5:8 -:32", 36, true);
            for (int i = 0; i < 4; i += 2) stab(g, b + (i + 1) * kBar, kMain[size_t(i + 1)], 30);
        } else {
            const int brk = int(timeline::RowOf(timeline::kBreak));
            melody(g, b, LEAD, kLead, "E5:12 A4:4 C5:8 E5:8  F5:12 E5:4 C5:8 A4:8  G5:12 E5:4 C5:8 E5:4 G5:4  D5:32v",
                   36, true);
            // The timeline's break, to the end of the order: the last half
            // bar holds still; only the chord, the falling bass and a riser
            // remain.
            clearDrums(g, b + brk, b + kRows);
            for (int r = brk; r < kRows; ++r) {
                g.clear(b + r, ARP);
                g.clear(b + r, BASS);
            }
            g.volume(b + brk, ARP, 0);
            g.note(b + brk, BASS, bassRoot(G) + 12, kBass, 44);
            for (int r = brk + 1; r < kRows; ++r) g.fx(b + r, BASS, kPortaDown, 0x03);
            stab(g, b + brk, G, 44);
            riser(g, b + brk, b + kRows, 10, 40);
        }
        break;
    }
    case Section::Logos: {  // the fullest, fastest part
        crash(g, b, 38);
        for (int i = 0; i < 4; ++i) drumBar(g, b + i * kBar, kEnergy, i == 3, 64);
        bass(g, b, kFlight, kDrive, 46);
        pads(g, b, kFlight, 16, true);
        arps(g, b, kFlight, 18, 2);
        for (int i = 0; i < 4; ++i) stab(g, b + i * kBar, kFlight[size_t(i)], 40);
        if (!last) {
            melody(g, b, LEAD, kLead,
                   "A5:4 E5:4 C5:4 E5:4 A5:4 E5:4 C6:4 B5:4  G5:4 D5:4 B4:4 D5:4 G5:4 D5:4 B5:4 A5:4  "
                   "F5:4 C5:4 A4:4 C5:4 F5:4 C5:4 A5:4 G5:4  E5:4 B4:4 G#4:4 B4:4 E5:8 G#5:8",
                   38, true);
        } else {
            melody(g, b, LEAD, kLead,
                   "A5:12v E5:4 C6:8 B5:8  G5:12v D5:4 B5:8 A5:8  A5:12v F5:4 C6:8 A5:8  E5:8 G#5:8 B5:16v", 40,
                   true);
            fill(g, b, kTomFill, 64);
            riser(g, b + 96, b + kRows, 6, 36);
        }
        break;
    }
    case Section::Invitation: {  // the main theme with the full arrangement
        crash(g, b, nth == 0 ? 42 : 30);
        for (int k = 0; k < 4; ++k) drumBar(g, b + k * kBar, kGroove, k == 3, nth == 0 ? 60 : 62);
        if (nth >= 1)
            for (int k = 0; k < 4; ++k)
                for (int r = 2; r < kBar; r += 4) g.note(b + k * kBar + r, HAT, pitch(0, 4), kHatClosed, 12);
        bass(g, b, kMain, nth % 2 ? kSyncopated : kEighths, 42);
        pads(g, b, kMain, 18);
        if (nth >= 2) arps(g, b, kMain, 16, 8);
        const char* theme[] = {kThemeQ, kThemeA, kThemeQ2, kThemeA2};
        melody(g, b, LEAD, kLead, theme[nth % 4], 40, true);
        if (nth == 1) fill(g, b, kSnareFill, 56);
        if (last) {
            fill(g, b, kTomFill, 60);
            riser(g, b + 96, b + kRows, 4, 30);
        }
        break;
    }
    case Section::Greetings: {  // the theme on the bell, half-time drums
        crash(g, b, 30);
        if (nth == 0) {  // the lead lands on the tonic and fades
            g.note(b, LEAD, pitch(9, 4), kLead, 36);
            for (int r = 4; r < 40; ++r) g.fx(b + r, LEAD, r < 20 ? kVibrato : kVolumeSlide, r < 20 ? 0x44 : 0x01);
            g.volume(b + 40, LEAD, 0);
        }
        for (int k = 0; k < 4; ++k) drumBar(g, b + k * kBar, kHalf, k == 3, 54);
        bass(g, b, kMain, kSyncopated, 34);
        pads(g, b, kMain, 20);
        melody(g, b, PERC, kBell, nth % 2 ? kThemeA : kThemeQ, 38, true, 16);
        if (nth >= 1) arps(g, b, kMain, 14, 8, 0xA);
        break;
    }
    case Section::Turn: {  // drums back, a counter line climbs to the dominant
        crash(g, b, 32);
        for (int i = 0; i < 4; ++i) drumBar(g, b + i * kBar, kGroove, i == 3, 58);
        bass(g, b, kTurn, kEighths, 40);
        pads(g, b, kTurn, 20);
        arps(g, b, kTurn, 16, 4);
        melody(g, b, LEAD, kLead, "D5:16v F5:16  A5:16v F5:16  G5:16v D5:16  E5:16 G#5:16v", 36, true);
        fill(g, b, kSnareFill, 52);
        break;
    }
    case Section::Outro: {  // the picture fades; the theme once more, without the snare
        crash(g, b, 26);
        for (int i = 0; i < 4; ++i) drumBar(g, b + i * kBar, kLight, false, 56);
        bass(g, b, kMain, kEighths, 34);
        pads(g, b, kMain, 20);
        melody(g, b, LEAD, kLead, kThemeQ, 30, true);
        break;
    }
    case Section::Titles: {  // the bell remembers the hook
        for (int i = 0; i < 4; ++i) drumBar(g, b + i * kBar, kSparse, false, 56);
        bass(g, b, kMain, kLong, 34);
        pads(g, b, kMain, 22);
        melody(g, b, PERC, kBell, "E5:12 A4:4 C5:16 -:32  G5:12 E5:4 C5:16 -:32", 32, true, 14);
        break;
    }
    case Section::Cadence: {  // no drums: a slow cadence onto the dominant
        bass(g, b, kCadence, kLong, 32);
        pads(g, b, kCadence, 22);
        melody(g, b, PERC, kBell, "A4:16 C5:16  G4:16 E5:16  D5:16 B4:16  B4:16 G#4:16", 26, true, 12);
        for (int i = 0; i < 4; ++i) padVolume(g, b + i * kBar + 24, 16);
        break;
    }
    case Section::Ending: {  // the last chord, at rest before the show's end
        crash(g, b, 18);
        pads(g, b, kRest, 24, false, 0x1);
        for (int k = 0; k < 3; ++k) g.keepVolume(b + kBar, PAD1 + k);
        g.note(b, BASS, bassRoot(Am), kBass, 34);
        g.note(b, PERC, pitch(9, 4), kBell, 30);
        g.note(b + 3, ECHO, pitch(4, 5), kBell, 14);
        // Global volume down by 4 every 4 rows, silent two beats before the end.
        const int end = int(timeline::RowOf(timeline::kShowEnd));
        const int silent = end + 1 - kBeat;
        for (int r = silent - 64, v = 0x40; r <= silent; r += 4, v -= 4) g.fx(b + r, FX, kGlobalVolume, std::max(v, 0));
        for (int ch = 0; ch < kChannels; ++ch) g.volume(b + end + 1, ch, 0);  // nothing left to sound on a loop
        break;
    }
    case Section::None:
        break;
    }
}

// The three stored patterns the order table never plays: a drum break, the
// theme on the bell alone, and a shorter ending.
void composeSpare(Grid& g, int i) {
    const int b = i * kRows;
    switch (i) {
    case 0:
        for (int k = 0; k < 4; ++k) drumBar(g, b + k * kBar, kGroove, k == 3, 64);
        fill(g, b, kTomFill, 64);
        break;
    case 1:
        pads(g, b, kMain, 20);
        melody(g, b, PERC, kBell, kThemeQ, 36, true, 14);
        break;
    default:
        stab(g, b, Am, 40);
        pads(g, b, kRest, 22, false, 0x1);
        for (int k = 0; k < 3; ++k) g.keepVolume(b + kBar, PAD1 + k);
        g.note(b, BASS, bassRoot(Am), kBass, 36);
        for (int r = 8; r <= 64; r += 8) padVolume(g, b + r, std::max(0, 22 - r / 3));
        break;
    }
}

Pattern cut(const Grid& g, int index) {
    Pattern p(kRows, kChannels);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kChannels; ++c) p.at(r, c) = g.cells[size_t(index * kRows + r) * kChannels + size_t(c)];
    // A harmless D00 on the last row: the break is part of the song's effect set.
    for (int c = kChannels - 1; c >= 0; --c) {
        Cell& cell = p.at(kRows - 1, c);
        if (!cell.effect && !cell.param) {
            cell.effect = kBreak;
            break;
        }
    }
    return p;
}

}  // namespace

Module ComposeSong() {
    Module m;
    m.name = "korvan 10 invtro";
    m.channels = kChannels;
    m.speed = int(timeline::kSpeed);
    m.bpm = int(timeline::kBpm);
    m.restart = 0;
    m.linear = true;

    Grid song(kOrders * kRows);
    for (int o = 0; o < kOrders; ++o) composeOrder(song, o);
    Grid spare(kSparePatterns * kRows);
    for (int i = 0; i < kSparePatterns; ++i) composeSpare(spare, i);

    for (int o = 0; o < kOrders; ++o) {
        m.orders.push_back(uint8_t(o));
        m.patterns.push_back(cut(song, o));
    }
    for (int i = 0; i < kSparePatterns; ++i) m.patterns.push_back(cut(spare, i));
    m.instruments = MakeInstruments();
    return m;
}

}  // namespace songgen
