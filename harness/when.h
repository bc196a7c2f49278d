// when.h -- a point of the show as the tools' command lines name it: a song
// position (ORDER:ROW) or a time on a named clock. Song time (song:7300ms)
// is what the scenes run on; audio time (audio:12.5s) is time into the
// sound, and into a captured video. The two drift apart by 5 %, so a time
// that does not name its clock is refused rather than guessed.
#pragma once

#include <cstdint>
#include <string>

namespace when {

enum Kind { kPosition, kSongTime, kAudioTime };

struct Point {
    Kind kind;
    uint32_t value;  // (order << 16) | row, or ms on the clock
};

// Reads a WHEN. On false, *problem says what is wrong, starting with the
// text itself, and how to write it.
bool Parse(const char* text, Point* point, std::string* problem);

// The point as Parse reads it back: 5:0, song:7300ms, audio:12500ms.
std::string Text(const Point& point);

// The lines of a tool's --help that describe WHEN.
std::string Syntax();

// Between the clocks at the song's pace, one 20 ms block at a time: the
// song time read while the sound audioMs in is audible, and the audio time
// at the start of the first block whose song time reaches songMs.
uint32_t SongMsAtAudioMs(uint32_t audioMs);
uint32_t AudioMsAtSongMs(uint32_t songMs);

}  // namespace when
