/*
 * The shared pair generator's promises that the golden rows and the benchmarks rely on: the outlier count, an even
 * spread that keeps any prefix's outlier share within one row, and inliers within the noise of the truth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "test_support.h"
#include "testkit/synthetic_pairs.h"

namespace {

using TreskTest::operator<<;
using HalCamera::KpPair;
using TreskTest::IsOutlierRow;
using TreskTest::PairRecipe;

struct SpreadCase {
    const char *name;
    int32_t count;
    int32_t outliers;
};

const SpreadCase SPREAD_CASES[] = {
    {"NoOutliers", 151, 0},
    {"AllOutliers", 40, 40},
    {"OneOutlier", 7, 1},
    {"ThirtyPercent", 400, 120},
    {"EightyPercentOfFullCapacity", 1600, 1280},
    {"CountNotAMultiple", 151, 40},
};

class OutlierSpreadTest : public testing::TestWithParam<SpreadCase> {};

TEST_P(OutlierSpreadTest, ExactCountAndEveryPrefixWithinOneRowOfTheShare)
{
    const SpreadCase &c = GetParam();
    int32_t seen = 0;
    for (int32_t i = 0; i < c.count; ++i) {
        seen += IsOutlierRow(i, c.outliers, c.count) ? 1 : 0;
        const double share = static_cast<double>(c.outliers) * (i + 1) / c.count;
        EXPECT_LE(std::fabs(seen - share), 1.0) << "prefix of " << (i + 1) << " rows";
    }
    EXPECT_EQ(seen, c.outliers);
}

INSTANTIATE_TEST_SUITE_P(Table, OutlierSpreadTest, testing::ValuesIn(SPREAD_CASES), TreskTest::CaseName());

TEST(SyntheticPairs, InliersFollowTheTruthWithinTheNoiseAndOutliersDoNot)
{
    PairRecipe recipe;
    recipe.count = 300;
    recipe.outliers = 60;
    recipe.seed = 11;
    recipe.noiseHalfUnits = 155;
    std::vector<KpPair> rows(static_cast<size_t>(recipe.count));
    TreskTest::MakeRows(rows.data(), recipe);
    int32_t farOutliers = 0;
    for (int32_t i = 0; i < recipe.count; ++i) {
        const KpPair &row = rows[static_cast<size_t>(i)];
        double x = 0.0;
        double y = 0.0;
        TreskTest::Project(TreskTest::TRUTH_HOMOGRAPHY, row.firstX / 128.0, row.firstY / 128.0, x, y);
        /* Units: the truncated projection plus the noise, so at most one unit beyond the noise. */
        const double errorX = std::fabs(row.secondX - x * 128.0);
        const double errorY = std::fabs(row.secondY - y * 128.0);
        if (IsOutlierRow(i, recipe.outliers, recipe.count)) {
            EXPECT_GE(row.distance, recipe.outlierDistance.min);
            farOutliers += (errorX > 3 * 128 || errorY > 3 * 128) ? 1 : 0;
            continue;
        }
        EXPECT_LE(errorX, recipe.noiseHalfUnits + 1) << "row " << i;
        EXPECT_LE(errorY, recipe.noiseHalfUnits + 1) << "row " << i;
        EXPECT_LT(row.distance, recipe.inlierDistance.min + recipe.inlierDistance.span);
    }
    /* Unrelated second points land within 3 pixels of the truth only by rare chance. */
    EXPECT_GE(farOutliers, recipe.outliers - 2);
}

} // namespace
