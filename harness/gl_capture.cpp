// gl_capture.cpp -- pixels read back from the GL buffer being drawn.
#include "harness/gl_capture.h"

#include <algorithm>

#include "platform/gl.h"

namespace testgl {

namespace {

void selectDrawBuffer() {
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

}  // namespace

uint32_t ReadPixel(int x, int y) {
    selectDrawBuffer();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    uint8_t p[4] = {0, 0, 0, 0};
    glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void ReadFrame(std::vector<uint8_t>* frame, int width, int height) {
    selectDrawBuffer();
    const size_t row = static_cast<size_t>(width) * 4;
    frame->resize(row * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame->data());
    // GL's rows run bottom up; swapped in place, so that a capture reading
    // every frame into the same buffer allocates nothing per frame.
    uint8_t* bytes = frame->data();
    for (int y = 0; y < height / 2; y++)
        std::swap_ranges(bytes + y * row, bytes + (y + 1) * row, bytes + (height - 1 - y) * row);
}

std::vector<uint8_t> ReadFrame(int width, int height) {
    std::vector<uint8_t> frame;
    ReadFrame(&frame, width, height);
    return frame;
}

}  // namespace testgl
