// loading_screen.h -- the progress bar that reveals the banner while pictures load.
#pragma once

#include <cstdint>

class MemoryTexture;

class LoadingScreen {
public:
    LoadingScreen();
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // Sets the loading GL state (pushes both matrices) and uploads the banner.
    bool Init();
    // One loading frame for progress 0..1000; at 1000 it pops the matrices.
    bool Draw(uint32_t progress);

    // True from Init until the last Draw: the loading screen's matrices are
    // on the stacks.
    bool MatricesPushed() const { return pushed; }

    MemoryTexture* banner;
    // A writable copy of the embedded banner: the upload converts the pixels
    // it borrows in place, and the embedded bytes stay pristine for any
    // later Init.
    uint8_t* bannerPixels;

private:
    bool pushed = false;
};
