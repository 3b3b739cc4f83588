/*
 * Deterministic four-point homography RANSAC over an OrbInfo record, double precision, no heap use.
 *
 * Homography: 9 doubles row-major h0..h8 mapping (srcX, srcY) onto (dstX, dstY); projected with 1 in place of h8.
 */
#ifndef RANSAC_HOMOGRAPHY_RANSAC_H
#define RANSAC_HOMOGRAPHY_RANSAC_H

#include <cstdint>

#include "match/orb_info.h"

namespace HalCamera {

constexpr int32_t RANSAC_SAMPLE_SIZE = 4;

/* The four pairs of one minimal sample; slot j holds the j-th pair drawn. */
struct modelPairs {
    double srcX[RANSAC_SAMPLE_SIZE];
    double srcY[RANSAC_SAMPLE_SIZE];
    double dstX[RANSAC_SAMPLE_SIZE];
    double dstY[RANSAC_SAMPLE_SIZE];
};

/*
 * Searches the best homography within `threshold` pixels. `homography` (9 doubles) and `mask` (ORB_CAPACITY bytes)
 * are written only when a model with at least 4 inliers is accepted.
 */
void FindHomoByRansac(double *homography, unsigned char *mask, OrbInfo &pairs, int iterations, double threshold);

/* Draws one valid sample and solves it exactly into `model`; 0 on success, -1 when no usable sample was found. */
int RunRANSAC(OrbInfo &pairs, uint64_t *randomState, double *model);

/* True when the sample is non-degenerate and keeps a consistent orientation. */
bool CheckSubset(modelPairs &sample, int count);

} // namespace HalCamera

#endif // RANSAC_HOMOGRAPHY_RANSAC_H
