// pictures.h -- the program's embedded pictures, written by tools/picgen.
#pragma once

#include <cstdint>

// Loading banner: u32 width 256, u32 height 32, then blue, green, red, alpha
// bytes per pixel, top row first.
constexpr int kBannerWidth = 256;
constexpr int kBannerHeight = 32;
extern const uint8_t bannerData[8 + kBannerWidth * kBannerHeight * 4];

// Font strip: u16 width 32, u16 height 1568, then one coverage byte per
// pixel, top row first; 49 glyphs of 32 x 32 in the font's charset order.
extern const uint8_t fontData[4 + 32 * 1568];

// Window icon: 32 x 32 pixels of 0xAARRGGBB, top row first, 16 colours.
constexpr int kIconSize = 32;
extern const uint32_t iconPixels[kIconSize * kIconSize];

// Dialog picture: 78 x 65 indices into a 16-colour palette of 0x00RRGGBB,
// top row first.
constexpr int kDialogPictureWidth = 78;
constexpr int kDialogPictureHeight = 65;
extern const uint32_t dialogPalette[16];
extern const uint8_t dialogPixels[kDialogPictureWidth * kDialogPictureHeight];
