// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The work of a sweep: every run replayed with every point's tuning and with the baseline's, from memory, in
 * child processes (worker_pool.h), --jobs at a time. A job is one run and a share of the tunings; it reads and
 * parses its run once and replays the share from memory. The tunings are cut into as many shares per run as keep
 * --jobs processes busy (one share when there are runs enough), so the work is spread over runs x points.
 */
#ifndef TOOLS_REPLAY_SWEEP_RUN_H
#define TOOLS_REPLAY_SWEEP_RUN_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/formats/frame_table.h"
#include "tools/formats/recording_split.h"
#include "tools/replay/replay_frames.h"
#include "tools/replay/replay_options.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

/* Which run and which tunings (0 the baseline, 1 to N the points) each job replays. */
struct SweepJobs {
    size_t runs = 0;
    size_t tunings = 0; /* the baseline and the points */
    size_t shares = 1;  /* of the tunings, per run */

    /* `parallel` processes for `runs` runs of `tunings` tunings. */
    SweepJobs(size_t runCount, size_t tuningCount, size_t parallel);

    size_t Count() const { return runs * shares; }
    size_t Run(size_t job) const { return job / shares; }
    /* The tunings of the job: first to end - 1, contiguous, every share of a run within one of the others' size. */
    size_t First(size_t job) const;
    size_t End(size_t job) const;
};

/* What the sweep's jobs gave together. */
struct SweepRows {
    std::vector<std::vector<FrameRow>> rows; /* by tuning, in run order */
    std::vector<std::string> unreadable;     /* each file (or run whose process failed) once, in run order */
    FrameAssumptions assumed;                /* with the baseline's tuning */
    std::vector<RunInfo> runs;               /* which recording each run is, in run order */
    std::vector<std::string> warnings;       /* what the runs' figures should be read with */
    bool complete = true;                    /* every frame read, every process ended well */
    size_t frameReplays = 0;                 /* frames replayed, all tunings together */
    double seconds = 0.0;                    /* from the first job's start to the last one's end */
};

/* Replays the sweep `opt.sweep` over the runs of `tree`; false with `error` when no job could be started at all. */
bool ReplaySweep(const ReplayOptions &opt, const RecordingTree &tree, SweepRows &result, std::string &error);

} // namespace TreskTools

#endif // TOOLS_REPLAY_SWEEP_RUN_H
