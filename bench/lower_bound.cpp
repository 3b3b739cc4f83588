// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Bare projection-and-count loops, the floor the estimator's scoring pass is measured against. Built with the
 * library's flags (GCC or Clang: the vector loop uses their vector extensions, as the library does).
 */
#include "lower_bound.h"

#include <cstring>

#include "ransac/inlier_kernels.h"

namespace TreskBench {
namespace {

// The test stays in squared pixels, so no square root is taken, and one reciprocal serves both
// axes, which keeps it at one division per point. With the identity model, (10, 20) paired with
// (13, 24) gives u = -3, v = -4 and 25, which counts at thresholdSquared 25 because the bound is
// inclusive.
inline int32_t Within(const double *h, double x, double y, double bigX, double bigY, double thresholdSquared)
{
    const double w = 1.0 / (h[6] * x + h[7] * y + 1.0);
    const double u = (h[2] + (h[0] * x + h[1] * y)) * w - bigX;
    const double v = (h[5] + (h[3] * x + h[4] * y)) * w - bigY;
    return (u * u + v * v <= thresholdSquared) ? 1 : 0;
}

} // namespace

int32_t CountWithinThreshold(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                             double thresholdSquared)
{
    // Adding the 0 or 1 from Within needs no branch on the verdict; a count of zero or less gives
    // 0.
    int32_t within = 0;
    for (int32_t k = 0; k < count; ++k) {
        within += Within(model, pairs.srcX[k], pairs.srcY[k], pairs.dstX[k], pairs.dstY[k], thresholdSquared);
    }
    return within;
}

namespace {

constexpr int32_t MODEL_TERMS = 8; /* h0 .. h7; h8 is taken as 1 */
using Lanes2 = double __attribute__((vector_size(2 * sizeof(double))));
using Lanes4 = double __attribute__((vector_size(4 * sizeof(double))));

// LANES must equal the number of doubles in V. Forced inlining compiles this body with the
// caller's instruction set, so within CountWide on x86-64 the four-lane arithmetic can use AVX2.
template <typename V, int32_t LANES>
__attribute__((always_inline)) inline int32_t CountLanes(const double *model, const HalCamera::OrbInfo &pairs,
                                                         int32_t count, double thresholdSquared)
{
    using Verdict = decltype(V {} <= V {});
    // Each coefficient is repeated across a whole vector, so one vector operation applies it to
    // LANES pairs.
    V h[MODEL_TERMS];
    V one;
    V t2;
    for (int32_t lane = 0; lane < LANES; ++lane) {
        for (int32_t i = 0; i < MODEL_TERMS; ++i) {
            h[i][lane] = model[i];
        }
        one[lane] = 1.0;
        t2[lane] = thresholdSquared;
    }
    Verdict within {};
    int32_t k = 0;
    // Only full groups are taken: with count 10 and four lanes, k runs 0, 4 and stops at 8,
    // leaving pairs 8 and 9 to the scalar loop. No load reaches past count.
    for (; k + LANES <= count; k += LANES) {
        V x;
        V y;
        V bigX;
        V bigY;
        // Copying through memcpy puts no vector alignment demand on the address srcX + k.
        std::memcpy(&x, pairs.srcX + k, sizeof(V));
        std::memcpy(&y, pairs.srcY + k, sizeof(V));
        std::memcpy(&bigX, pairs.dstX + k, sizeof(V));
        std::memcpy(&bigY, pairs.dstY + k, sizeof(V));
        const V w = one / (h[6] * x + h[7] * y + one);
        const V u = (h[2] + (h[0] * x + h[1] * y)) * w - bigX;
        const V v = (h[5] + (h[3] * x + h[4] * y)) * w - bigY;
        // A vector comparison yields -1 in a lane that holds and 0 in one that doesn't, so
        // subtracting it adds one per pair within the threshold.
        within -= (u * u + v * v <= t2);
    }
    int32_t total = 0;
    for (int32_t lane = 0; lane < LANES; ++lane) {
        total += static_cast<int32_t>(within[lane]);
    }
    for (; k < count; ++k) {
        total += Within(model, pairs.srcX[k], pairs.srcY[k], pairs.dstX[k], pairs.dstY[k], thresholdSquared);
    }
    return total;
}

#if defined(__x86_64__)
// The attribute allows AVX2 in this function alone, so a caller must first know that the processor
// has it; elsewhere the call could hit an illegal instruction.
__attribute__((target("avx2"))) int32_t CountWide(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                                                  double thresholdSquared)
{
    return CountLanes<Lanes4, 4>(model, pairs, count, thresholdSquared);
}
#else
// Off x86-64 this is the two-lane count too, so both branches of CountWithinThresholdLanes do the
// same work.
int32_t CountWide(const double *model, const HalCamera::OrbInfo &pairs, int32_t count, double thresholdSquared)
{
    return CountLanes<Lanes2, 2>(model, pairs, count, thresholdSquared);
}
#endif

} // namespace

int32_t CountWithinThresholdLanes(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                                  double thresholdSquared)
{
    /* The four-lane count runs where the library's own four-lane kernel does. */
    if (HalCamera::InlierKernelAvailable(HalCamera::InlierKernel::WIDE)) {
        return CountWide(model, pairs, count, thresholdSquared);
    }
    return CountLanes<Lanes2, 2>(model, pairs, count, thresholdSquared);
}

} // namespace TreskBench
