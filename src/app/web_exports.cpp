// web_exports.cpp -- what the browser page reads of the program itself (the
// browser build only): the record of the frame it is about to present.
#include <emscripten.h>

#include "effects/effect.h"

// The page's backend reads it at each present: a new frame count means the
// show drew the frame on the canvas, at this position and song time.
extern "C" EMSCRIPTEN_KEEPALIVE const FrameRecord* invtro_frame_record() {
    static const FrameRecord kNone = {0, 0, 0};
    return gEffectSystem ? &gEffectSystem->drawn : &kNone;
}
