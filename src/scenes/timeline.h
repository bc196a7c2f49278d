// timeline.h -- where the show sits on its song: every scene's window, the
// rows the pictures follow, the fade times and the end of the show.
//
// One place for each number tied to the song. The scenes, the song generator,
// the frame tools, the benchmarks and the tests read it; the song test checks
// that the song's own patterns agree with it (stabs under the credits, snares
// on the pulse rows, the break, silence by the end).
#pragma once

#include <cstdint>

namespace timeline {

// (order << 16) | row, compared as an unsigned integer.
typedef uint32_t Position;

// ---------------------------------------------------------------------------
// The song the show is written against
// ---------------------------------------------------------------------------

constexpr uint32_t kOrders = 18;
constexpr uint32_t kRowsPerOrder = 128;
constexpr uint32_t kSpeed = 3;  // ticks per row
constexpr uint32_t kBpm = 125;
constexpr uint32_t kRowsPerBeat = 8;
constexpr uint32_t kRowsPerBar = 32;
// Three 20 ms ticks: 60 ms of audio per row, 7.68 s per order. Song time
// counts 19 ms per 20 ms block, so it runs about 5 % behind this.
constexpr uint32_t kMsPerRow = 60;

constexpr Position At(uint32_t order, uint32_t row) { return (order << 16) | row; }
constexpr uint32_t OrderOf(Position p) { return p >> 16; }
constexpr uint32_t RowOf(Position p) { return p & 0xFFFFu; }
// Rows since the song's start, and back: for counting rows across orders.
constexpr uint32_t RowIndex(Position p) { return OrderOf(p) * kRowsPerOrder + RowOf(p); }
constexpr Position AtRow(uint32_t index) { return At(index / kRowsPerOrder, index % kRowsPerOrder); }

// Audio time of a position at that pace, and the position at an audio time.
constexpr uint32_t MsAt(Position p) { return RowIndex(p) * kMsPerRow; }
constexpr Position PositionAtMs(uint32_t ms) { return AtRow(ms / kMsPerRow); }

// Song time, which the scenes run on: a tick is one 20 ms block of 880
// frames, which the output counts as 19 ms (its per-span step truncates).
constexpr uint32_t kSongMsPerTick = 19;
constexpr uint32_t kSongMsPerRow = kSpeed * kSongMsPerTick;
// The song time at which the song reaches p. A frame in the first block of p
// reads 19 ms more; one in the row's last block reads SongMsAt of the next
// row. Scenes take a cue's time from here, not from the first frame that
// happens to see it, so that a slow machine shows the same picture.
constexpr uint32_t SongMsAt(Position p) { return RowIndex(p) * kSongMsPerRow; }
constexpr Position PositionAtSongMs(uint32_t ms) { return AtRow(ms / kSongMsPerRow); }

// ---------------------------------------------------------------------------
// Scene windows, inclusive at both ends, in list (= drawing) order
// ---------------------------------------------------------------------------

struct Window {
    Position start;
    Position end;
};

// Where one part of the show hands over to the next: both windows draw on
// it. Everything else (the scenes, the song's sections, the tests) follows
// from these.
constexpr Position kCreditsStart = At(1, 0);
constexpr Position kTitleStart = At(3, 0);
constexpr Position kLogosStart = At(5, 0);
constexpr Position kInvitationStart = At(7, 0);
constexpr Position kGreetingsStart = At(11, 0);
// The program ends on the first frame at or past this position.
constexpr Position kShowEnd = At(17, 95);

constexpr Window kOpening = {At(0, 0), kCreditsStart};
constexpr Window kGrid = {kCreditsStart, kTitleStart};
constexpr Window kCredits = {kCreditsStart, kTitleStart};
constexpr Window kTitleText = {kTitleStart, kLogosStart};
constexpr Window kLogos = {kLogosStart, kInvitationStart};
constexpr Window kInfo = {kInvitationStart, kGreetingsStart};
constexpr Window kClosing = {kGreetingsStart, kShowEnd};
constexpr Window kInvitationText = {kInvitationStart, kShowEnd};
// The invitation text's two blocks: the invitation over the info scene, the
// greetings over the closing scene.
constexpr Window kInvitationBlock = kInfo;
constexpr Window kGreetingsBlock = kClosing;

// ---------------------------------------------------------------------------
// Cues inside the windows
// ---------------------------------------------------------------------------

// Opening picture: it fades in until this row, then out into blue, gone at
// this song time.
constexpr Position kOpeningFadeOut = At(0, 80);
constexpr uint32_t kOpeningBlueMs = 7300;

// Credits: each picture appears on its row (counted from the credits'
// start); the song puts a stab under each.
constexpr int kCreditCueCount = 14;
constexpr Position CreditsRow(uint32_t rows) { return AtRow(RowIndex(kCreditsStart) + rows); }
constexpr Position kCreditCues[kCreditCueCount] = {
    CreditsRow(0),   CreditsRow(8),   CreditsRow(32),  CreditsRow(40),  CreditsRow(64),
    CreditsRow(72),  CreditsRow(96),  CreditsRow(104), CreditsRow(110), CreditsRow(116),
    CreditsRow(124), CreditsRow(128), CreditsRow(134), CreditsRow(140),
};

// Title text: the spiked cube pulses out on row 8 and in on row 24 of every
// bar (the song's snare on beats 2 and 4), except in the break that ends the
// title's last order, where the drums stop: its last half bar.
constexpr uint32_t kPulseOutRow = 8;   // of every bar
constexpr uint32_t kPulseInRow = 24;   // of every bar
constexpr Position kBreak = AtRow(RowIndex(kLogosStart) - kRowsPerBar / 2);  // to the end of its order

// Block scenes: the emblem steps once a bar and once an order since the
// start of the info scene.
constexpr uint32_t kEmblemFirstOrder = OrderOf(kInfo.start);

// The closing fade to black starts at this song time; the two title lines
// rise on the black after the second.
constexpr uint32_t kFadeOutStartMs = 103000;
constexpr uint32_t kClosingTitlesStartMs = 105000;

// ---------------------------------------------------------------------------
// The song's sections: which part of the music plays under which window
// ---------------------------------------------------------------------------

enum class Section {
    Opening,     // pads swell under the opening picture
    Credits,     // the beat, a hit under every credit
    Title,       // snare on the pulse rows; the break at the end
    Logos,       // the fullest, fastest part
    Invitation,  // the main theme under the typed invitation
    Greetings,   // half time under the greetings
    Turn,        // the drums back before the fade
    Outro,       // the fade to black starts in it
    Titles,      // the closing titles rise
    Cadence,     // no drums: onto the dominant
    Ending,      // the last chord, silent by the show's end
    None,        // past the show's end
};

// An order's section, which of the section's orders it is and how many the
// section has. An order belongs to the window that holds its first row; the
// closing window's orders are counted from the fade and from the end.
struct SongPart {
    Section section;
    uint32_t index;
    uint32_t count;
};

constexpr uint32_t FirstOrderFrom(Position p) { return OrderOf(p) + (RowOf(p) > 0 ? 1 : 0); }

constexpr SongPart PartOf(uint32_t order) {
    struct Span {
        Section section;
        uint32_t first, end;  // orders [first, end)
    };
    const uint32_t outro = OrderOf(PositionAtSongMs(kFadeOutStartMs));
    const uint32_t ending = OrderOf(kShowEnd);
    const Span spans[] = {
        {Section::Opening, 0, FirstOrderFrom(kCreditsStart)},
        {Section::Credits, FirstOrderFrom(kCreditsStart), FirstOrderFrom(kTitleStart)},
        {Section::Title, FirstOrderFrom(kTitleStart), FirstOrderFrom(kLogosStart)},
        {Section::Logos, FirstOrderFrom(kLogosStart), FirstOrderFrom(kInvitationStart)},
        {Section::Invitation, FirstOrderFrom(kInvitationStart), FirstOrderFrom(kGreetingsStart)},
        {Section::Greetings, FirstOrderFrom(kGreetingsStart), outro - 1},
        {Section::Turn, outro - 1, outro},
        {Section::Outro, outro, outro + 1},
        {Section::Titles, outro + 1, ending - 1},
        {Section::Cadence, ending - 1, ending},
        {Section::Ending, ending, ending + 1},
    };
    for (const Span& s : spans)
        if (order >= s.first && order < s.end) return {s.section, order - s.first, s.end - s.first};
    return {Section::None, 0, 0};
}

}  // namespace timeline
