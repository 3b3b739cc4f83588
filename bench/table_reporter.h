// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Collects the runs of tresk_bench (the median of the repetitions when there are several) and prints the
 * comparison tables and the goal checks as Markdown when the run ends: only the rows and goals whose cases this
 * run measured, so a filtered run prints no figure it did not measure.
 */
#ifndef BENCH_TABLE_REPORTER_H
#define BENCH_TABLE_REPORTER_H

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace TreskBench {

class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    /* Real time per iteration in microseconds; negative when the case is missing or failed. */
    double Time(const std::string &name) const;
    /* A user counter of the case; `missing` when there is none. */
    double Counter(const std::string &name, const std::string &key, double missing = -1.0) const;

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
    /* True when some (every) case ran in this run (and succeeded); a filtered run leaves the others out. */
    bool AnyMeasured(const std::vector<std::string> &names) const;
    bool AllMeasured(const std::vector<std::string> &names) const;
    /* The line a + b N fitted to the measured cases' times, its largest deviation and the linearity verdict; empty
     * with fewer than two measured cases. */
    std::string LinearFit(const std::string &label, const std::vector<std::string> &names,
                          const std::vector<int32_t> &sizes) const;

    std::map<std::string, Run> runs_;
    int cpus_ = 0;
    double mhz_ = 0.0;
};

} // namespace TreskBench

#endif // BENCH_TABLE_REPORTER_H
