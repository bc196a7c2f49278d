// mixer.cpp -- resamples the active voices into the float mix buffer and
// converts finished blocks to clipped 16-bit PCM.
#include "sound/mixer.h"

#include <cmath>
#include <cstring>

#include "sound/song.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define INVTRO_MIXER_AVX2 1
#include <immintrin.h>
#endif

namespace {

// Positions and steps are 32.32 fixed point frames held in 64 bits. Signed,
// because a backward run may overshoot below frame 0 before it is mirrored.
constexpr float kFractionScale = 1.0f / 2147483648.0f;  // 2^-31
constexpr float kInv255 = 1.0f / 255.0f;

// One interpolated sample at 32.32 position pos; the data always holds one
// readable frame past every position we mix at (guard sample or padding).
inline float sampleAt(const int16_t* data, int64_t pos) {
    const uint32_t p = static_cast<uint32_t>(pos >> 32);
    const float a = data[p];
    const float b = data[p + 1];
    const float f = static_cast<float>(static_cast<uint32_t>(pos) >> 1) * kFractionScale;
    return a + (b - a) * f;
}

// Constant gains, two frames per iteration: the portable loop, used where
// the processor has no AVX2 (and by tests, to check the vector loop).
int64_t mixConstant(const int16_t* data, int64_t pos, int64_t delta, float* out, int32_t n, float gainLeft,
                    float gainRight) {
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const float s0 = sampleAt(data, pos);
        const float s1 = sampleAt(data, pos + delta);
        pos += 2 * delta;
        out[0] += s0 * gainLeft;
        out[1] += s0 * gainRight;
        out[2] += s1 * gainLeft;
        out[3] += s1 * gainRight;
        out += 4;
    }
    if (i < n) {
        const float s = sampleAt(data, pos);
        pos += delta;
        out[0] += s * gainLeft;
        out[1] += s * gainRight;
    }
    return pos;
}

#if INVTRO_MIXER_AVX2
// Eight frames from `at` as 32-bit integers.
__attribute__((target("avx2"))) inline __m256i widen(const int16_t* at) {
    return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// Frame at + rel of sixteen frames from `at`, per lane, as floats; `upper`
// has the sign bit set where rel is below 8.
__attribute__((target("avx2"))) inline __m256 pickFromSixteen(const int16_t* at, __m256i rel, __m256 upper) {
    const __m256 lo = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(widen(at), rel));
    const __m256 hi = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(widen(at + 8), rel));
    return _mm256_cvtepi32_ps(_mm256_castps_si256(_mm256_blendv_ps(hi, lo, upper)));
}

// The low pairs (left, right gains of one frame) of four frames in order.
__attribute__((target("avx2"))) inline __m256 fourGainPairs(__m128 a, __m128 b, __m128 c, __m128 d) {
    const __m128 ab = _mm_castpd_ps(_mm_unpacklo_pd(_mm_castps_pd(a), _mm_castps_pd(b)));
    const __m128 cd = _mm_castpd_ps(_mm_unpacklo_pd(_mm_castps_pd(c), _mm_castps_pd(d)));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(ab), cd, 1);
}

// The mixing loops eight frames at a time, the last group masked so that
// short segments (tight loops) need no scalar tail. Same operations in the
// same order as sampleAt, mixConstant and mixRamp (and no FMA), so the
// result is bit for bit the scalar one.
//
// kWindow 1: the step is at most one frame, so the eight frames of a group
// read from nine consecutive sample frames. Two plain loads and a lane
// permute then fetch what a gather would, much more cheaply. The lowest
// frame a group reads is one that a live frame of the group plays at, so
// the nine frames lie within the data and its 8 frames of padding.
// kWindow 2: steps up to two frames read seventeen frames, which may run
// past the padding at the end of the data: such groups gather instead.
// kWindow 0: larger steps gather.
//
// kRamp: the gains step per frame as in mixRamp. The levels are a chain of
// additions, one per frame, which must stay in that order; the chain runs
// on a [left, right] pair, whose successive values are the interleaved
// gains of successive frames.
template <int kWindow, bool kRamp>
__attribute__((target("avx2"))) int64_t mixAvx2(const int16_t* data, int64_t lastReadable, int64_t pos, int64_t delta,
                                                 float* out, int32_t n, float* levelLeft, float* levelRight,
                                                 float stepLeft, float stepRight) {
    // Lane k plays frame kOrder[k] of the group: then unpacking pairs of
    // lanes yields frames 0..3 and 4..7 each in one piece. The position of
    // each lane is kept as a 32-bit frame index and a 32-bit fraction.
    constexpr int32_t kOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    int32_t indices[8];
    uint32_t fractions[8];
    for (int k = 0; k < 8; k++) {
        const int64_t p = pos + kOrder[k] * delta;
        indices[k] = static_cast<int32_t>(p >> 32);
        fractions[k] = static_cast<uint32_t>(p);
    }
    __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices));
    __m256i frac = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fractions));
    // Eight frames on: the fraction wraps with a carry into the index.
    const int64_t groupStep = 8 * delta;
    const __m256i fracStep = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(groupStep)));
    const __m256i indexStepPlusOne = _mm256_set1_epi32(static_cast<int32_t>(groupStep >> 32) + 1);
    const __m256i laneFrames = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i lowFrames = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i highFrames = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    const __m256 scale = _mm256_set1_ps(kFractionScale);
    const __m256 gl = _mm256_set1_ps(*levelLeft);
    const __m256 gr = _mm256_set1_ps(*levelRight);
    __m128 level = _mm_setr_ps(*levelLeft, *levelRight, 0.0f, 0.0f);
    const __m128 levelStep = _mm_setr_ps(stepLeft, stepRight, 0.0f, 0.0f);
    const int* base = reinterpret_cast<const int*>(data);
    int64_t groupPos = pos;  // position of the group's first frame
    for (int32_t i = 0; i < n; i += 8) {
        const int32_t left = n - i;
        const int32_t live = left >= 8 ? 8 : left;
        __m256 s0, s1;
        // The lowest frame read: the first frame's going forward, the last
        // live frame's going backward.
        const int64_t lowest = delta >= 0 ? groupPos : groupPos + (live - 1) * delta;
        const int32_t low = static_cast<int32_t>(lowest >> 32);
        groupPos += 8 * delta;
        if (kWindow == 1) {
            const __m256i rel = _mm256_sub_epi32(index, _mm256_set1_epi32(low));
            s0 = _mm256_cvtepi32_ps(_mm256_permutevar8x32_epi32(widen(data + low), rel));
            s1 = _mm256_cvtepi32_ps(_mm256_permutevar8x32_epi32(widen(data + low + 1), rel));
        } else if (kWindow == 2 && low + 16 <= lastReadable) {
            // Frames low..low + 15 in two halves; a lane takes the upper
            // half where its offset is 8 or more.
            const __m256i rel = _mm256_sub_epi32(index, _mm256_set1_epi32(low));
            const __m256 upper = _mm256_castsi256_ps(_mm256_sub_epi32(rel, _mm256_set1_epi32(8)));
            s0 = pickFromSixteen(data + low, rel, upper);
            s1 = pickFromSixteen(data + low + 1, rel, upper);
        } else {
            // One 32-bit load per frame fetches d[p] (low) and d[p + 1].
            __m256i pair;
            if (left >= 8) {
                pair = _mm256_i32gather_epi32(base, index, 2);
            } else {
                // Frames past the segment may lie past the data: not read.
                const __m256i liveLanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), laneFrames);
                pair = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, liveLanes, 2);
            }
            s0 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16));
            s1 = _mm256_cvtepi32_ps(_mm256_srai_epi32(pair, 16));
        }
        const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(frac, 1)), scale);
        const __m256 s = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_sub_ps(s1, s0), f));
        __m256 first, second;  // frames 0..3 and 4..7, interleaved left, right
        if (kRamp) {
            // Gains of the live frames, each pair one step on from the last.
            __m128 g[8];
            for (int32_t j = 0; j < 8; j++) {
                if (j < live) {
                    g[j] = level;
                    level = _mm_add_ps(level, levelStep);
                } else {
                    g[j] = _mm_setzero_ps();
                }
            }
            const __m256 g0 = fourGainPairs(g[0], g[1], g[2], g[3]);
            const __m256 g1 = fourGainPairs(g[4], g[5], g[6], g[7]);
            first = _mm256_mul_ps(_mm256_unpacklo_ps(s, s), g0);
            second = _mm256_mul_ps(_mm256_unpackhi_ps(s, s), g1);
        } else {
            const __m256 l = _mm256_mul_ps(s, gl);
            const __m256 r = _mm256_mul_ps(s, gr);
            first = _mm256_unpacklo_ps(l, r);
            second = _mm256_unpackhi_ps(l, r);
        }
        if (left >= 8) {
            _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), first));
            _mm256_storeu_ps(out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8), second));
        } else {
            const __m256i leftV = _mm256_set1_epi32(left);
            const __m256i m0 = _mm256_cmpgt_epi32(leftV, lowFrames);
            const __m256i m1 = _mm256_cmpgt_epi32(leftV, highFrames);
            _mm256_maskstore_ps(out, m0, _mm256_add_ps(_mm256_maskload_ps(out, m0), first));
            _mm256_maskstore_ps(out + 8, m1, _mm256_add_ps(_mm256_maskload_ps(out + 8, m1), second));
        }
        out += 16;
        const __m256i nextFrac = _mm256_add_epi32(frac, fracStep);
        const __m256i noCarry = _mm256_cmpeq_epi32(_mm256_max_epu32(nextFrac, frac), nextFrac);
        index = _mm256_add_epi32(_mm256_add_epi32(index, indexStepPlusOne), noCarry);
        frac = nextFrac;
    }
    if (kRamp) {
        *levelLeft = _mm_cvtss_f32(level);
        *levelRight = _mm_cvtss_f32(_mm_shuffle_ps(level, level, 1));
    }
    return pos + static_cast<int64_t>(n) * delta;
}

template <bool kRamp>
__attribute__((target("avx2"))) int64_t mixAvx2Any(const int16_t* data, int64_t lastReadable, int64_t pos,
                                                    int64_t delta, float* out, int32_t n, float* levelLeft,
                                                    float* levelRight, float stepLeft, float stepRight) {
    constexpr int64_t kOneFrame = int64_t{1} << 32;
    const int64_t size = delta < 0 ? -delta : delta;
    if (size <= kOneFrame) {
        return mixAvx2<1, kRamp>(data, lastReadable, pos, delta, out, n, levelLeft, levelRight, stepLeft, stepRight);
    }
    if (size <= 2 * kOneFrame) {
        return mixAvx2<2, kRamp>(data, lastReadable, pos, delta, out, n, levelLeft, levelRight, stepLeft, stepRight);
    }
    return mixAvx2<0, kRamp>(data, lastReadable, pos, delta, out, n, levelLeft, levelRight, stepLeft, stepRight);
}

bool detectAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool gUseAvx2 = detectAvx2();
#endif

#if INVTRO_MIXER_AVX2
// Below this many frames the vector loop's setup costs more than it saves
// (tiny loops at high steps mix a frame or two per segment).
constexpr int32_t kMinVectorFrames = 4;
#endif

int64_t mixConstantBest(const int16_t* data, int64_t lastReadable, int64_t pos, int64_t delta, float* out, int32_t n,
                        float gainLeft, float gainRight) {
#if INVTRO_MIXER_AVX2
    if (gUseAvx2 && n >= kMinVectorFrames) return mixAvx2Any<false>(data, lastReadable, pos, delta, out, n, &gainLeft, &gainRight, 0.0f, 0.0f);
#else
    (void)lastReadable;
#endif
    return mixConstant(data, pos, delta, out, n, gainLeft, gainRight);
}

// Ramping gains, one frame per iteration; levels are fractions of 255.
int64_t mixRamp(const int16_t* data, int64_t pos, int64_t delta, float* out, int32_t n, float* levelLeft,
                float* levelRight, float stepLeft, float stepRight) {
    float l = *levelLeft;
    float r = *levelRight;
    for (int32_t i = 0; i < n; i++) {
        const float s = sampleAt(data, pos);
        pos += delta;
        out[0] += s * l;
        out[1] += s * r;
        out += 2;
        l += stepLeft;
        r += stepRight;
    }
    *levelLeft = l;
    *levelRight = r;
    return pos;
}

int64_t mixRampBest(const int16_t* data, int64_t lastReadable, int64_t pos, int64_t delta, float* out, int32_t n,
                    float* levelLeft, float* levelRight, float stepLeft, float stepRight) {
#if INVTRO_MIXER_AVX2
    if (gUseAvx2 && n >= kMinVectorFrames) {
        return mixAvx2Any<true>(data, lastReadable, pos, delta, out, n, levelLeft, levelRight, stepLeft, stepRight);
    }
#else
    (void)lastReadable;
#endif
    return mixRamp(data, pos, delta, out, n, levelLeft, levelRight, stepLeft, stepRight);
}

// Frames until the run crosses `distance` (32.32) at `step`: ceil(d / s).
// Computed exactly in 64 bits, which keeps loop points exact for any step.
inline uint64_t framesToBoundary(uint64_t distance, uint64_t step) {
    return distance / step + (distance % step != 0 ? 1 : 0);
}

// Starts, continues or ends the voice's volume ramp for the next segment.
void updateRamp(MixVoice& v, float invRampFrames) {
    if (v.rampFramesLeft != 0 && v.leftTarget == v.rampLeftTarget && v.rightTarget == v.rampRightTarget) return;
    v.rampLeftTarget = v.leftTarget;
    v.rampRightTarget = v.rightTarget;
    if (v.leftTarget == v.leftLevel && v.rightTarget == v.rightLevel) {
        // Nothing to ramp: play at the targets from here on.
        v.rampFramesLeft = 0;
        v.leftRampStep = v.rightRampStep = 0.0f;
        return;
    }
    v.leftRampStep = (v.leftTarget - v.leftLevel) * kInv255 * invRampFrames;
    v.rightRampStep = (v.rightTarget - v.rightLevel) * kInv255 * invRampFrames;
    v.rampFramesLeft = RampFrames();
}

// Brings an overshoot past a ping-pong turn within two loop lengths: the
// run repeats every two lengths, and at the highest steps on a tiny loop
// mirroring the whole way would cost one turn per loop length.
inline int64_t foldPingPong(int64_t pos, int64_t startFP, int64_t endFP, bool backward) {
    const int64_t period = 2 * (endFP - startFP);
    if (!backward && pos - endFP >= period) return endFP + (pos - endFP) % period;
    if (backward && startFP - pos >= period) return startFP - (startFP - pos) % period;
    return pos;
}

void mixVoice(MixVoice& v, float* out, int32_t frames, float invRampFrames) {
    const XmSample* s = v.sample;
    // Loop bounds, clamped to the data so that no run reads past the
    // allocation (length frames plus padding) whatever the sample says.
    uint64_t end = static_cast<uint64_t>(s->loopStart) + s->loopLength;
    if (end > s->length) end = s->length;
    const uint64_t start = s->loopStart < end ? s->loopStart : 0;
    const bool pingPong = s->loopType == 4 && start < end;
    const bool forwardLoop = s->loopType == 2 && start < end;
    if (!pingPong && !forwardLoop) end = s->length;
    if (!s->data) end = 0;  // nothing to read: stop at once

    // The data holds 8 frames of padding behind the last frame.
    const int64_t lastReadable = static_cast<int64_t>(s->length) + 7;
    const int64_t startFP = static_cast<int64_t>(start << 32);
    const int64_t endFP = static_cast<int64_t>(end << 32);
    const uint64_t step = (static_cast<uint64_t>(v.stepInteger) << 32) | v.stepFraction;
    int64_t pos = static_cast<int64_t>((static_cast<uint64_t>(v.position) << 32) | v.positionFraction);
    bool backward = pingPong && v.direction == 2;

    int32_t remaining = frames;
    while (true) {
        // The segment: the frames left, cut at the loop boundary (or the
        // sample's end) when the run reaches it in the running direction.
        int32_t n = remaining;
        const int64_t distance = backward ? pos - startFP : endFP - pos;
        bool atBoundary = false;
        if (distance <= 0) {
            n = 0;
            atBoundary = true;
        } else if (step != 0) {
            // The boundary lies within n frames exactly when distance <=
            // n x step; most segments end with the span, and then no
            // division is needed (n is bounded so that the product fits).
            const bool beyond = n < (1 << 23) && static_cast<uint64_t>(distance) > static_cast<uint64_t>(n) * step;
            if (!beyond) {
                const uint64_t k = framesToBoundary(static_cast<uint64_t>(distance), step);
                if (k <= static_cast<uint64_t>(n)) {
                    n = static_cast<int32_t>(k);
                    atBoundary = true;
                }
            }
        }

        // Volume ramp: start, continue or end it; a running ramp may cut
        // the segment short.
        updateRamp(v, invRampFrames);
        const bool ramping = v.rampFramesLeft != 0;
        if (ramping && n > v.rampFramesLeft) {
            n = v.rampFramesLeft;
            atBoundary = false;
        }

        // Mix the segment's frames into the buffer.
        const int64_t delta = backward ? -static_cast<int64_t>(step) : static_cast<int64_t>(step);
        if (n > 0) {
            if (ramping) {
                float l = v.leftLevel * kInv255;
                float r = v.rightLevel * kInv255;
                pos = mixRampBest(s->data, lastReadable, pos, delta, out, n, &l, &r, v.leftRampStep, v.rightRampStep);
                // Levels back in target units; snap at the end of the ramp.
                v.leftLevel = l * 255.0f;
                v.rightLevel = r * 255.0f;
                v.rampFramesLeft -= n;
                if (v.rampFramesLeft == 0) {
                    v.leftRampStep = v.rightRampStep = 0.0f;
                    v.leftLevel = v.leftTarget;
                    v.rightLevel = v.rightTarget;
                }
            } else if (v.leftTarget == 0 && v.rightTarget == 0) {
                // Silent: a voice that a new note left behind is done; one
                // that its channel still owns may be turned up again.
                if (v.released) {
                    v.sample = nullptr;
                    return;
                }
                pos += delta * n;
            } else {
                pos = mixConstantBest(s->data, lastReadable, pos, delta, out, n, v.leftTarget * kInv255,
                                      v.rightTarget * kInv255);
            }
            out += 2 * n;
            remaining -= n;
        }

        // At the boundary: wrap a forward loop, turn a ping-pong loop, or
        // stop an unlooped sample.
        if (atBoundary) {
            if (forwardLoop) {
                const int64_t length = endFP - startFP;
                const int64_t over = pos - endFP;
                pos = startFP + (over < length ? over : over % length);
            } else if (pingPong) {
                pos = foldPingPong(pos, startFP, endFP, backward);
                // Mirror until inside; the 2^-32 keeps the turn point itself
                // out of the new run. A turn at the start never goes below
                // it (with a loop starting at 0 it would read frame -1).
                while (true) {
                    if (!backward && pos >= endFP) {
                        pos = 2 * endFP - pos - 1;
                        backward = true;
                    } else if (backward && pos <= startFP) {
                        pos = 2 * startFP - pos - 1;
                        if (pos < startFP) pos = startFP;
                        backward = false;
                    } else {
                        break;
                    }
                }
            } else {
                v.position = 0;
                v.positionFraction = 0;
                v.sample = nullptr;
                return;
            }
        }
        if (remaining <= 0) break;
    }
    // Where the next span goes on from.
    v.position = static_cast<uint32_t>(static_cast<uint64_t>(pos) >> 32);
    v.positionFraction = static_cast<uint32_t>(pos);
    v.direction = backward ? 2 : 1;
}

}  // namespace

void MixVoices(float* destination, int32_t frames) {
    if (frames <= 0 || !destination) return;
    const float invRampFrames = 1.0f / static_cast<float>(RampFrames());
    for (int slot = 0; slot < kMixedVoiceSlots; slot++) {
        MixVoice& v = gVoices[slot];
        if (v.sample) mixVoice(v, destination, frames, invRampFrames);
    }
}

bool SetVectorMixing(bool enable) {
#if INVTRO_MIXER_AVX2
    gUseAvx2 = enable && detectAvx2();
    return gUseAvx2;
#else
    (void)enable;
    return false;
#endif
}

void ConvertBlock(int16_t* pcm, const float* mix, int32_t frames) {
    if (frames <= 0 || !pcm || !mix) return;
    const int32_t count = frames * 2;
    int32_t i = 0;
#if defined(__SSE2__)
    // cvtps2dq rounds half to even in the default rounding mode; clamping
    // first keeps huge values from turning into INT_MIN.
    const __m128 lo = _mm_set1_ps(-32768.0f);
    const __m128 hi = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i), lo), hi);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i + 4), lo), hi);
        const __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + i), packed);
    }
#endif
    for (; i < count; i++) {
        float v = mix[i];
        if (!(v > -32768.0f)) v = -32768.0f;  // also catches NaN
        if (v > 32767.0f) v = 32767.0f;
        pcm[i] = static_cast<int16_t>(std::nearbyint(v));
    }
}
