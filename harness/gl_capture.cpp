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

std::vector<uint8_t> ReadFrame(int width, int height) {
    selectDrawBuffer();
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> frame(bottomUp.size());
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; y++)
        std::copy_n(bottomUp.begin() + static_cast<long>((height - 1 - y) * row), row,
                    frame.begin() + static_cast<long>(y * row));
    return frame;
}

}  // namespace testgl
