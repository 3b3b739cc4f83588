// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The runs of one benchmark invocation by case, the median of the repetitions when there are several and the time of
 * every repetition, for the reporters that print their Markdown tables when the run ends (table_reporter.h,
 * replay_table.h).
 */
#ifndef BENCH_MEDIAN_REPORTER_H
#define BENCH_MEDIAN_REPORTER_H

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace TreskBench {

/* A figure with `digits` decimals; "-" for a negative one (a case that was not measured). */
std::string Fixed(double value, int digits);
/* numerator / denominator with `digits` decimals; "-" when either is missing. */
std::string Ratio(double numerator, double denominator, int digits = 3);
/* "met" or "NOT met", for the goal lines. */
const char *Verdict(bool met);

class MedianReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;

protected:
    /* Real time per iteration in microseconds; negative when the case is missing or failed. */
    double Time(const std::string &name) const;
    /* A user counter of the case; `missing` when there is none. */
    double Counter(const std::string &name, const std::string &key, double missing = -1.0) const;
    /* True when some (every) case ran in this run (and succeeded); a filtered run leaves the others out. */
    bool AnyMeasured(const std::vector<std::string> &names) const;
    bool AllMeasured(const std::vector<std::string> &names) const;

    std::map<std::string, Run> runs_;
    std::map<std::string, std::vector<double>> repetitions_; /* real time of each repetition, microseconds */
    int cpus_ = 0;
    double mhz_ = 0.0;
};

} // namespace TreskBench

#endif // BENCH_MEDIAN_REPORTER_H
