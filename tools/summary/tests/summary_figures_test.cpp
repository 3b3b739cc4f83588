// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The figures a sweep sets side by side, read from a summary, and the points no other beats on cost and gain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/summary/summary_figures.h"
#include "tools/summary/tests/sample_rows.h"

using namespace TreskTools;

namespace {

// Marks the points no other beats with NonDominated, where a lower cost and a higher gain are
// better, then looks figures up by key and computes them from a TraceSummary. NaN stands for a
// missing figure in both tests. It equals nothing, itself included, so the checks for it go
// through isnan.
constexpr double NONE = NAN;

TEST(SummaryFiguresTest, PointsThatNoOtherBeatsAreMarked)
{
    // In the last case the middle point stays marked although its neighbours show a higher gain
    // and a lower cost, because each of them lacks the other figure.
    const struct {
        const char *what;
        std::vector<double> cost;
        std::vector<double> gain;
        std::vector<bool> front;
    } cases[] = {
        {"a chain of trade-offs", {1, 2, 3}, {0.5, 0.7, 0.9}, {true, true, true}},
        {"one better on both", {1, 2, 3}, {0.9, 0.7, 0.8}, {true, false, false}},
        {"equal points beat neither", {1, 1}, {0.5, 0.5}, {true, true}},
        {"as good on one, better on the other", {1, 1}, {0.5, 0.6}, {false, true}},
        {"a missing figure is not marked and beats none", {NONE, 2, 1}, {1.0, 0.5, NONE}, {false, true, false}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NonDominated(c.cost, c.gain), c.front) << c.what;
    }
}

TEST(SummaryFiguresTest, FiguresAreReadFromTheSummaryAndMissingOnesAreNaN)
{
    // Of four rows three are valid and one is held. The row that was not handled has a refusal
    // too, so two frames count as refused but only one as held.
    std::vector<FrameRow> rows = {SampleRow("a", 0, "measured newest", true, 10, 0),
                                  SampleRow("a", 1, "stored after refusal", true, 10, 0, "centre limits", "centre"),
                                  SampleRow("a", 2, "measured mean", true, 13, 4),
                                  SampleRow("b", 0, "not handled", false, 0, 0, "no preview", "preview")};
    const TraceSummary s = SummariseTrace(rows);
    const auto figure = [&s](const char *key) {
        const SummaryFigure *f = FindSummaryFigure(key);
        EXPECT_NE(f, nullptr) << key;
        // EXPECT_NE does not end the test, so an unknown key must not be dereferenced here.
        return f != nullptr ? f->of(s) : NONE;
    };
    EXPECT_DOUBLE_EQ(figure("valid_rate"), 0.75);
    EXPECT_DOUBLE_EQ(figure("held_rate"), 0.25);
    EXPECT_DOUBLE_EQ(figure("refused_frames"), 2.0);
    // The move from (10, 0) to (13, 4) is 5 px long, and 0.95 of the way from 0 to 5 is 4.75.
    EXPECT_DOUBLE_EQ(figure("offset_jump_sensor_px_p95"), 4.75) << "jumps 0 and 5 in run a";
    EXPECT_DOUBLE_EQ(figure("settled_runs"), 1.0);
    EXPECT_TRUE(std::isnan(figure("settling_position"))) << "run b did not settle";
    EXPECT_TRUE(std::isnan(figure("ransac_time_us_p95"))) << "no frame timed its RANSAC stage";
    EXPECT_TRUE(std::isnan(figure("error_sensor_px_p95"))) << "no truth";
    EXPECT_EQ(FindSummaryFigure("no such figure"), nullptr);
    EXPECT_NE(FindSummaryFigure(TradeOffCost(true)), nullptr);
    EXPECT_NE(FindSummaryFigure(TradeOffCost(false)), nullptr);
    EXPECT_NE(FindSummaryFigure(TRADE_OFF_GAIN), nullptr);
}

} // namespace
