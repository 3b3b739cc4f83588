// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "bench_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/camera_ids.h"
#include "testkit/frame_builder.h"
#include "testkit/synthetic_pairs.h"

namespace TreskBench {
namespace {

using HalCamera::FIXED_POINT_UNITS;

constexpr double IMAGE_WIDTH = 640.0; /* matching-image pixels */
constexpr double IMAGE_HEIGHT = 480.0;
/*
 * First points in [16, 608) x [24, 456) pixels: through the truth homography and the noise their second points stay
 * more than 10 pixels inside the image, so the border filter keeps every inlier.
 */
constexpr TreskTest::PointRegion FIRST_REGION = {16 * FIXED_POINT_UNITS, 24 * FIXED_POINT_UNITS,
                                                 592 * FIXED_POINT_UNITS, 432 * FIXED_POINT_UNITS};
// 155 / 128 = 1.21 pixels; a uniform spread has deviation half-width / sqrt(3), so 1.21 / 1.73 =
// 0.70.
constexpr int32_t NOISE_HALF_UNITS = 155;                /* uniform in +-1.21 pixels: standard deviation 0.7 pixel */
constexpr TreskTest::DistanceRange DISTANCES = {20, 51}; /* 20 .. 70 host units for inliers and outliers alike */
constexpr int32_t PERCENT = 100;
constexpr int32_t WORST_OUTLIER_PERCENT = 80; /* leaves under 40 % inliers after the filters: no budget cut */
constexpr int32_t TYPICAL_OUTLIER_PERCENT = 20;
constexpr uint64_t FRAME_SEED = 77;
constexpr uint8_t SOFT_RESULT = 1; /* softOrbEnable: run the RANSAC stage */

} // namespace

double CentreError(const double *h)
{
    double trueX = 0.0;
    double trueY = 0.0;
    double x = 0.0;
    double y = 0.0;
    TreskTest::Project(TreskTest::TRUTH_HOMOGRAPHY, IMAGE_WIDTH / 2.0, IMAGE_HEIGHT / 2.0, trueX, trueY);
    TreskTest::Project(h, IMAGE_WIDTH / 2.0, IMAGE_HEIGHT / 2.0, x, y);
    return std::hypot(x - trueX, y - trueY);
}

GeneratedPairs MakePairs(int32_t count, int32_t outlierPercent, uint64_t seed, int32_t generated)
{
    const int32_t kept = std::max(0, std::min(count, HalCamera::ORB_CAPACITY));
    TreskTest::PairRecipe recipe;
    // The generated set is at least as large as the kept one, which is how `generated` 0 comes to
    // mean `count`. The outlier share applies to the generated set: 80 % of 1600 is 1280 outliers,
    // however few rows are kept.
    recipe.count = std::max(kept, std::min(generated, HalCamera::ORB_CAPACITY));
    recipe.outliers = recipe.count * outlierPercent / PERCENT;
    recipe.seed = seed;
    recipe.first = FIRST_REGION;
    recipe.noiseHalfUnits = NOISE_HALF_UNITS;
    recipe.inlierDistance = DISTANCES;
    recipe.outlierDistance = DISTANCES;
    GeneratedPairs set;
    set.rows.resize(static_cast<size_t>(recipe.count));
    TreskTest::MakeRows(set.rows.data(), recipe);
    // Cut only after the whole set is drawn, so a short set is a prefix of a longer one with the
    // same recipe.
    set.rows.resize(static_cast<size_t>(kept));
    set.orb = std::make_unique<HalCamera::OrbInfo>();
    std::memset(set.orb.get(), 0, sizeof(HalCamera::OrbInfo));
    TreskTest::RowsToOrb(set.rows.data(), kept, *set.orb);
    // Which rows are outliers depends on the size of the generated set, so its numbers are passed
    // here, while only kept rows are counted.
    for (int32_t k = 0; k < kept; ++k) {
        set.inliers += TreskTest::IsOutlierRow(k, recipe.outliers, recipe.count) ? 0 : 1;
    }
    return set;
}

std::unique_ptr<HalCamera::FovParamIn> MakeFrame(const GeneratedPairs &pairs)
{
    auto in = std::make_unique<HalCamera::FovParamIn>();
    TreskTest::FillSwitchFrame(*in, HalCamera::CAM_MAIN, HalCamera::CAM_TELE, TreskTest::VGA_IMAGE);
    in->softOrbEnable = SOFT_RESULT;
    std::memcpy(in->matCenter, TreskTest::TRUTH_HOMOGRAPHY, sizeof(in->matCenter));
    TreskTest::SetRows(*in, pairs.rows.data(), static_cast<uint32_t>(pairs.rows.size()));
    in->matchedPointsNum = static_cast<uint32_t>(pairs.inliers);
    return in;
}

GeneratedPairs MakeWorstCaseRows(int32_t count)
{
    return MakePairs(count, WORST_OUTLIER_PERCENT, FRAME_SEED, HalCamera::ORB_CAPACITY);
}

GeneratedPairs MakeTypicalRows()
{
    return MakePairs(TYPICAL_ROWS, TYPICAL_OUTLIER_PERCENT, FRAME_SEED);
}

} // namespace TreskBench
