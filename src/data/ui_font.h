// ui_font.h -- the small plain font of the dialog and the message boxes,
// written by tools/picgen: the printable ASCII characters, hinted and
// rasterised at about the size of a system dialog font.
#pragma once

#include <cstdint>

// One character: a coverage box (one byte per pixel, top row first) placed
// `left` pixels right of the pen and with its top row `top` pixels above
// the baseline; the pen then moves `advance` pixels.
struct UiGlyph {
    uint8_t advance;
    int8_t left;
    int8_t top;
    uint8_t width;
    uint8_t height;
    uint16_t offset;  // into coverage
};

struct UiFont {
    int ascent;      // baseline below the top of a line, pixels
    int lineHeight;  // pixels from one baseline to the next
    int first;       // the code of glyphs[0]
    int count;
    const UiGlyph* glyphs;
    const uint8_t* coverage;
};

extern const UiFont uiFont;
