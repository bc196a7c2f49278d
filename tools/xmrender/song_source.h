// song_source.h -- what xmrender and xmplay share: the song named on the
// command line (a file or the embedded song) loaded through the program's
// own loader, and a watch for the song's first return to an order it has
// already played, where a run "once through" ends.
#pragma once

#include <cstdint>
#include <initializer_list>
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

// A flag of a tool's own and where parsing notes that it was given.
struct Flag {
    const char* name;
    bool* given;
};

// The command line of either tool: song names in order (null for
// --embedded, the program's own song), --seconds N (above 0, at most a
// day), -h or --help, and the tool's own `flags`. False when the tool must
// exit with *status: 0 after the usage went to stdout, 2 after a bad
// argument (the problem and the usage to stderr).
bool ParseArguments(const char* tool, const char* usage, int argc, char** argv, std::initializer_list<Flag> flags,
                    std::vector<const char*>* names, double* seconds, int* status);
// Prints "tool: problem" and the usage to stderr; returns 2.
int Usage(const char* tool, const char* usage, const char* problem);

}  // namespace songsource
