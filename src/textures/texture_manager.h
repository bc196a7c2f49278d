// texture_manager.h -- the table of named pictures and their loading.
#pragma once

#include <cstdint>

class Texture;

enum TextureKind : uint32_t {
    kTextureTgaFile = 1,  // path: a TGA file
    kTextureMemory = 2,   // path: points to a raw image in memory
};

struct TextureEntry {
    const char* path;
    uint32_t kind;
    const char* key;
};

// The program's pictures, in loading order; ends at the first null key.
extern const TextureEntry TextureTable[];

class TextureManager {
public:
    TextureManager();
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Creates and opens every texture of the table.
    bool Init();
    // One decoding slice; progress 0..1000.
    uint32_t LoadStep();
    // Case-insensitive lookup; null (and a message) when absent.
    Texture* Find(const char* key);

    // The table this manager loads (TextureTable unless a test sets another
    // before Init).
    const TextureEntry* table;
    Texture** entries;
    uint32_t totalUnits;
    uint32_t doneUnits;
    uint8_t stepProgress;
    uint8_t current;
    uint8_t count;
};

extern TextureManager* gTextureManager;
