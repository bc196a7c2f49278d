// yuv.cpp -- RGBA to I420 with 16-bit fixed-point weights.
#include "yuv.h"

namespace capture {

namespace {

// BT.601 weights scaled to the video range, times 65 536. Each row of U and
// V sums to zero, so every grey has U = V = 128 exactly; Y's sum to 219/255,
// so black is 16 and white 235.
constexpr int32_t kYr = 16829, kYg = 33039, kYb = 6416;
constexpr int32_t kUr = -9714, kUg = -19070, kUb = 28784;
constexpr int32_t kVr = 28784, kVg = -24103, kVb = -4681;

inline uint8_t luma(const uint8_t* p) {
    return static_cast<uint8_t>((kYr * p[0] + kYg * p[1] + kYb * p[2] + (16 << 16) + (1 << 15)) >> 16);
}

}  // namespace

void RgbaToI420(const uint8_t* rgba, int width, int height, uint8_t* y, uint8_t* u, uint8_t* v) {
    const int stride = width * 4;
    for (int row = 0; row < height; row += 2) {
        const uint8_t* top = rgba + static_cast<long>(row) * stride;
        const uint8_t* bottom = top + stride;
        uint8_t* yTop = y + static_cast<long>(row) * width;
        uint8_t* yBottom = yTop + width;
        uint8_t* uRow = u + static_cast<long>(row / 2) * (width / 2);
        uint8_t* vRow = v + static_cast<long>(row / 2) * (width / 2);
        for (int x = 0; x < width; x += 2) {
            const uint8_t* a = top + x * 4;
            const uint8_t* b = bottom + x * 4;
            yTop[x] = luma(a);
            yTop[x + 1] = luma(a + 4);
            yBottom[x] = luma(b);
            yBottom[x + 1] = luma(b + 4);
            // Sums of four pixels: the weights' scale grows by 4, the shift
            // by 2. The offset keeps the sum positive, so the shift rounds.
            const int32_t r = a[0] + a[4] + b[0] + b[4];
            const int32_t g = a[1] + a[5] + b[1] + b[5];
            const int32_t bl = a[2] + a[6] + b[2] + b[6];
            uRow[x / 2] = static_cast<uint8_t>((kUr * r + kUg * g + kUb * bl + (128 << 18) + (1 << 17)) >> 18);
            vRow[x / 2] = static_cast<uint8_t>((kVr * r + kVg * g + kVb * bl + (128 << 18) + (1 << 17)) >> 18);
        }
    }
}

}  // namespace capture
