/*
 * Collects the runs of tresk_bench (the median of the repetitions when there are several) and prints the
 * comparison tables and the goal checks as Markdown when the run ends: only the rows and goals whose cases this
 * run measured, so a filtered run prints no figure it did not measure.
 */
#ifndef BENCH_TABLE_REPORTER_H
#define BENCH_TABLE_REPORTER_H

#include <ostream>
#include <string>
#include <vector>

#include "median_reporter.h"

namespace TreskBench {

class TableReporter : public MedianReporter {
public:
    void Finalize() override;

private:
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
    void PrintFrameSpeedGoals(std::ostream &out) const;
    /* The line a + b N fitted to the measured cases' times, its largest deviation and the linearity verdict; empty
     * with fewer than two measured cases. */
    std::string LinearFit(const std::string &label, const std::vector<std::string> &names,
                          const std::vector<int32_t> &sizes) const;
};

} // namespace TreskBench

#endif // BENCH_TABLE_REPORTER_H
