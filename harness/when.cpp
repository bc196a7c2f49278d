// when.cpp -- reading and writing WHENs, and the clocks' conversion at the
// timeline's pace.
#include "harness/when.h"

#include <cstdio>
#include <cstring>

#include "scenes/timeline.h"

namespace when {

namespace {

// A 20 ms block of sound is one tick of the song: that much audio time,
// and one tick's worth of song time.
constexpr uint32_t kAudioMsPerBlock = timeline::kMsPerRow / timeline::kSpeed;
constexpr uint32_t kSongMsPerBlock = timeline::kSongMsPerTick;
// No tool goes that far into the song.
constexpr uint64_t kMaxMs = 3600 * 1000;

// Decimal digits, at most `most` of them, into *value; the rest in *end.
bool digits(const char* text, int most, uint64_t* value, const char** end) {
    *value = 0;
    int n = 0;
    for (; *text >= '0' && *text <= '9'; text++, n++) {
        if (n < most) *value = *value * 10 + static_cast<uint64_t>(*text - '0');
    }
    *end = text;
    return n > 0 && n <= most;
}

bool parsePosition(const char* text, uint32_t* position) {
    uint64_t order = 0, row = 0;
    const char* rest = nullptr;
    if (!digits(text, 6, &order, &rest) || *rest != ':') return false;
    if (!digits(rest + 1, 6, &row, &rest) || *rest) return false;
    if (order >= timeline::kOrders || row >= timeline::kRowsPerOrder) return false;
    *position = timeline::At(static_cast<uint32_t>(order), static_cast<uint32_t>(row));
    return true;
}

// A number with an optional fraction; the unit follows in *unit.
bool parseNumber(const char* text, uint64_t* whole, uint64_t* fraction, uint64_t* fractionScale, const char** unit) {
    if (!digits(text, 12, whole, unit)) return false;
    *fraction = 0;
    *fractionScale = 1;
    if (**unit != '.') return true;
    const char* p = *unit + 1;
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; p++) {
        // Past nine places no digit moves the rounding to whole ms.
        if (*fractionScale >= 1000000000) continue;
        *fraction = *fraction * 10 + static_cast<uint64_t>(*p - '0');
        *fractionScale *= 10;
    }
    *unit = p;
    return true;
}

// The number and unit as whole ms, rounded half up; false without a unit.
bool parseMs(const char* text, uint64_t* ms) {
    uint64_t whole = 0, fraction = 0, scale = 1;
    const char* unit = nullptr;
    if (!parseNumber(text, &whole, &fraction, &scale, &unit)) return false;
    uint64_t perUnit;
    if (!std::strcmp(unit, "ms")) {
        perUnit = 1;
    } else if (!std::strcmp(unit, "s")) {
        perUnit = 1000;
    } else {
        return false;
    }
    *ms = whole * perUnit + (fraction * perUnit * 2 + scale) / (scale * 2);
    return true;
}

// A number, with or without a unit: a time that forgot its clock.
bool looksLikeTime(const char* text) {
    uint64_t whole = 0, fraction = 0, scale = 1;
    const char* unit = nullptr;
    return parseNumber(text, &whole, &fraction, &scale, &unit) &&
           (!*unit || !std::strcmp(unit, "s") || !std::strcmp(unit, "ms"));
}

}  // namespace

bool Parse(const char* text, Point* point, std::string* problem) {
    const std::string t = text;
    uint32_t position = 0;
    if (parsePosition(text, &position)) {
        *point = {kPosition, position};
        return true;
    }
    static const struct {
        const char* prefix;
        Kind kind;
    } kClocks[] = {{"song:", kSongTime}, {"audio:", kAudioTime}};
    for (const auto& clock : kClocks) {
        const size_t n = std::strlen(clock.prefix);
        if (t.compare(0, n, clock.prefix) != 0) continue;
        uint64_t ms = 0;
        if (!parseMs(text + n, &ms)) {
            *problem = t + " is no time: write a number and its unit, s or ms, e.g. " + clock.prefix + "7300ms";
            return false;
        }
        if (ms > kMaxMs) {
            *problem = t + " is more than an hour into the song";
            return false;
        }
        *point = {clock.kind, static_cast<uint32_t>(ms)};
        return true;
    }
    if (looksLikeTime(text)) {
        // A bare number used to mean seconds.
        const std::string time = t.find('s') == std::string::npos ? t + "s" : t;
        *problem = t + " names no clock: write song:" + time + " (song time, the scenes' clock) or audio:" + time +
                   " (time into the sound)";
        return false;
    }
    if (t.find(':') != std::string::npos && t[0] >= '0' && t[0] <= '9') {
        char range[96];
        std::snprintf(range, sizeof range, "orders run from 0 to %u, rows from 0 to %u", timeline::kOrders - 1,
                      timeline::kRowsPerOrder - 1);
        *problem = t + " is no song position: " + range;
        return false;
    }
    *problem = t + " is neither a song position (ORDER:ROW) nor a time on a named clock (song:7300ms, audio:12.5s)";
    return false;
}

std::string Text(const Point& point) {
    char text[32];
    if (point.kind == kPosition) {
        std::snprintf(text, sizeof text, "%u:%u", timeline::OrderOf(point.value), timeline::RowOf(point.value));
    } else {
        std::snprintf(text, sizeof text, "%s:%ums", point.kind == kSongTime ? "song" : "audio", point.value);
    }
    return text;
}

std::string Syntax() {
    char text[768];
    std::snprintf(text, sizeof text,
                  "WHEN is a song position or a time on a named clock:\n"
                  "  ORDER:ROW   a song position, e.g. 5:0 (orders 0 to %u, rows 0 to %u)\n"
                  "  song:TIME   song time, the clock the scenes run on: %u ms per row (%u ms\n"
                  "              per %u ms of sound), e.g. song:7300ms\n"
                  "  audio:TIME  audio time, into the sound and a captured video: %u ms per row,\n"
                  "              e.g. audio:12.5s\n"
                  "  TIME is a number and its unit, s or ms. A time without its clock is\n"
                  "  refused: the clocks drift apart by %u %%.\n",
                  timeline::kOrders - 1, timeline::kRowsPerOrder - 1, timeline::kSongMsPerRow, kSongMsPerBlock,
                  kAudioMsPerBlock, timeline::kMsPerRow, 100 * (kAudioMsPerBlock - kSongMsPerBlock) / kAudioMsPerBlock);
    return text;
}

// Song time counts the blocks mixed up to the end of the audible one.
uint32_t SongMsAtAudioMs(uint32_t audioMs) { return (audioMs / kAudioMsPerBlock + 1) * kSongMsPerBlock; }

uint32_t AudioMsAtSongMs(uint32_t songMs) {
    const uint32_t blocks = (songMs + kSongMsPerBlock - 1) / kSongMsPerBlock;
    return blocks > 0 ? (blocks - 1) * kAudioMsPerBlock : 0;
}

}  // namespace when
