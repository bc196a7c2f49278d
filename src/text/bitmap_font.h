// bitmap_font.h -- turns strings of the program's own font into textures.
#pragma once

class BitmapFont {
public:
    BitmapFont() = default;
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
};
