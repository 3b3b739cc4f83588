/*
 * Deterministic four-point homography RANSAC over an OrbInfo record, double precision, no heap use.
 *
 * Homography: 9 doubles row-major h0..h8 mapping (srcX, srcY) onto (dstX, dstY); projected with 1 in place of h8.
 * All coordinates are in matching-image pixels.
 */
#ifndef RANSAC_HOMOGRAPHY_RANSAC_H
#define RANSAC_HOMOGRAPHY_RANSAC_H

#include <cstdint>

#include "match/orb_info.h"

namespace HalCamera {

constexpr int32_t RANSAC_SAMPLE_SIZE = 4;
constexpr int32_t HOMOGRAPHY_SIZE = 9;
constexpr uint64_t RANSAC_SEED = 0xFFFFFFFFFFFFFFFFULL; /* random state at the start of every search */

/* The four pairs of one minimal sample; slot j holds the j-th pair drawn. */
struct modelPairs {
    double srcX[RANSAC_SAMPLE_SIZE];
    double srcY[RANSAC_SAMPLE_SIZE];
    double dstX[RANSAC_SAMPLE_SIZE];
    double dstY[RANSAC_SAMPLE_SIZE];
};

/*
 * Searches the best homography within `threshold` pixels. `homography` (9 doubles) and `mask` (ORB_CAPACITY bytes)
 * are written only when a model with at least 4 inliers is accepted. A matchNum above ORB_CAPACITY is read as
 * ORB_CAPACITY; a negative one as no pairs.
 */
void FindHomoByRansac(double *homography, unsigned char *mask, OrbInfo &pairs, int iterations, double threshold);

/* Draws one valid sample and solves it exactly into `model`; 0 on success, -1 when no usable sample was found. */
int RunRANSAC(OrbInfo &pairs, uint64_t *randomState, double *model);

/* True when the sample is non-degenerate and keeps a consistent orientation; any count other than 4 is refused. */
bool CheckSubset(modelPairs &sample, int count);

/* Exact fit of the four slots: 8 x 9 elimination with partial pivoting, back substitution, h8 = 1. */
void SolveHomography(const modelPairs &sample, double *model);

/* Advances the random state in place and returns the next index below `count` (0 when count < 1). */
int32_t DrawRansacIndex(uint64_t *randomState, int32_t count);

/*
 * Iteration budget after accepting a model with `inliers` of `pairs` pairs (pairs >= 1): the number of samples that
 * finds an all-inlier sample with confidence 0.995. Never larger than `budget`.
 */
int UpdateRansacBudget(int budget, int32_t pairs, int32_t inliers);

/*
 * Marks in `mask` (bytes 0 .. count-1) the pairs that `model` reprojects within sqrt(thresholdSquared) pixels and
 * returns their number. Bytes of outliers are left as they are; the caller clears the mask.
 */
int32_t CountInliers(const double *model, const OrbInfo &pairs, int32_t count, double thresholdSquared,
                     unsigned char *mask);

/*
 * The scoring kernels behind CountInliers and the search: one pair at a time, two-lane vectors (SSE2 on x86-64,
 * NEON on aarch64), and four-lane vectors on x86-64 processors with AVX2, chosen at run time. Each lane evaluates
 * the scalar expression in its order, so all kernels give the same bits; tests compare them.
 */
enum class InlierKernel { SCALAR, PAIRED, WIDE };

/* True when this build and processor can run the kernel. */
bool InlierKernelAvailable(InlierKernel kernel);

/* CountInliers with the given kernel (the scalar one when that kernel is not available). */
int32_t CountInliersWith(InlierKernel kernel, const double *model, const OrbInfo &pairs, int32_t count,
                         double thresholdSquared, unsigned char *mask);

} // namespace HalCamera

#endif // RANSAC_HOMOGRAPHY_RANSAC_H
