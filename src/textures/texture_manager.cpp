// texture_manager.cpp -- the twenty pictures: opened at start-up, decoded a
// slice per pass, looked up by key.
#include "textures/texture_manager.h"

#include <cassert>

#include "data/messages.h"
#include "platform/platform.h"
#include "textures/texture.h"

// A fixed table of picture files is turned into textures and loaded a slice at a time. Init counts
// the table up to its null-key row, then creates and names one texture per row; it must run before
// LoadStep. Each LoadStep call advances the current texture by one Step, uploads it once it
// reports 255, then moves to the next. It returns overall progress in thousandths. Find looks
// textures up by key, ignoring ASCII case.
TextureManager* gTextureManager = nullptr;

const TextureEntry TextureTable[] = {
    {"Data/Korvan10.tga", kTextureTgaFile, "Korvan10Text"},
    {"Data/logo5.tga", kTextureTgaFile, "logo5Tga"},
    {"Data/logo6.tga", kTextureTgaFile, "logo6Tga"},
    {"Data/logo7.tga", kTextureTgaFile, "logo7Tga"},
    {"Data/logo8.tga", kTextureTgaFile, "logo8Tga"},
    {"Data/logo9.tga", kTextureTgaFile, "logo9Tga"},
    {"Data/logo10.tga", kTextureTgaFile, "logo10Tga"},
    {"Data/Korvan10InitGFX.tga", kTextureTgaFile, "Korvan10InitGFX"},
    {"Data/Grid.tga", kTextureTgaFile, "GridTGA"},
    {"Data/music.tga", kTextureTgaFile, "musicTGA"},
    {"Data/code.tga", kTextureTgaFile, "codeTGA"},
    {"Data/gfx.tga", kTextureTgaFile, "gfxTGA"},
    {"Data/orvel.tga", kTextureTgaFile, "orvelTGA"},
    {"Data/pim.tga", kTextureTgaFile, "pimTGA"},
    {"Data/quellart.tga", kTextureTgaFile, "quellartTGA"},
    {"Data/rostik.tga", kTextureTgaFile, "rostikTGA"},
    {"Data/mavo.tga", kTextureTgaFile, "mavoTGA"},
    {"Data/vorlane.tga", kTextureTgaFile, "vorlaneTGA"},
    {"Data/korvan.tga", kTextureTgaFile, "korvan10TGA"},
    {"Data/invtro.tga", kTextureTgaFile, "invtroTGA"},
    {nullptr, 0, nullptr},
};

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    // Equal only when both strings end together, so a key that is a prefix of another does not
    // match.
    return *a == *b;
}

bool loadable(uint32_t kind) { return kind == kTextureTgaFile || kind == kTextureMemory; }

}  // namespace

TextureManager::TextureManager()
    : table(TextureTable), entries(nullptr), totalUnits(0), doneUnits(0), stepProgress(0), current(0), count(0) {
    gTextureManager = this;
}

TextureManager::~TextureManager() {
    if (entries) {
        for (uint32_t i = 0; i < count; i++) delete entries[i];
        delete[] entries;
    }
    // Cleared only while it still points at this instance, so destroying an older manager leaves a
    // newer one registered.
    if (gTextureManager == this) gTextureManager = nullptr;
}

bool TextureManager::Init() {
    size_t rows = 0;
    while (rows < 255 && table[rows].key) rows++;
    count = static_cast<uint8_t>(rows);
    // Value-initialised, so slots that Init never reaches after an unknown kind stay null. The
    // destructor deletes all count slots, and deleting null does nothing.
    entries = new Texture*[count > 0 ? count : 1]();
    // Each texture is worth 255 progress units, the range of Step.
    totalUnits = count * 255u;

    for (uint32_t i = 0; i < count; i++) {
        const TextureEntry& row = table[i];
        Texture* texture = nullptr;
        if (row.kind == kTextureTgaFile) {
            TgaFileTexture* tga = new TgaFileTexture();
            tga->Open(row.path);  // a missing or unusable file stays blank
            texture = tga;
        } else if (row.kind == kTextureMemory) {
            MemoryTexture* memory = new MemoryTexture();
            memory->LoadFromMemory(reinterpret_cast<const uint8_t*>(row.path), true);
            texture = memory;
        } else {
            platform::ShowMessage(msg::kTextureLoadCaption, row.key, platform::MessageIcon::Exclamation);
            return false;
        }
        entries[i] = texture;
        texture->GenName();
    }
    return true;
}

uint32_t TextureManager::LoadStep() {
    if (current < count) {
        // A missing or unsteppable entry reports completion, so the loading loop ends instead of
        // waiting on it.
        if (!loadable(table[current].kind) || !entries[current]) return 1000;
        Texture* texture = entries[current];
        uint8_t p = texture->Step();
        stepProgress = p;
        if (p == 255) {
            texture->Upload(true);
            stepProgress = 0;
            current++;
        }
    }
    // An empty table has nothing to wait for.
    if (totalUnits == 0) return 1000;
    // With 20 entries (5100 units), three uploaded and the fourth at 128: 3*255+128 = 893, and
    // 893*1000/5100 = 175. Once current reaches count this gives exactly 1000.
    doneUnits = current * 255u + stepProgress;
    return doneUnits * 1000u / totalUnits;
}

Texture* TextureManager::Find(const char* key) {
    assert(key);
    for (uint32_t i = 0; i < count; i++)
        if (equalsIgnoringCase(table[i].key, key)) return entries ? entries[i] : nullptr;
    platform::ShowMessage(msg::kTextureNotFoundCaption, key, platform::MessageIcon::Exclamation);
    return nullptr;
}
