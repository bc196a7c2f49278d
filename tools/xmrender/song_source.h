// song_source.h -- what xmrender and xmplay share: the song named on the
// command line (a file or the embedded song) loaded through the program's
// own loader, and a watch for the song's first return to an order it has
// already played, where a run "once through" ends.
#pragma once

#include <cstdint>
#include <vector>

struct XmSong;

namespace songsource {

constexpr uint32_t kRate = 44000;
// Songs that never come back to an order they played stop here.
constexpr double kDefaultLimitSeconds = 20 * 60;

// Loads the file at `path`, or the embedded song when `path` is null, into
// `blob` (which must outlive the song); prints why on failure, prefixed with
// `tool`.
XmSong* Load(const char* tool, const char* path, std::vector<uint8_t>* blob);

// Starts watching the song's ticks for the return to an order played.
void WatchForLoop(XmSong* song);
// Whether the block whose song time is `audibleTimeMs` ends after the
// song's first return; safe to call from another thread than the ticks'.
bool PastLoop(uint32_t audibleTimeMs);

// Parses a positive number of seconds (at most a day).
bool ParseSeconds(const char* text, double* seconds);

}  // namespace songsource
