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

constexpr Position At(uint32_t order, uint32_t row) { return (order << 16) | row; }
constexpr uint32_t OrderOf(Position p) { return p >> 16; }
constexpr uint32_t RowOf(Position p) { return p & 0xFFFFu; }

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

// Audio time of a position at that pace, and the position at an audio time.
constexpr uint32_t MsAt(Position p) { return (OrderOf(p) * kRowsPerOrder + RowOf(p)) * kMsPerRow; }
constexpr Position PositionAtMs(uint32_t ms) {
    return At(ms / kMsPerRow / kRowsPerOrder, ms / kMsPerRow % kRowsPerOrder);
}

// Song time, which the scenes run on: a tick is one 20 ms block of 880
// frames, which the output counts as 19 ms (its per-span step truncates).
constexpr uint32_t kSongMsPerTick = 19;
constexpr uint32_t kSongMsPerRow = kSpeed * kSongMsPerTick;
// The song time at which the song reaches p. A frame in the first block of p
// reads 19 ms more; one in the row's last block reads SongMsAt of the next
// row. Scenes take a cue's time from here, not from the first frame that
// happens to see it, so that a slow machine shows the same picture.
constexpr uint32_t SongMsAt(Position p) { return (OrderOf(p) * kRowsPerOrder + RowOf(p)) * kSongMsPerRow; }
constexpr Position PositionAtSongMs(uint32_t ms) {
    return At(ms / kSongMsPerRow / kRowsPerOrder, ms / kSongMsPerRow % kRowsPerOrder);
}

// ---------------------------------------------------------------------------
// Scene windows, inclusive at both ends, in list (= drawing) order
// ---------------------------------------------------------------------------

struct Window {
    Position start;
    Position end;
};

// The program ends on the first frame at or past this position.
constexpr Position kShowEnd = At(17, 95);

constexpr Window kOpening = {At(0, 0), At(1, 0)};
constexpr Window kGrid = {At(1, 0), At(3, 0)};
constexpr Window kCredits = {At(1, 0), At(3, 0)};
constexpr Window kTitleText = {At(3, 0), At(5, 0)};
constexpr Window kLogos = {At(5, 0), At(7, 0)};
constexpr Window kInfo = {At(7, 0), At(11, 0)};
constexpr Window kClosing = {At(11, 0), kShowEnd};
constexpr Window kInvitationText = {At(7, 0), kShowEnd};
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

// Credits: each picture appears on its row; the song puts a stab under each.
constexpr int kCreditCueCount = 14;
constexpr Position kCreditCues[kCreditCueCount] = {
    At(1, 0),  At(1, 8),  At(1, 32),  At(1, 40),  At(1, 64),  At(1, 72), At(1, 96),
    At(1, 104), At(1, 110), At(1, 116), At(1, 124), At(2, 0), At(2, 6), At(2, 12),
};

// Title text: the spiked cube pulses out on row 8 and in on row 24 of every
// bar (the song's snare on beats 2 and 4), except in the break that ends the
// title's last order, where the drums stop.
constexpr uint32_t kPulseOutRow = 8;   // of every bar
constexpr uint32_t kPulseInRow = 24;   // of every bar
constexpr Position kBreak = At(4, 112);  // to the end of order 4

// Block scenes: the emblem steps once a bar and once an order since the
// start of the info scene.
constexpr uint32_t kEmblemFirstOrder = OrderOf(kInfo.start);

// The closing fade to black starts at this song time; the two title lines
// rise on the black after the second.
constexpr uint32_t kFadeOutStartMs = 103000;
constexpr uint32_t kClosingTitlesStartMs = 105000;

}  // namespace timeline
