// application_test.cpp -- start-up stages, the main loop's endings and the
// window-event table, on a real window with the virtual audio device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/application.h"
#include "effects/effect.h"
#include "harness/gl_test_window.h"
#include "harness/song_clocks.h"
#include "platform/platform.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        testgl::InitPlatformForTests();
        testgl::ClearMessages();
        platform::SelectVirtualAudio(true);
        std::fill(std::begin(gKeys), std::end(gKeys), 0);
        std::fill(std::begin(gKeysPressed), std::end(gKeysPressed), 0);
        platform::Event e;
        while (platform::PollEvent(&e)) {}
        gApplication = new Application(WndProc);
        ASSERT_TRUE(gApplication->window->Create(640, 480, 32, false, nullptr)) << testgl::MessagesText();
    }
    void TearDown() override {
        delete gApplication;
        platform::SelectVirtualAudio(false);
        unsetenv("SDL_AUDIODRIVER");
        std::fill(std::begin(gKeys), std::end(gKeys), 0);
        std::fill(std::begin(gKeysPressed), std::end(gKeysPressed), 0);
    }
    Application* app() { return gApplication; }
};

TEST_F(ApplicationTest, StagesRunOnePerCallThenReportDone) {
    EXPECT_EQ(app()->InitStage(), 0);
    EXPECT_EQ(app()->stage, 1);
    EXPECT_EQ(app()->InitStage(), 0);
    EXPECT_EQ(app()->stage, 2);
    EXPECT_EQ(app()->InitStage(), 1);
    EXPECT_EQ(app()->stage, 3);
    // Nothing left to run: the counter does not move, so -1.
    EXPECT_EQ(app()->InitStage(), -1);
    EXPECT_EQ(app()->stage, 3);
    EXPECT_TRUE(testgl::Messages().empty());
}

TEST_F(ApplicationTest, FailedSoundStageShowsItsMessageAndStops) {
    platform::SelectVirtualAudio(false);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(app()->InitStage(), 0);
    EXPECT_EQ(app()->InitStage(), -1);
    EXPECT_EQ(app()->stage, 1);
    ASSERT_EQ(testgl::Messages().size(), 1u);
    EXPECT_EQ(testgl::Messages()[0], "Initialization Error|Could not initialize sound system!");
    // The loop leaves after the failed stage with exit code 1.
    delete gApplication;
    gApplication = new Application(WndProc);
    ASSERT_TRUE(gApplication->window->Create(640, 480, 32, false, nullptr)) << testgl::MessagesText();
    EXPECT_EQ(RunMainLoop(gApplication), 1);
    EXPECT_EQ(gApplication->stage, 1);
}

TEST_F(ApplicationTest, EscapeEndsTheLoopAfterTheCurrentStage) {
    gKeys[27] = 1;
    EXPECT_EQ(RunMainLoop(app()), 0);
    EXPECT_EQ(app()->stage, 1);
}

TEST_F(ApplicationTest, EscapeTappedWithinOnePassStillEndsTheLoop) {
    // Both events were queued during one busy pass; the loop dispatches them
    // before its next idle pass looks at the key.
    app()->window->Dispatch(platform::Event{platform::EventType::KeyDown, 27, 0, 0, false, 0});
    app()->window->Dispatch(platform::Event{platform::EventType::KeyUp, 27, 0, 0, false, 0});
    EXPECT_EQ(gKeys[27], 0);
    EXPECT_EQ(RunMainLoop(app()), 0);
    EXPECT_EQ(app()->stage, 1);
    // Seen once: a later loop does not end on the old tap.
    EXPECT_EQ(gKeysPressed[27], 0);
}

TEST_F(ApplicationTest, QuitMessageEndsTheLoopWithItsCode) {
    platform::PostQuit(7);
    EXPECT_EQ(RunMainLoop(app()), 7);
    EXPECT_EQ(app()->stage, 0);
}

TEST_F(ApplicationTest, LoopEndsWhenTheShowIsOver) {
    ManualClock clock;
    app()->effects->clock = &clock;
    // Stages, then loading, then frames: with no scene left to show (the
    // clock stands past every window), the first frame ends the loop.
    clock.position = 0xFFFFFF;
    EXPECT_EQ(RunMainLoop(app()), 0);
    EXPECT_EQ(app()->stage, 3);
    EXPECT_EQ(app()->loaded, 1);
    EXPECT_GE(clock.positionReads, 1);
}

TEST_F(ApplicationTest, MinimisedWindowSwapsButDrawsNothing) {
    ManualClock clock;
    app()->effects->clock = &clock;
    while (app()->InitStage() == 0) {}
    ASSERT_EQ(app()->stage, 3);
    while (!app()->loaded) app()->Frame();
    clock.position = 0xFFFFFF;
    app()->window->active = 0;
    clock.positionReads = 0;
    EXPECT_TRUE(app()->Frame());  // the end of the show is not even tested
    EXPECT_EQ(clock.positionReads, 0);
    app()->window->active = 1;
    EXPECT_FALSE(app()->Frame());
    EXPECT_EQ(clock.positionReads, 1);
}

TEST_F(ApplicationTest, ShutdownRunsOnce) {
    app()->Shutdown();
    EXPECT_EQ(app()->shutDown, 1);
    EXPECT_EQ(app()->window->killed, 1);
    app()->Shutdown();
    EXPECT_TRUE(testgl::Messages().empty());
}

TEST_F(ApplicationTest, WindowEventTable) {
    using platform::Event;
    using platform::EventType;
    EXPECT_EQ(WndProc(Event{EventType::KeyDown, 27, 0, 0, false, 0}), 0);
    EXPECT_EQ(gKeys[27], 1);
    WndProc(Event{EventType::KeyDown, 0x41, 0, 0, false, 0});
    WndProc(Event{EventType::KeyUp, 27, 0, 0, false, 0});
    EXPECT_EQ(gKeys[27], 0);
    EXPECT_EQ(gKeys[0x41], 1);

    WndProc(Event{EventType::Size, 0, 320, 0, false, 0});
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 1);

    WndProc(Event{EventType::Activate, 0, 0, 0, true, 0});
    EXPECT_EQ(app()->window->active, 0);
    WndProc(Event{EventType::Activate, 0, 0, 0, false, 0});
    EXPECT_EQ(app()->window->active, 1);

    EXPECT_EQ(WndProc(Event{EventType::ScreenSave, 0, 0, 0, false, 0}), 0);
    Event pending;
    bool quit = false;
    while (platform::PollEvent(&pending)) quit = quit || pending.type == EventType::Quit;
    EXPECT_FALSE(quit);

    WndProc(Event{EventType::Close, 0, 0, 0, false, 0});
    ASSERT_TRUE(platform::PollEvent(&pending));
    EXPECT_EQ(pending.type, EventType::Quit);
    EXPECT_EQ(pending.exitCode, 0);
}

}  // namespace
