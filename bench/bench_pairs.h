// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The benchmarks' pair sets and host frames, drawn by the shared synthetic generator (testkit/synthetic_pairs.h):
 * inliers follow its truth homography with uniform noise of standard deviation 0.7 pixel per axis, outliers lie
 * anywhere in the image, and inliers and outliers have the same descriptor distances, so the descriptor filter
 * cannot tell them apart.
 *
 * Coordinates are matching-image pixels (640 x 480); host rows carry them in 1/128-pixel fixed point.
 */
#ifndef BENCH_BENCH_PAIRS_H
#define BENCH_BENCH_PAIRS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "interface/fov_param.h"
#include "pairs/orb_info.h"

namespace TreskBench {

constexpr uint64_t PAIR_SEED = 20240601;
constexpr int32_t TYPICAL_ROWS = 600; /* rows of the ordinary frame */

/* One generated set: the match record, the same pairs as host rows, and how many of them are inliers. */
struct GeneratedPairs {
    std::unique_ptr<HalCamera::OrbInfo> orb; /* about 51 KB, so on the heap */
    std::vector<HalCamera::KpPair> rows;     /* the same pairs as host rows */
    int32_t inliers = 0;
};

/*
 * The first `count` of `generated` pairs (both at most ORB_CAPACITY; `generated` 0 means `count`), `outlierPercent`
 * of the generated pairs outliers spread evenly. Prefixes of one set share its statistics, so sizes compare.
 */
GeneratedPairs MakePairs(int32_t count, int32_t outlierPercent, uint64_t seed, int32_t generated = 0);

/* Distance in matching-image pixels between the image centre projected by `h` and by the truth homography. */
double CentreError(const double *h);

/*
 * A main (crop camera) to tele frame as the host passes it to Process (testkit's switch frame, 640 x 480 matching
 * images) with the software result requested. The rows come from `pairs`; the matcher only has to report success.
 */
std::unique_ptr<HalCamera::FovParamIn> MakeFrame(const GeneratedPairs &pairs);

/*
 * The rows of a frame whose filtered pairs keep too few inliers for the budget to shrink: every estimator call
 * runs all 200 iterations. The first `count` rows (151 or more, so the filter chain runs) of one 1600-row frame.
 */
GeneratedPairs MakeWorstCaseRows(int32_t count);

/* The rows of an ordinary frame: 600 rows, one in five a wrong match. */
GeneratedPairs MakeTypicalRows();

} // namespace TreskBench

#endif // BENCH_BENCH_PAIRS_H
