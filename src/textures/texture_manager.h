// texture_manager.h -- the table of named pictures and their loading.
#pragma once

#include <cstdint>

class TextureManager {
public:
    TextureManager();
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    bool Init();
    // Progress 0..1000 after one decoding slice.
    uint32_t LoadStep();
};

extern TextureManager* gTextureManager;
