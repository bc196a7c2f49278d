// main.cpp -- invtro-timeline: the show's timeline (src/scenes/timeline.h) as
// JSON on standard output. Each position is given as order, row, the audio
// time at which the song reaches it and the song time the scenes read there.
#include <cstdio>
#include <cstring>

#include "scenes/timeline.h"

namespace {

// Prints one JSON member. after defaults to a comma; only the member printed last passes "" to
// keep the object valid.
void position(const char* name, timeline::Position p, const char* after = ",") {
    std::printf("  \"%s\": {\"order\": %u, \"row\": %u, \"audioMs\": %u, \"songMs\": %u}%s\n", name,
                timeline::OrderOf(p), timeline::RowOf(p), timeline::MsAt(p), timeline::SongMsAt(p), after);
}

// A window becomes two members, "<name>Start" and "<name>End".
void window(const char* name, const timeline::Window& w) {
    char start[64], end[64];
    std::snprintf(start, sizeof start, "%sStart", name);
    std::snprintf(end, sizeof end, "%sEnd", name);
    position(start, w.start);
    position(end, w.end);
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument prints the usage; only --help exits with 0.
    if (argc > 1) {
        std::fprintf(stderr,
                     "usage: invtro-timeline\n"
                     "Prints the show's scene windows, cues and end as JSON: for each position its\n"
                     "order, row, audio time (60 ms a row) and song time (57 ms a row, the clock the\n"
                     "scenes run on). Windows are inclusive at both ends.\n");
        return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    using namespace timeline;
    std::printf("{\n  \"rowsPerOrder\": %u,\n", kRowsPerOrder);
    window("opening", kOpening);
    window("credits", kCredits);
    window("titleText", kTitleText);
    window("logos", kLogos);
    window("info", kInfo);
    window("closing", kClosing);
    window("invitationText", kInvitationText);
    position("openingFadeOut", kOpeningFadeOut);
    position("break", kBreak);
    for (int i = 0; i < kCreditCueCount; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "creditCue%d", i);
        position(name, kCreditCues[i]);
    }
    // These are plain numbers rather than positions, so they are printed without the position
    // fields.
    std::printf("  \"pulseOutRow\": %u,\n  \"pulseInRow\": %u,\n", kPulseOutRow, kPulseInRow);
    std::printf("  \"fadeOutStartSongMs\": %u,\n  \"closingTitlesStartSongMs\": %u,\n", kFadeOutStartMs,
                kClosingTitlesStartMs);
    // showEnd must stay the last member, since it is printed without a trailing comma.
    position("showEnd", kShowEnd, "");
    std::printf("}\n");
    return 0;
}
