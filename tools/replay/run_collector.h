// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The parent's side of the replay's jobs: each run's output printed in run order whatever the order the runs end in,
 * their reports gathered into what the runs gave together, the progress line kept up to date.
 */
#ifndef TOOLS_REPLAY_RUN_COLLECTOR_H
#define TOOLS_REPLAY_RUN_COLLECTOR_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "tools/formats/frame_table.h"
#include "tools/formats/recording_split.h"
#include "tools/output/progress_line.h"
#include "tools/replay/replay_check.h"
#include "tools/replay/replay_differences.h"
#include "tools/replay/replay_frames.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/run_report.h"
#include "tools/replay/worker_pool.h"
#include "tools/report/html_report.h"

namespace TreskTools {

/* What the runs gave together, gathered in run order. */
struct Gathered {
    std::vector<FrameRow> all;
    std::vector<FrameRow> allDefault;
    std::vector<std::string> unreadable; /* each file once, in run order */
    std::vector<std::string> warnings;   /* the runs', in run order */
    std::vector<RunInfo> runs;           /* which recording each run is */
    FrameAssumptions assumed;
    bool complete = true;
    bool pass = true;
    bool reported = true;
};

/* The parent's side of the jobs: their output in run order, their reports gathered, the progress line. */
class RunCollector {
public:
    RunCollector(const ReplayOptions &opt, const RecordingTree &tree, Comparison &comparison, const OtherRuns *other,
                 HtmlReports &reports);

    /* Job `job` has replayed `frames` frames so far. */
    void Progress(size_t job, size_t frames);
    /* Job `job` has ended: its output is printed once every run before it has been. */
    void Done(size_t job, JobOutput &output);
    Gathered &Result() { return gathered_; }

private:
    void Print(size_t job, JobOutput &output);
    void Gather(size_t job, const RunReport &report);

    const ReplayOptions &opt_;
    const RecordingTree &tree_;
    Comparison &comparison_;
    const OtherRuns *other_;
    HtmlReports &reports_;
    std::vector<JobOutput> outputs_;
    std::set<size_t> waiting_; /* ended, not yet printed: a run before them is still going */
    BatchProgress progress_;
    std::vector<size_t> frames_;
    size_t next_ = 0; /* the next run to print */
    Gathered gathered_;
};

} // namespace TreskTools

#endif // TOOLS_REPLAY_RUN_COLLECTOR_H
