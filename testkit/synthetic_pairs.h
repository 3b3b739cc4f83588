// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The synthetic pair generator of the tests, the golden dump, the fuzzer and the benchmarks: host rows whose second
 * points follow a known homography, with a chosen number of wrong matches, from a fixed seed.
 *
 * Rows are in 1/128-pixel fixed point of a 640 x 480 matching image; the match record holds the same points in
 * matching-image pixels (units / 128). The generator draws from its own 64-bit linear congruential generator, so the
 * rows are the same on every architecture and standard library.
 */
#ifndef TESTKIT_SYNTHETIC_PAIRS_H
#define TESTKIT_SYNTHETIC_PAIRS_H

#include <cstdint>

#include "base/fixed_point.h"
#include "interface/fov_param.h"
#include "pairs/orb_info.h"

namespace TreskTest {

/* A fixed 64-bit linear congruential generator: the same sequence on every architecture. */
class Lcg {
public:
    explicit Lcg(uint64_t seed) : state_(seed) {}
    /* Uniform in [0, bound), bound >= 1. */
    uint32_t Below(uint32_t bound);

private:
    uint64_t state_;
};

/* The homography the generated rows follow, first point to second point, matching-image pixels. */
extern const double TRUTH_HOMOGRAPHY[HalCamera::HOMOGRAPHY_SIZE];

/* Maps (x, y) through the 3 x 3 row-major homography `h`, h8 included, in double precision. */
void Project(const double *h, double x, double y, double &outX, double &outY);

/* Descriptor distances drawn uniformly from [min, min + span), host units. */
struct DistanceRange {
    uint32_t min;
    uint32_t span;
};

/* The rectangle first points are drawn from, 1/128-pixel units: [minX, minX + spanX) x [minY, minY + spanY). */
struct PointRegion {
    uint32_t minX;
    uint32_t minY;
    uint32_t spanX;
    uint32_t spanY;
};

/*
 * What to generate. `outliers` of the `count` rows, spread evenly (see IsOutlierRow), get an unrelated second point
 * anywhere in `first`; the others follow TRUTH_HOMOGRAPHY with uniform noise of at most `noiseHalfUnits` per axis.
 * The defaults are the golden rows': first points in [12, 620) x [12, 460) pixels, half a pixel of noise, and
 * outliers with larger descriptor distances than the inliers.
 */
struct PairRecipe {
    int32_t count = 0;
    int32_t outliers = 0;
    uint64_t seed = 0;
    PointRegion first = {12 * HalCamera::FIXED_POINT_UNITS, 12 * HalCamera::FIXED_POINT_UNITS,
                         608 * HalCamera::FIXED_POINT_UNITS, 448 * HalCamera::FIXED_POINT_UNITS};
    int32_t noiseHalfUnits = HalCamera::FIXED_POINT_UNITS / 2;
    DistanceRange inlierDistance = {18, 20};
    DistanceRange outlierDistance = {45, 50};
};

/* Fills `recipe.count` rows (at most KP_PAIR_CAPACITY). A prefix of the rows keeps the outlier share within one row. */
void MakeRows(HalCamera::KpPair *rows, const PairRecipe &recipe);
/* The golden rows: the default recipe with this count, outlier count and seed. */
void MakeRows(HalCamera::KpPair *rows, int32_t count, int32_t outliers, uint64_t seed);

/* True when row `index` of `count` rows is one of the `outliers` wrong matches. */
bool IsOutlierRow(int32_t index, int32_t outliers, int32_t count);

/* The first `count` rows (at most ORB_CAPACITY) as a match record in matching-image pixels. */
void RowsToOrb(const HalCamera::KpPair *rows, int32_t count, HalCamera::OrbInfo &orb);
/* The golden rows converted into a match record. */
void MakeOrbPairs(HalCamera::OrbInfo &orb, int32_t count, int32_t outliers, uint64_t seed);

} // namespace TreskTest

#endif // TESTKIT_SYNTHETIC_PAIRS_H
