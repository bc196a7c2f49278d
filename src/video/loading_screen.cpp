// loading_screen.cpp -- the loading screen, and the window's loading passes.
#include "video/loading_screen.h"

#include <cstring>

#include "data/pictures.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"
#include "platform/gl.h"
#include "video/gl_window.h"

// The writable buffer has exactly the size of the embedded bannerData, and every Init refills it.
LoadingScreen::LoadingScreen() : banner(new MemoryTexture()), bannerPixels(new uint8_t[sizeof bannerData]) {}

LoadingScreen::~LoadingScreen() {
    delete banner;
    delete[] bannerPixels;
}

// Texturing and the depth test are turned off for the loading frames. Draw reloads the identity
// modelview, which replaces the translation set here.
bool LoadingScreen::Init() {
    glDisable(GL_TEXTURE_2D);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    glDisable(GL_DEPTH_TEST);

    // x from -1 (left) to 1 (right), y from -1 (top) to 1 (bottom); both
    // matrices stay pushed until the last loading frame.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1.0, 1.0, 1.0, -1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    pushed = true;

    std::memcpy(bannerPixels, bannerData, sizeof bannerData);
    banner->LoadFromMemory(bannerPixels, true);
    // The whole banner is decoded at once, until Step returns 255, before a texture name is made
    // and the banner uploaded.
    while (banner->Step() != 255) {
    }
    banner->GenName();
    return banner->Upload(true);
}

// s is the fraction of the banner shown and r is the bar's width in loading units. At progress
// 500, s is 0.5 and the right edge is -0.7 + 0.7 = 0.0, which shows the left half of the banner at
// full scale.
bool LoadingScreen::Draw(uint32_t progress) {
    float s = static_cast<float>(progress) * 0.001f;
    float r = static_cast<float>(progress) * 0.001f * 1.4f;

    // With the depth test off, only colour is cleared, and the frame, its inside and the bar stack
    // in drawing order.
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();

    glColor3ub(255, 255, 255);  // the frame
    glBegin(GL_QUADS);
    glVertex3f(-0.732f, 0.074f, -0.02f);
    glVertex3f(-0.732f, -0.074f, -0.02f);
    glVertex3f(0.732f, -0.074f, -0.02f);
    glVertex3f(0.732f, 0.074f, -0.02f);
    glEnd();

    glColor3ub(0, 0, 0);  // its black inside
    glBegin(GL_QUADS);
    glVertex3f(-0.716f, 0.062f, -0.01f);
    glVertex3f(-0.716f, -0.062f, -0.01f);
    glVertex3f(0.716f, -0.062f, -0.01f);
    glVertex3f(0.716f, 0.062f, -0.01f);
    glEnd();

    // The bar: the banner's left fraction s, undistorted, added to black.
    banner->Bind();
    glColor3ub(255, 255, 255);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Additive blending weighted by the banner's alpha lights up the black inside without
    // darkening it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-0.7f, 0.05f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-0.7f, -0.05f, 0.0f);
    glTexCoord2f(s, 1.0f);
    glVertex3f(r - 0.7f, -0.05f, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex3f(r - 0.7f, 0.05f, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);

    // The last frame undoes Init's pushes and depth-test change, so the next Resize sets the
    // projection again.
    if (progress == 1000) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glEnable(GL_DEPTH_TEST);
        pushed = false;
    }
    return true;
}
