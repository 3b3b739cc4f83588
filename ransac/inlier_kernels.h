// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Inlier kernels of the homography RANSAC: the scoring pass that counts the pairs a model reprojects within a
 * threshold, and its dispatch onto scalar, two-lane and four-lane code chosen at run time.
 *
 * Models are HOMOGRAPHY_SIZE doubles row-major (h8 is not read: the projection uses 1); pairs and thresholds are in
 * matching-image pixels. Every kernel gives the same verdicts bit for bit; tests compare them.
 */
#ifndef RANSAC_INLIER_KERNELS_H
#define RANSAC_INLIER_KERNELS_H

#include <algorithm>
#include <cstdint>

#include "pairs/orb_info.h"
#include "ransac/homography_model.h"

namespace HalCamera {

/* One pair at a time, two-lane vectors (SSE2 on x86-64, NEON on aarch64), four-lane AVX2 vectors on x86-64. */
enum class InlierKernel { SCALAR, PAIRED, WIDE };

/* True when this build and processor can run the kernel. */
bool InlierKernelAvailable(InlierKernel kernel);

/* The kernel the search uses: the fastest this processor runs, unless the build fixed one (TRESK_INLIER_KERNEL). */
InlierKernel FastestKernel();

/*
 * Marks in `mask` (bytes 0 .. count-1) the pairs that `model` reprojects within sqrt(thresholdSquared) pixels and
 * returns their number. Bytes of outliers are left as they are; the caller clears the mask.
 */
int32_t CountInliers(const double *model, const OrbInfo &pairs, int32_t count, double thresholdSquared,
                     unsigned char *mask);

/* CountInliers with the given kernel (the scalar one when that kernel is not available). */
int32_t CountInliersWith(InlierKernel kernel, const double *model, const OrbInfo &pairs, int32_t count,
                         double thresholdSquared, unsigned char *mask);

/* A candidate model as the search scores it. */
struct ScoreModel {
    double h[HOMOGRAPHY_SIZE - 1];
    double thresholdSquared; /* matching-image pixels squared */
    /*
     * A counting pass may stop as soon as its count can no longer exceed this (the best count so far: the search
     * accepts only a larger one) and then returns a count at or below it; -1 never stops.
     */
    int32_t ceiling;
};

inline ScoreModel MakeScoreModel(const double *model, double thresholdSquared, int32_t ceiling)
{
    ScoreModel score {};
    std::copy_n(model, HOMOGRAPHY_SIZE - 1, score.h);
    score.thresholdSquared = thresholdSquared;
    score.ceiling = ceiling;
    return score;
}

/* Verdict bits of a pass: pair k is bit k % VERDICT_WORD_PAIRS of word k / VERDICT_WORD_PAIRS. */
constexpr int32_t VERDICT_WORD_PAIRS = 64;
constexpr int32_t VERDICT_WORDS = (ORB_CAPACITY + VERDICT_WORD_PAIRS - 1) / VERDICT_WORD_PAIRS;

/*
 * Inliers of pairs 0 .. count-1; at or below m.ceiling when the pass stopped early. With `verdicts`
 * (VERDICT_WORDS words), the bit of every pair the pass scored becomes 1 (inlier) or 0, and the bits above the last
 * pair in its word 0: all of 0 .. count-1 when it did not stop early. The search scores every candidate so, and
 * keeps the verdicts of the ones it accepts.
 */
int32_t CountCandidateInliers(InlierKernel kernel, const ScoreModel &m, const OrbInfo &pairs, int32_t count,
                              uint64_t *verdicts = nullptr);

/* The mask of a full pass's verdict bits: byte k 1 or 0 below `count`, 0 from `count` to ORB_CAPACITY. */
void ExpandVerdicts(const uint64_t *verdicts, int32_t count, unsigned char *mask);

} // namespace HalCamera

#endif // RANSAC_INLIER_KERNELS_H
