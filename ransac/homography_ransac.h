// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Deterministic four-point homography RANSAC over an OrbInfo record, double precision, no heap use.
 *
 * Homography: HOMOGRAPHY_SIZE doubles row-major h0..h8 mapping (srcX, srcY) onto (dstX, dstY); projected with 1 in
 * place of h8. All coordinates are in matching-image pixels.
 *
 * The search loop and its budget are in ransac_loop.cpp; the sample, its check and its exact fit in
 * homography_model.h; the scoring kernels in inlier_kernels.h.
 */
#ifndef RANSAC_HOMOGRAPHY_RANSAC_H
#define RANSAC_HOMOGRAPHY_RANSAC_H

#include <cstdint>

#include "pairs/orb_info.h"
#include "ransac/homography_model.h"
#include "ransac/inlier_kernels.h"

namespace HalCamera {

/* How one search went. */
struct RansacSearch {
    int iterations;  /* samples drawn and scored */
    int finalBudget; /* the adaptive budget when the search ended; the given one when no model was accepted */
    int32_t inliers; /* of the accepted model; 0 when none was accepted */
};

/*
 * Searches the best homography within `threshold` pixels. `homography` (9 doubles) and `mask` (ORB_CAPACITY bytes)
 * are written only when a model with at least 4 inliers is accepted. A matchNum above ORB_CAPACITY is read as
 * ORB_CAPACITY; a negative one as no pairs. The search ends early when no usable sample can be drawn.
 */
RansacSearch FindHomoByRansac(double *homography, unsigned char *mask, OrbInfo &pairs, int iterations,
                              double threshold);

/*
 * Iteration budget after accepting a model with `inliers` of `pairs` pairs (pairs >= 1): the number of samples that
 * finds an all-inlier sample with confidence 0.995. Never larger than `budget`.
 */
int UpdateRansacBudget(int budget, int32_t pairs, int32_t inliers);

} // namespace HalCamera

#endif // RANSAC_HOMOGRAPHY_RANSAC_H
