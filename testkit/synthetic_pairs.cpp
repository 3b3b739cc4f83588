// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "testkit/synthetic_pairs.h"

#include <memory>

namespace TreskTest {
namespace {

// Generates reproducible point matches. MakeRows seeds one Lcg, draws a first point per row, then
// either draws an unrelated second point or sends the first through Project and adds noise with
// Jitter. Every draw advances the same generator state, so changing the order or number of draws
// changes the later rows for a given seed. RowsToOrb turns the fixed-point rows into pixels, and
// MakeOrbPairs chains the two steps.
constexpr uint64_t LCG_MULTIPLIER = 6364136223846793005ULL;
constexpr uint64_t LCG_INCREMENT = 1442695040888963407ULL;
// The low bits of such a generator repeat after short periods, so only the upper 31 bits are used.
constexpr int LCG_OUTPUT_SHIFT = 33;

uint32_t Jitter(Lcg &rng, double pixels, int32_t halfUnits)
{
    // Counts the integers from -halfUnits to +halfUnits: 64 gives 129 values, and subtracting
    // halfUnits from the draw centres them on zero.
    const uint32_t span = static_cast<uint32_t>(2 * halfUnits + 1);
    const int64_t units = static_cast<int64_t>(pixels * HalCamera::FIXED_POINT_UNITS) +
                          (static_cast<int64_t>(rng.Below(span)) - halfUnits);
    // Signed arithmetic lets a point pushed past the left or top edge become 0; as unsigned it
    // would wrap to a huge coordinate.
    return static_cast<uint32_t>(units < 0 ? 0 : units);
}

uint32_t Draw(Lcg &rng, const DistanceRange &range)
{
    return range.min + rng.Below(range.span);
}

} // namespace

const double TRUTH_HOMOGRAPHY[HalCamera::HOMOGRAPHY_SIZE] = {1.012, 0.004,  6.5,     -0.003, 0.994,
                                                             -4.25, 1.1e-5, -8.0e-6, 1.0};

uint32_t Lcg::Below(uint32_t bound)
{
    state_ = state_ * LCG_MULTIPLIER + LCG_INCREMENT;
    return static_cast<uint32_t>((state_ >> LCG_OUTPUT_SHIFT) % bound);
}

void Project(const double *h, double x, double y, double &outX, double &outY)
{
    // The denominator must not be zero. For TRUTH_HOMOGRAPHY it stays close to 1 across the image,
    // about 1.0032 at (640, 480).
    const double w = 1.0 / (h[6] * x + h[7] * y + h[8]);
    outX = (h[2] + (h[0] * x + h[1] * y)) * w;
    outY = (h[5] + (h[3] * x + h[4] * y)) * w;
}

bool IsOutlierRow(int32_t index, int32_t outliers, int32_t count)
{
    // A row is an outlier when the rounded-down running quota steps up. With 3 outliers in 10 rows
    // the steps fall at indexes 3, 6 and 9, exactly 3 in total. `count` must not be 0, and the
    // products must fit in int32_t.
    return ((index + 1) * outliers) / count != (index * outliers) / count;
}

void MakeRows(HalCamera::KpPair *rows, const PairRecipe &recipe)
{
    Lcg rng(recipe.seed);
    const PointRegion &first = recipe.first;
    for (int32_t i = 0; i < recipe.count; ++i) {
        HalCamera::KpPair &row = rows[i];
        row.firstX = first.minX + rng.Below(first.spanX);
        row.firstY = first.minY + rng.Below(first.spanY);
        // Both branches take three draws, so each row uses five and a different outlier count
        // leaves the first points unchanged.
        if (IsOutlierRow(i, recipe.outliers, recipe.count)) {
            row.secondX = first.minX + rng.Below(first.spanX);
            row.secondY = first.minY + rng.Below(first.spanY);
            row.distance = Draw(rng, recipe.outlierDistance);
            continue;
        }
        double x = 0.0;
        double y = 0.0;
        Project(TRUTH_HOMOGRAPHY, row.firstX * HalCamera::PIXELS_PER_FIXED_POINT_UNIT,
                row.firstY * HalCamera::PIXELS_PER_FIXED_POINT_UNIT, x, y);
        row.secondX = Jitter(rng, x, recipe.noiseHalfUnits);
        row.secondY = Jitter(rng, y, recipe.noiseHalfUnits);
        row.distance = Draw(rng, recipe.inlierDistance);
    }
}

void MakeRows(HalCamera::KpPair *rows, int32_t count, int32_t outliers, uint64_t seed)
{
    PairRecipe recipe;
    recipe.count = count;
    recipe.outliers = outliers;
    recipe.seed = seed;
    MakeRows(rows, recipe);
}

void RowsToOrb(const HalCamera::KpPair *rows, int32_t count, HalCamera::OrbInfo &orb)
{
    orb.matchNum = count;
    for (int32_t i = 0; i < count; ++i) {
        // Divides by 128 in effect: 1536 units become 12 pixels.
        orb.srcX[i] = rows[i].firstX * HalCamera::PIXELS_PER_FIXED_POINT_UNIT;
        orb.srcY[i] = rows[i].firstY * HalCamera::PIXELS_PER_FIXED_POINT_UNIT;
        orb.dstX[i] = rows[i].secondX * HalCamera::PIXELS_PER_FIXED_POINT_UNIT;
        orb.dstY[i] = rows[i].secondY * HalCamera::PIXELS_PER_FIXED_POINT_UNIT;
    }
}

void MakeOrbPairs(HalCamera::OrbInfo &orb, int32_t count, int32_t outliers, uint64_t seed)
{
    // Sized for full capacity whatever `count` is, so `count` must not exceed KP_PAIR_CAPACITY.
    // The buffer can go on return because RowsToOrb copies the values.
    const auto rows = std::make_unique<HalCamera::KpPair[]>(HalCamera::KP_PAIR_CAPACITY);
    MakeRows(rows.get(), count, outliers, seed);
    RowsToOrb(rows.get(), count, orb);
}

} // namespace TreskTest
