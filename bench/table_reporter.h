// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Collects the runs of tresk_bench (the median of the repetitions when there are several, and every repetition) and
 * prints the comparison tables and the goal checks as Markdown when the run ends: only the rows and goals whose
 * cases this run measured, so a filtered run prints no figure it did not measure. Ratios come with their spread
 * over the repetitions, and a goal counts as met only when every repetition meets it.
 */
#ifndef BENCH_TABLE_REPORTER_H
#define BENCH_TABLE_REPORTER_H

#include <ostream>
#include <string>
#include <vector>

#include "median_reporter.h"

namespace TreskBench {

/* A time or a ratio of one case over its repetitions: the median and the smallest and the largest repetition;
 * negative when not measured. */
struct Spread {
    double median = -1.0;
    double low = -1.0;
    double high = -1.0;
};

class TableReporter : public MedianReporter {
public:
    void Finalize() override;

private:
    /* The case's time times `scale` over its repetitions; unknown when the case is missing or failed. */
    Spread TimeSpread(const std::string &name, double scale) const;
    /* The ratio of the i-th repetitions of two cases, over the repetitions both have. */
    Spread RatioSpread(const std::string &numerator, const std::string &denominator) const;
    /* A table cell: the ratio's median and its spread. */
    std::string RatioCell(const std::string &numerator, const std::string &denominator) const;

    void PrintEstimatorTable() const;
    void PrintErrorTable() const;
    void PrintPieceTable() const;
    void PrintScalingTable() const;
    void PrintFrameTable() const;
    void PrintGoals() const;
    /* The goal lines whose cases were all measured in this run. */
    void PrintEstimatorGoals(std::ostream &out) const;
    void PrintFrameGoals(std::ostream &out) const;
    /* The goals of the fixed cost of an iteration, the scoring kernels, the estimator's speed and the frames. */
    void PrintPieceGoals(std::ostream &out) const;
    void PrintEstimatorSpeedGoals(std::ostream &out) const;
    /* Faster than OpenCV in every repetition, and RHO at the outlier share where the estimator is at its floor. */
    void PrintOpenCvSpeedGoal(std::ostream &out) const;
    void PrintRhoFloor(std::ostream &out) const;
    void PrintFrameSpeedGoals(std::ostream &out) const;
    /* The line a + b N fitted to the measured cases' median times, the spread of the largest deviation of the lines
     * fitted to each repetition, and the linearity verdict; empty with fewer than two measured cases. */
    std::string LinearFit(const std::string &label, const std::vector<std::string> &names,
                          const std::vector<int32_t> &sizes) const;
};

} // namespace TreskBench

#endif // BENCH_TABLE_REPORTER_H
