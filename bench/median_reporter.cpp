// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The median run of each case, and the text of a figure.
 */
#include "median_reporter.h"

#include <algorithm>
#include <cstdio>

namespace TreskBench {

std::string Fixed(double value, int digits)
{
    // Time returns -1.0 for a missing or failed case, which ends up here as a dash; zero is still
    // printed as a figure.
    if (value < 0.0) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", digits, value);
    return text;
}

std::string Ratio(double numerator, double denominator, int digits)
{
    // A zero denominator also gives a dash, which avoids the division; 3 over 2 with the default
    // digits gives 1.500.
    return (numerator < 0.0 || denominator <= 0.0) ? "-" : Fixed(numerator / denominator, digits);
}

const char *Verdict(bool met)
{
    return met ? "met" : "NOT met";
}

bool MedianReporter::ReportContext(const Context &context)
{
    cpus_ = context.cpu_info.num_cpus;
    mhz_ = context.cpu_info.cycles_per_second / 1.0e6;
    // Google Benchmark runs the cases only if this returns true.
    return true;
}

void MedianReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // The bare function name leaves out suffixes for iterations or repetitions, so the
        // repetitions of a case and its aggregates share one key.
        const std::string name = run.run_name.function_name;
        if (run.run_type == Run::RT_Aggregate) {
            // Other aggregates, such as mean and stddev, are dropped; the median replaces whatever
            // single run was stored.
            if (run.aggregate_name == "median") {
                runs_[name] = run;
            }
            continue;
        }
        // A failed repetition stays out of the time list but can still be stored in runs_, where
        // Time reports it as negative.
        if (!run.error_occurred) {
            repetitions_[name].push_back(run.GetAdjustedRealTime());
        }
        /* A single run stands for its case until the median of the repetitions arrives. */
        const auto stored = runs_.find(name);
        // Until a median is stored, each later repetition replaces the one before.
        if (stored == runs_.end() || stored->second.run_type == Run::RT_Iteration) {
            runs_[name] = run;
        }
    }
}

bool MedianReporter::AnyMeasured(const std::vector<std::string> &names) const
{
    // A failed case counts here, since only its presence is checked, whereas AllMeasured needs a
    // positive time.
    return std::any_of(names.begin(), names.end(), [this](const std::string &name) { return runs_.count(name) != 0; });
}

bool MedianReporter::AllMeasured(const std::vector<std::string> &names) const
{
    return std::all_of(names.begin(), names.end(), [this](const std::string &name) { return Time(name) > 0.0; });
}

double MedianReporter::Time(const std::string &name) const
{
    const auto found = runs_.find(name);
    if (found == runs_.end() || found->second.error_occurred) {
        return -1.0;
    }
    // The value is in the run's own time unit, so it is microseconds only for cases registered
    // with kMicrosecond.
    return found->second.GetAdjustedRealTime();
}

double MedianReporter::Counter(const std::string &name, const std::string &key, double missing) const
{
    const auto found = runs_.find(name);
    if (found == runs_.end()) {
        return missing;
    }
    const auto counter = found->second.counters.find(key);
    return counter == found->second.counters.end() ? missing : counter->second.value;
}

} // namespace TreskBench
