// texture_manager.cpp -- placeholder until the pictures exist: loading is
// complete at once and no texture is found.
#include "textures/texture_manager.h"

TextureManager* gTextureManager = nullptr;

const TextureEntry TextureTable[] = {{nullptr, 0, nullptr}};

TextureManager::TextureManager()
    : table(TextureTable), entries(nullptr), totalUnits(0), doneUnits(0), stepProgress(0), current(0), count(0) {
    gTextureManager = this;
}

TextureManager::~TextureManager() {
    if (gTextureManager == this) gTextureManager = nullptr;
}

bool TextureManager::Init() { return true; }

uint32_t TextureManager::LoadStep() { return 1000; }

Texture* TextureManager::Find(const char*) { return nullptr; }
