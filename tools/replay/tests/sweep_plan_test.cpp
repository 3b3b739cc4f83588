// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * --sweep NAME=FROM:TO:STEP: the values of a curve and the order of a grid's points, what each point sets, and
 * every refusal with what is accepted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/replay/sweep_plan.h"

using namespace TreskTools;

namespace {

// Feeds NAME=FROM:TO:STEP texts to ReadSweep and compares the plan it fills, or the message it
// gives, with tables and literals. A plan must be read before anything else works on it: the grid
// test passes one plan to PointIndices, PointTuning and PointSettings and checks that they agree
// on what a point number means. The tests share no state, since each builds its own plan and error
// string.
TEST(SweepPlanTest, ACurveStepsFromFromToToInTheFieldsType)
{
    // TO bounds the values but need not be one of them: 6:1:-2 gives 6, 4, 2, because the next
    // step, 0, would pass 1. FROM equal to TO is a curve of one point.
    const struct {
        const char *text;
        std::vector<double> values;
    } cases[] = {
        {"offset.agree_count=1:4:1", {1, 2, 3, 4}},
        {"offset.agree_count=2:2:1", {2}},
        {"offset.agree_count=6:1:-2", {6, 4, 2}},
        /* decimals as written: 0.1 + 2 x 0.1 is 0.3, not 0.30000000000000004; the last value reaches TO */
        {"ransac.strict_threshold_px=0.1:0.5:0.1", {0.1, 0.2, 0.3, 0.4, 0.5}},
        {"ransac.strict_threshold_px=1e-1:3e-1:1e-1", {0.1, 0.2, 0.3}},
        /* a float field holds the float nearest each value */
        {"matching.own_preview_aspect_difference=0.05:0.15:0.05",
         {static_cast<double>(0.05f), static_cast<double>(0.1f), static_cast<double>(0.15f)}},
    };
    for (const auto &c : cases) {
        SweepPlan plan;
        std::string error;
        ASSERT_TRUE(ReadSweep({c.text}, HalCamera::DEFAULT_TUNING, {}, plan, error)) << c.text << ": " << error;
        // An ASSERT, because the next lines index axes[0].
        ASSERT_EQ(plan.axes.size(), 1u);
        // The doubles are compared exactly, without a tolerance, so values built by adding STEP
        // again and again would fail here.
        EXPECT_EQ(plan.axes[0].values, c.values) << c.text;
        EXPECT_EQ(plan.Points(), c.values.size()) << c.text;
    }
}

TEST(SweepPlanTest, AGridVariesTheSecondNameFastestAndEachPointSetsItsValuesOnTheFixedChanges)
{
    // The fixed change is given twice, as a value in the base tuning and as an entry in the list
    // below. PointTuning is expected to show the value, and the two must describe the same change.
    HalCamera::Tuning base = HalCamera::DEFAULT_TUNING;
    base.ransac.iterationBudget = 300; /* a fixed change, as --set gives it */
    const std::vector<TuningChange> fixed = {{"ransac.iteration_budget", "iterations", "300", "200"}};
    SweepPlan plan;
    std::string error;
    ASSERT_TRUE(
        ReadSweep({"offset.agree_count=1:3:1", "ransac.strict_threshold_px=2.5:3.5:0.5"}, base, fixed, plan, error))
        << error;
    // Three values of agree_count (1, 2, 3) times three thresholds (2.5, 3, 3.5).
    ASSERT_EQ(plan.Points(), 9u);
    // Points count from 1 and indices from 0, so with three thresholds point p is {(p - 1) / 3, (p
    // - 1) % 3}. Point 4 gives 3 / 3 = 1 and 3 % 3 = 0, the first point of the second row.
    EXPECT_EQ(PointIndices(plan, 1), (std::vector<size_t> {0, 0}));
    EXPECT_EQ(PointIndices(plan, 2), (std::vector<size_t> {0, 1}));
    EXPECT_EQ(PointIndices(plan, 4), (std::vector<size_t> {1, 0}));
    EXPECT_EQ(PointIndices(plan, 9), (std::vector<size_t> {2, 2}));

    // Point 6 has indices {1, 2}: the second agree_count, 2, and the third threshold, 3.5. The
    // budget of 300 comes through from the base.
    const HalCamera::Tuning sixth = PointTuning(plan, 6);
    EXPECT_EQ(sixth.offset.agreeCount, 2);
    EXPECT_EQ(sixth.ransac.strictThresholdPx, 3.5);
    EXPECT_EQ(sixth.ransac.iterationBudget, 300);
    const std::vector<TuningChange> settings = PointSettings(plan, 6);
    // Only the swept names are listed, in the order of the sweep texts; the fixed iteration_budget
    // is not among them.
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0].name, "offset.agree_count");
    EXPECT_EQ(settings[0].value, "2");
    EXPECT_EQ(settings[1].value, "3.5");
    EXPECT_EQ(settings[1].defaultValue, "3");

    /* point 0, the baseline: the fixed changes alone */
    const HalCamera::Tuning baseline = PointTuning(plan, 0);
    EXPECT_EQ(baseline.offset.agreeCount, HalCamera::DEFAULT_TUNING.offset.agreeCount);
    EXPECT_EQ(baseline.ransac.iterationBudget, 300);
    // Point 0 still has an entry for each swept name, holding the value of the base tuning, here
    // the untouched default.
    EXPECT_EQ(PointSettings(plan, 0)[1].value, "3");
}

TEST(SweepPlanTest, BadInputIsRefusedWithWhatIsAccepted)
{
    // Passed with every case, but it matters only to the one that sweeps ransac.iteration_budget.
    // The tuning passed beside it is the plain default, so that refusal has to come from this
    // list.
    const std::vector<TuningChange> fixed = {{"ransac.iteration_budget", "iterations", "300", "200"}};
    // Both ends count in the point limit: 0:1000:0.01 is 1000 / 0.01 + 1 = 100001 points. In the
    // last case neither axis is over 10000 alone (1001 and 101), only their product is.
    const struct {
        std::vector<std::string> texts;
        const char *error;
    } cases[] = {
        {{"offset.agree_count"}, "offset.agree_count: expected NAME=FROM:TO:STEP"},
        {{"offset.agree_count=1:4"},
         "offset.agree_count=1:4: expected NAME=FROM:TO:STEP (accepted: an integer from 1 to 6, entries)"},
        {{"ransac.strict=1:2:1"},
         "ransac.strict=1:2:1: no tuning value is named ransac.strict (accepted: ransac.iteration_budget, "
         "ransac.strict_threshold_px, ransac.lenient_threshold_px; --list-settings prints every name)"},
        {{"offset.agree_count=1:9:1"},
         "offset.agree_count=1:9:1: TO 9 is out of range (accepted: an integer from 1 to 6, entries)"},
        {{"offset.agree_count=0:3:1"}, "FROM 0 is out of range (accepted: an integer from 1 to 6, entries)"},
        {{"offset.agree_count=1.5:4:1"}, "FROM 1.5 is not a whole number (accepted: an integer from 1 to 6"},
        {{"offset.agree_count=1:4:0.5"}, "STEP 0.5 is not a whole number"},
        {{"offset.agree_count=1:4:0"}, "STEP 0 never reaches TO"},
        {{"offset.agree_count=4:1:1"}, "STEP 1 leads away from TO: from 4 to 1 it must be negative"},
        {{"ransac.strict_threshold_px=1:4:-0.5"}, "STEP -0.5 leads away from TO: from 1 to 4 it must be positive"},
        {{"ransac.strict_threshold_px=0x10:20:1"}, "FROM \"0x10\" is not a decimal number"},
        {{"ransac.strict_threshold_px=1:inf:1"}, "TO \"inf\" is not a decimal number"},
        {{"ransac.strict_threshold_px=0:1000:0.01"},
         "gives 100001 points, more than the 10000 a sweep allows (accepted: a number from 0 to 1000, "
         "matching-image px)"},
        {{"offset.agree_count=1:3:1", "offset.agree_count=2:4:1"},
         "offset.agree_count=2:4:1: it names offset.agree_count a second time; two names make a grid"},
        {{"ransac.iteration_budget=100:300:100"},
         "ransac.iteration_budget is also fixed with --set: a name is either swept or set"},
        {{"offset.agree_count=1:3:1", "ransac.strict_threshold_px=1:2:1", "ransac.lenient_threshold_px=1:2:1"},
         "3 names: a sweep takes one (a curve) or two (a grid)"},
        {{"ransac.strict_threshold_px=0:100:0.1", "ransac.lenient_threshold_px=0:100:1"},
         "has 1001 x 101 = 101101 points, more than the 10000 a sweep allows"},
    };
    for (const auto &c : cases) {
        SweepPlan plan;
        std::string error;
        EXPECT_FALSE(ReadSweep(c.texts, HalCamera::DEFAULT_TUNING, fixed, plan, error)) << c.texts[0];
        // A substring search, so a case may give just the part of the message it is about.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.texts[0] << ": " << error;
    }
}

} // namespace
