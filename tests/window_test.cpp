// window_test.cpp -- the GL window's lifecycle, projection and failure messages.
#include <gtest/gtest.h>

#include "harness/gl_test_window.h"
#include "platform/gl.h"
#include "video/gl_window.h"

namespace {

// Calls ClearMessages first, so the closing check that no messages were recorded covers only this
// window's open, kill and two re-creates.
TEST(GLWindowTest, CreateKillCreateAgain) {
    testgl::ClearMessages();
    GLWindow* window = testgl::OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->killed, 0);
    EXPECT_STREQ(window->title, "Korvan 10 Invtro (Vorlane)");
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 480);

    // The initial state InitGL promises.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);

    // Kill must set killed to 1 and null both handles, and Create must then work again on the same
    // object.
    window->Kill();
    EXPECT_EQ(window->killed, 1);
    EXPECT_EQ(window->hRC, nullptr);
    EXPECT_EQ(window->hWnd, nullptr);

    ASSERT_TRUE(window->Create(640, 480, 32, false, "second")) << testgl::MessagesText();
    EXPECT_STREQ(window->title, "second");
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // ReadPixel packs red, green, blue and alpha from the top byte down, so the green clear (0,
    // 255, 0, 255) reads 0x00FF00FF.
    EXPECT_EQ(testgl::ReadPixel(10, 10), 0x00FF00FFu);
    // A Create on a live window replaces it.
    ASSERT_TRUE(window->Create(640, 480, 32, false, nullptr)) << testgl::MessagesText();
    EXPECT_EQ(window->killed, 0);
    testgl::CloseWindow(window);
    // The streamed front() is only evaluated when the check fails, that is, when the list is not
    // empty.
    EXPECT_TRUE(testgl::Messages().empty()) << testgl::Messages().front();
}

// Each case calls Resize on the same window, then reads back the viewport height, the projection's
// aspect and the matrix mode Resize leaves current.
TEST(GLWindowTest, ResizeSetsViewportAndPerspective) {
    GLWindow* window = testgl::OpenWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        int width, height;
        int viewportHeight;
        double aspect;
    };
    const Case cases[] = {
        {640, 480, 480, 640.0 / 480.0},
        {800, 0, 1, 800.0},  // minimised: height 0 counts as 1
        {300, 600, 600, 0.5},
        {0x10000 + 320, 0x10000 + 240, 240, 320.0 / 240.0},  // low 16 bits only
    };
    for (const Case& c : cases) {
        window->Resize(c.width, c.height);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[3], c.viewportHeight) << c.width << "x" << c.height;
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        // For a perspective matrix, m[5] / m[0] is the aspect ratio.
        EXPECT_NEAR(projection[5] / projection[0], c.aspect, 1e-4) << c.width << "x" << c.height;
        // 45 degrees vertical: m[5] = 1 / tan(22.5 degrees).
        EXPECT_NEAR(projection[5], 2.4142135, 1e-4);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
    // Resize never changes the 640 x 480 space the 2D helpers use.
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 480);
    testgl::CloseWindow(window);
}

// Builds the window directly, so InitPlatformForTests comes first. The single message shows that
// the teardown Create runs on failure adds none of its own.
TEST(GLWindowTest, FailedPixelFormatShowsItsMessageAndNoTeardownMessage) {
    testgl::InitPlatformForTests();
    testgl::ClearMessages();
    GLWindow window(nullptr);
    EXPECT_FALSE(window.Create(640, 480, 7, false, nullptr));  // no 7-bit colour
    ASSERT_EQ(testgl::Messages().size(), 1u);
    EXPECT_EQ(testgl::Messages()[0], "ERROR|Can't Find A Suitable PixelFormat.");
    EXPECT_EQ(window.killed, 1);
    EXPECT_EQ(window.hWnd, nullptr);
    EXPECT_EQ(window.hRC, nullptr);
}

// Nested Begin and End calls must not stack: after two BeginOrtho2D calls the projection stack is
// only one deeper, and two EndOrtho2D calls bring both stacks back to their starting depths.
TEST(GLWindowTest, Ortho2DIsSymmetricAndIdempotent) {
    GLWindow* window = testgl::OpenWindow();
    ASSERT_NE(window, nullptr);
    GLint projectionDepth = 0, modelviewDepth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);

    window->BeginOrtho2D();
    window->BeginOrtho2D();
    EXPECT_EQ(window->perspective, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projectionDepth + 1);

    // A quad in 2D pixel coordinates lands where its pixels say.
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);
    glVertex2i(100, 50);
    glVertex2i(200, 50);
    glVertex2i(200, 150);
    glVertex2i(100, 150);
    glEnd();
    EXPECT_EQ(testgl::ReadPixel(150, 100), 0xFF0000FFu);
    // (150, 160) lies 10 pixels below the quad's edge at 150, so it keeps the black clear colour
    // 0x000000FF.
    EXPECT_EQ(testgl::ReadPixel(150, 160), 0x000000FFu);

    window->EndOrtho2D();
    window->EndOrtho2D();
    EXPECT_EQ(window->perspective, 1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelviewDepth);
    testgl::CloseWindow(window);
}

}  // namespace
