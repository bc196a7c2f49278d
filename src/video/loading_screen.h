// loading_screen.h -- the progress bar that reveals the banner while pictures load.
#pragma once

#include <cstdint>

class LoadingScreen {
public:
    LoadingScreen();
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    bool Init();
    bool Draw(uint32_t progress);
};
