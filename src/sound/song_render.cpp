// song_render.cpp -- songs rendered block by block for tools and
// benchmarks, through the output ring on the virtual device.
#include "sound/song_render.h"

#include "platform/platform.h"
#include "sound/output.h"

const int16_t* RenderBlock(uint64_t block) {
    const uint32_t blockFrames = OutputBlockFrames();
    if (!OutputDevice() || blockFrames == 0 || !OutputBuffer()) return nullptr;
    // With the cursor at the start of block k, the ring slot k holds music
    // block k and the queries describe it.
    platform::SetVirtualAudioPosition(OutputDevice(), block * blockFrames * 4);
    OutputCatchUp();
    return OutputBuffer() + (block % OutputBlockCount()) * blockFrames * 2;
}
