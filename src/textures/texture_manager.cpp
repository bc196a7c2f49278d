// texture_manager.cpp -- placeholder until the pictures exist: loading is
// complete at once.
#include "textures/texture_manager.h"

TextureManager* gTextureManager = nullptr;

TextureManager::TextureManager() { gTextureManager = this; }

TextureManager::~TextureManager() {
    if (gTextureManager == this) gTextureManager = nullptr;
}

bool TextureManager::Init() { return true; }

uint32_t TextureManager::LoadStep() { return 1000; }
