// loading_screen.cpp -- the loading screen, and the window's loading passes.
#include "video/loading_screen.h"

#include "textures/texture_manager.h"
#include "video/gl_window.h"

// Placeholder until the pictures exist: nothing to show.
LoadingScreen::LoadingScreen() = default;
LoadingScreen::~LoadingScreen() = default;

bool LoadingScreen::Init() { return true; }

bool LoadingScreen::Draw(uint32_t) { return true; }

bool GLWindow::InitVideo() {
    loadingScreen->Init();
    return textures->Init();
}

bool GLWindow::LoadStep() {
    uint32_t progress = textures->LoadStep();
    loadingScreen->Draw(progress);
    Swap();
    return progress == 1000;
}
