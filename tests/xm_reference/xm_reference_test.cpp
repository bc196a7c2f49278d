// xm_reference_test.cpp -- plays a small song full of pattern breaks,
// position jumps, pattern loops, pattern delays, note delays and speed and
// tempo changes with our player and with libxmp and libopenmpt (black
// boxes), and compares where each of them goes. Also writes the song to
// position_fixture.xm so that tools/xmdump can be run on it by hand.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <set>
#include <string>
#include <vector>

#include "harness/xm_builder.h"
#include "sound/player.h"

namespace {

XmBuilder PositionFixture() {
    XmBuilder xm(4);
    xm.speed = 3;
    xm.bpm = 125;
    xm.orders = {0, 1, 2, 3, 4};
    xm.AddPattern(8);
    xm.AddPattern(8);
    xm.AddPattern(8);
    xm.AddPattern(6);
    xm.AddPattern(4);
    BuilderSample s;
    for (int i = 0; i < 64; i++) s.frames.push_back((i % 16) * 8 - 64);
    s.loopBits = 1;
    s.loopLength = 64;
    int inst = xm.AddInstrument(s);
    auto note = [&](int p, uint32_t r, int c, uint8_t n) { xm.Cell(p, r, c) = MakeCell(n, static_cast<uint8_t>(inst)); };
    auto fx = [&](int p, uint32_t r, int c, uint8_t e, uint8_t v) {
        xm.Cell(p, r, c).effect = e;
        xm.Cell(p, r, c).parameter = v;
    };
    for (uint32_t r = 0; r < 8; r += 2) note(0, r, 0, static_cast<uint8_t>(49 + r));
    // Pattern 0: rows 1..3 three times, a pattern delay, then a break into
    // the middle of order 1.
    fx(0, 1, 1, 0xE, 0x60);
    fx(0, 3, 1, 0xE, 0x62);
    fx(0, 4, 2, 0xE, 0xE2);
    note(0, 5, 3, 60);
    fx(0, 5, 3, 0xE, 0xD1);  // note delay
    fx(0, 6, 0, 0xD, 0x05);
    // Pattern 1: speed change, then a jump with a break in a later channel.
    fx(1, 5, 2, 0xF, 0x04);
    note(1, 6, 1, 55);
    fx(1, 6, 0, 0xB, 0x03);
    fx(1, 6, 3, 0xD, 0x01);
    // Pattern 2 is skipped by the jump.
    fx(2, 0, 0, 0xF, 0x01);
    // Pattern 3: a break followed by a jump in a later channel (row 0 wins),
    // and a tempo change.
    fx(3, 1, 2, 0xF, 0x90);
    fx(3, 3, 0, 0xD, 0x03);
    fx(3, 3, 1, 0xB, 0x04);
    // Pattern 4: rows 0..2 twice, then the song ends and loops.
    fx(4, 0, 2, 0xE, 0x60);
    fx(4, 2, 2, 0xE, 0x61);
    note(4, 1, 0, 61);
    return xm;
}

struct Step {
    int order, row, speed, bpm;
    bool operator==(const Step& o) const { return order == o.order && row == o.row && speed == o.speed && bpm == o.bpm; }
};

std::string Show(const std::vector<Step>& steps) {
    std::string out;
    for (const Step& s : steps) {
        out += std::to_string(s.order) + ":" + std::to_string(s.row) + "@" + std::to_string(s.speed) + "/" +
               std::to_string(s.bpm) + " ";
    }
    return out;
}

// One step per tick, until the song reaches a row again with no pattern loop
// counting (it has wrapped around).
std::vector<Step> OurTicks(const XmBuilder& xm) {
    std::vector<Step> steps;
    SongPtr song = StartPlayback(xm);
    if (!song) return steps;
    std::set<int> visited;
    for (int t = 0; t < 10000; t++) {
        // Whether a pattern loop is counting must be seen before the row
        // runs: its last pass sets the count back to 0.
        bool rowTick = song->tick == 0;
        bool counting = false;
        for (int c = 0; c < song->channelCount; c++) counting |= gChannels[c].patternLoopCount != 0;
        PlayerTick(song.get());
        if (rowTick && !visited.insert(song->order << 16 | song->row).second && !counting) break;
        steps.push_back({song->order, song->row, song->speed, song->bpm});
    }
    return steps;
}

std::vector<Step> LibxmpTicks(const std::vector<uint8_t>& bytes) {
    std::vector<Step> steps;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        xmp_free_context(ctx);
        return steps;
    }
    xmp_start_player(ctx, 44000, 0);
    xmp_frame_info info;
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &info);
        if (info.loop_count > 0) break;
        steps.push_back({info.pos, info.row, info.speed, info.bpm});
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return steps;
}

// Row changes only: libopenmpt renders audio, so it is sampled every 110
// frames (an eighth of a tick at 125 BPM and above).
std::vector<std::pair<int, int>> LibopenmptRows(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<int, int>> rows;
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (!mod) return rows;
    int16_t pcm[110 * 2];
    for (int guard = 0; guard < 100000; guard++) {
        std::pair<int, int> now(openmpt_module_get_current_order(mod), openmpt_module_get_current_row(mod));
        if (rows.empty() || rows.back() != now) rows.push_back(now);
        if (openmpt_module_read_interleaved_stereo(mod, 44000, 110, pcm) == 0) break;
    }
    openmpt_module_destroy(mod);
    return rows;
}

std::vector<std::pair<int, int>> RowChanges(const std::vector<Step>& steps) {
    std::vector<std::pair<int, int>> rows;
    for (const Step& s : steps) {
        std::pair<int, int> now(s.order, s.row);
        if (rows.empty() || rows.back() != now) rows.push_back(now);
    }
    return rows;
}

TEST(XmReference, TickSequenceMatchesLibxmp) {
    XmBuilder xm = PositionFixture();
    ASSERT_TRUE(xm.WriteFile("position_fixture.xm"));
    std::vector<Step> ours = OurTicks(xm);
    std::vector<Step> theirs = LibxmpTicks(xm.Bytes());
    ASSERT_GT(ours.size(), 40u);
    EXPECT_EQ(Show(ours), Show(theirs));
}

TEST(XmReference, RowSequenceMatchesLibopenmpt) {
    XmBuilder xm = PositionFixture();
    std::vector<std::pair<int, int>> ours = RowChanges(OurTicks(xm));
    std::vector<std::pair<int, int>> theirs = LibopenmptRows(xm.Bytes());
    // libopenmpt reports the first row again once it has reached the end.
    if (!theirs.empty() && theirs.size() == ours.size() + 1 && theirs.back() == theirs.front()) theirs.pop_back();
    EXPECT_EQ(ours, theirs);
}

}  // namespace
