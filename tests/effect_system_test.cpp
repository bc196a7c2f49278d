// effect_system_test.cpp -- selection of effects by song position and time,
// the end of the show, list order and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/effect.h"
#include "harness/song_clocks.h"

namespace {

// Shared log of every RecordingEffect call, destructors included. SetUp and renderedAt clear it,
// so each test reads only the calls of the step it checks.
std::vector<std::string> gCalls;

// Records its calls; the schedule is given at construction and set in Init,
// as the scenes do.
class RecordingEffect : public Effect {
public:
    // The schedule is only stored here. Until Init copies it into the base fields, the effect
    // keeps the base defaults, which the list-order test expects to be enabled and kEffectAlways.
    RecordingEffect(std::string name, uint32_t mode, uint32_t start, uint32_t end)
        : name(std::move(name)), wantedMode(mode), wantedStart(start), wantedEnd(end) {}
    // The lifetime test reads the order of these entries to check that the system deletes effects
    // in list order.
    ~RecordingEffect() override { gCalls.push_back("~" + name); }
    bool Init() override {
        mode = wantedMode;
        // Only kEffectByTime fills the time window. Every other mode writes startPos and endPos,
        // including kEffectAlways and the unknown mode 7.
        if (mode == kEffectByTime) {
            startMs = wantedStart;
            endMs = wantedEnd;
        } else {
            startPos = wantedStart;
            endPos = wantedEnd;
        }
        gCalls.push_back("init " + name);
        return true;
    }
    bool PreRender() override { gCalls.push_back("pre " + name); return true; }
    bool Render() override {
        gCalls.push_back("render " + name);
        // Records the position the effect sees while rendering. A later test uses it to show that
        // each effect reads the clock again after selection.
        seenPositions.push_back(position);
        return true;
    }
    bool PostRender() override { gCalls.push_back("post " + name); return true; }

    std::string name;
    uint32_t wantedMode, wantedStart, wantedEnd;
    std::vector<uint32_t> seenPositions;
};

// Each test gets a fresh EffectSystem reading a ManualClock. Deleting the system in TearDown also
// removes the effects the test created with new, since the lifetime test expects the destructor to
// delete the listed effects.
class EffectSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        system = new EffectSystem();
        system->clock = &clock;
    }
    void TearDown() override { delete system; }

    // Sets both clock readings, runs one Frame and returns the names from the "render " entries in
    // call order. The 7 skips that prefix, and rfind(..., 0) == 0 is a prefix test.
    std::vector<std::string> renderedAt(uint32_t position, uint32_t time = 0) {
        clock.position = position;
        clock.time = time;
        gCalls.clear();
        system->Frame();
        std::vector<std::string> rendered;
        for (const std::string& c : gCalls)
            if (c.rfind("render ", 0) == 0) rendered.push_back(c.substr(7));
        return rendered;
    }

    EffectSystem* system = nullptr;
    ManualClock clock;
};

TEST_F(EffectSystemTest, ListOrderIsConstructionOrder) {
    Effect* a = new RecordingEffect("a", kEffectByPosition, 0, 5);
    Effect* b = new RecordingEffect("b", kEffectByPosition, 0, 5);
    Effect* c = new RecordingEffect("c", kEffectByPosition, 0, 5);
    EXPECT_EQ(gEffectHead, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(gEffectTail, c);
    EXPECT_EQ(c->enabled, 1);
    EXPECT_EQ(c->mode, kEffectAlways);
}

// The end is the largest endPos among position-timed effects only. b's 0x11005F wins although c
// comes later, and the time and always effects are ignored even with larger ends. gCalls[0] and
// gCalls[4] show Init runs in list order.
TEST_F(EffectSystemTest, EndOfShowIsTheLargestPositionWindowEnd) {
    new RecordingEffect("a", kEffectByPosition, 0x00000, 0x10000);
    new RecordingEffect("b", kEffectByPosition, 0x70000, 0x11005F);
    new RecordingEffect("c", kEffectByPosition, 0x10000, 0x30000);
    new RecordingEffect("time", kEffectByTime, 0, 0x7FFFFFFF);  // does not extend the show
    new RecordingEffect("always", kEffectAlways, 0, 0xFFFFFFFF);
    EXPECT_TRUE(system->Init());
    EXPECT_EQ(system->endPos, 0x11005Fu);
    EXPECT_EQ(gCalls[0], "init a");
    EXPECT_EQ(gCalls[4], "init always");
}

// With no effects endPos is 0, so the first frame, at position 0, already reaches the end and
// Frame returns false.
TEST_F(EffectSystemTest, EmptyTimelineEndsOnTheFirstFrame) {
    EXPECT_TRUE(system->Init());
    EXPECT_EQ(system->endPos, 0u);
    clock.position = 0;
    EXPECT_FALSE(system->Frame());
}

// Both window ends are inclusive. At 0x30000, grid and credits are on their last position and
// title on its first, so all three render.
TEST_F(EffectSystemTest, SelectionByPositionIncludesBothEnds) {
    new RecordingEffect("opening", kEffectByPosition, 0x00000, 0x10000);
    new RecordingEffect("grid", kEffectByPosition, 0x10000, 0x30000);
    new RecordingEffect("credits", kEffectByPosition, 0x10000, 0x30000);
    new RecordingEffect("title", kEffectByPosition, 0x30000, 0x50000);
    // An endPos of 0 means no end: open-ended still renders at 0x5FFFF after title's window closed
    // at 0x50000.
    new RecordingEffect("open-ended", kEffectByPosition, 0x40000, 0);
    new RecordingEffect("end", kEffectByPosition, 0x50000, 0x60000);
    system->Init();

    typedef std::vector<std::string> Names;
    struct Case {
        uint32_t position;
        Names rendered;
    };
    const Case cases[] = {
        {0x00000, {"opening"}},
        {0x0FFFF, {"opening"}},
        {0x10000, {"opening", "grid", "credits"}},  // both neighbours, in list order
        {0x2007F, {"grid", "credits"}},
        {0x30000, {"grid", "credits", "title"}},
        {0x30001, {"title"}},
        {0x40000, {"title", "open-ended"}},
        {0x50000, {"title", "open-ended", "end"}},
        {0x5FFFF, {"open-ended", "end"}},
    };
    for (const Case& c : cases) EXPECT_EQ(renderedAt(c.position), c.rendered) << std::hex << c.position;
}

// One position before endPos the frame runs. At endPos and beyond, Frame returns false and calls
// no pre, render or post of any effect.
TEST_F(EffectSystemTest, TheFrameAtTheEndDrawsNothing) {
    new RecordingEffect("last", kEffectByPosition, 0x100000, 0x11005F);
    system->Init();
    clock.position = 0x11005E;
    EXPECT_TRUE(system->Frame());
    clock.position = 0x11005F;
    gCalls.clear();
    EXPECT_FALSE(system->Frame());
    EXPECT_TRUE(gCalls.empty());
    clock.position = 0x120000;
    EXPECT_FALSE(system->Frame());
}

// Frames held up across the end (longer than the song's tail) find the
// song started over: the show is over then too. A row that goes back within
// its order (a pattern loop) is not a new start.
TEST_F(EffectSystemTest, TheShowIsOverWhenTheSongHasStartedOverUnseen) {
    new RecordingEffect("all", kEffectByPosition, 0x00000, 0x11005F);
    system->Init();
    // 0x70004 after 0x70010 goes back within the same order, a pattern loop, so it is still drawn.
    // The drop to 0x00005 after 0x110050 counts as the song having started over, so the show ends.
    EXPECT_EQ(renderedAt(0x70010), std::vector<std::string>{"all"});
    EXPECT_EQ(renderedAt(0x70004), std::vector<std::string>{"all"});
    EXPECT_EQ(renderedAt(0x110050), std::vector<std::string>{"all"});
    EXPECT_TRUE(renderedAt(0x00005).empty());
    clock.position = 0x00005;
    EXPECT_FALSE(system->Frame());
    // A new show (Init) starts from the song's start again.
    system->Init();
    EXPECT_EQ(renderedAt(0x00005), std::vector<std::string>{"all"});
}

// Time windows are inclusive at both ends, and an endMs of 0 means no end. Without "anchor" endPos
// would be 0 and the first Frame would end the show.
TEST_F(EffectSystemTest, SelectionByTimeAndAlways) {
    new RecordingEffect("window", kEffectByTime, 1000, 2000);
    new RecordingEffect("from", kEffectByTime, 1500, 0);  // no end
    new RecordingEffect("always", kEffectAlways, 0, 0);
    new RecordingEffect("anchor", kEffectByPosition, 0, 0x10000);  // keeps the show going
    system->Init();
    typedef std::vector<std::string> Names;
    struct Case {
        uint32_t time;
        Names rendered;
    };
    const Case cases[] = {
        {999, {"always", "anchor"}},
        {1000, {"window", "always", "anchor"}},
        {1500, {"window", "from", "always", "anchor"}},
        {2000, {"window", "from", "always", "anchor"}},
        {2001, {"from", "always", "anchor"}},
        {900000, {"from", "always", "anchor"}},
    };
    for (const Case& c : cases) EXPECT_EQ(renderedAt(0, c.time), c.rendered) << c.time;
}

// Mode 7 is neither by time nor by position, and the effect is drawn on every frame like
// kEffectAlways.
TEST_F(EffectSystemTest, UnknownModeCountsAsAlways) {
    auto* odd = new RecordingEffect("odd", 7, 0, 0);
    new RecordingEffect("anchor", kEffectByPosition, 0, 0x10000);
    system->Init();
    odd->mode = 7;
    EXPECT_EQ(renderedAt(0x500), (std::vector<std::string>{"odd", "anchor"}));
}

// A disabled effect gets no calls and does not read the time. With one enabled effect, timeReads
// is 1. on has no start time, so its elapsedMs equals the 4321 reading.
TEST_F(EffectSystemTest, DisabledEffectIsNotTestedNorTimed) {
    auto* off = new RecordingEffect("off", kEffectByPosition, 0, 0x10000);
    auto* on = new RecordingEffect("on", kEffectByPosition, 0, 0x10000);
    system->Init();
    off->enabled = 0;
    clock.time = 4321;
    clock.position = 5;
    gCalls.clear();
    clock.timeReads = 0;
    EXPECT_TRUE(system->Frame());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"pre on", "render on", "post on"}));
    EXPECT_EQ(clock.timeReads, 1);  // only the enabled effect reads the time
    EXPECT_EQ(off->elapsedMs, 0u);
    EXPECT_EQ(on->elapsedMs, 4321u);
    EXPECT_EQ(gSongTimeMs, 4321u);
}

// elapsedMs is the time minus startMs in uint32. 1500 - 1000 gives 500, and 400 - 1000 wraps to
// 4294966696 rather than going negative.
TEST_F(EffectSystemTest, ElapsedIsTimeSinceStartAndWrapsBelowZero) {
    auto* e = new RecordingEffect("e", kEffectByTime, 1000, 0);
    new RecordingEffect("anchor", kEffectByPosition, 0, 0x10000);
    system->Init();
    renderedAt(0, 1500);
    EXPECT_EQ(e->elapsedMs, 500u);
    renderedAt(0, 400);  // not selected, but still timed
    EXPECT_EQ(e->elapsedMs, 400u - 1000u);
}

// With positionStep 1 every reading advances by one row. The single selection reading 0x10 selects
// b, whose window is exactly 0x10. Then a reads 0x11 and b reads 0x12, and the six calls are pre,
// render and post for each. A reading per effect would have left b unselected at 0x11.
TEST_F(EffectSystemTest, SelectionUsesTheFirstReadingAndPositionTheSecond) {
    auto* a = new RecordingEffect("a", kEffectByPosition, 0, 0x20);
    auto* b = new RecordingEffect("b", kEffectByPosition, 0x10, 0x10);
    system->Init();
    // Every reading moves the song on by one row: the first reading (0x10)
    // selects both; each effect's position is read again afterwards.
    clock.position = 0x10;
    clock.positionStep = 1;
    gCalls.clear();
    EXPECT_TRUE(system->Frame());
    EXPECT_EQ(gCalls.size(), 6u);
    ASSERT_EQ(a->seenPositions.size(), 1u);
    ASSERT_EQ(b->seenPositions.size(), 1u);
    EXPECT_EQ(a->seenPositions[0], 0x11u);
    EXPECT_EQ(b->seenPositions[0], 0x12u);
}

// The record names the last scene's reading, counts only frames that drew a
// scene, and starts over with Init.
TEST_F(EffectSystemTest, TheFrameRecordHoldsWhatTheLastSceneDrew) {
    new RecordingEffect("a", kEffectByPosition, 0, 0x20);
    new RecordingEffect("b", kEffectByPosition, 0x10, 0x10);
    new RecordingEffect("later", kEffectByPosition, 0x30, 0x40);
    system->Init();
    clock.position = 0x10;
    clock.positionStep = 1;
    clock.time = 777;
    EXPECT_TRUE(system->Frame());
    EXPECT_EQ(system->drawn.frames, 1u);
    EXPECT_EQ(system->drawn.position, 0x12u);  // b's reading, after a's 0x11
    EXPECT_EQ(system->drawn.songTimeMs, 777u);

    // 0x25 lies between a's end 0x20 and later's start 0x30. Frame still returns true because
    // endPos is 0x40, but since nothing is drawn the record keeps 1, 0x12 and 777.
    clock.position = 0x25;  // between the windows: nothing is drawn
    clock.positionStep = 0;
    clock.time = 900;
    EXPECT_TRUE(system->Frame());
    EXPECT_EQ(system->drawn.frames, 1u);
    EXPECT_EQ(system->drawn.position, 0x12u);
    EXPECT_EQ(system->drawn.songTimeMs, 777u);

    system->Init();
    EXPECT_EQ(system->drawn.frames, 0u);
    EXPECT_EQ(system->drawn.position, 0u);
}

// Here the system is created before its effects, and deleting it is expected to destroy them first
// to last.
TEST(EffectSystemLifetime, DestructorDeletesInListOrder) {
    gCalls.clear();
    auto* system = new EffectSystem();
    new RecordingEffect("first", kEffectByPosition, 0, 1);
    new RecordingEffect("second", kEffectByPosition, 0, 1);
    new RecordingEffect("third", kEffectByPosition, 0, 1);
    delete system;
    EXPECT_EQ(gCalls, (std::vector<std::string>{"~first", "~second", "~third"}));
}

}  // namespace
