// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * What a replay is set beside: a what-if's rows with the default tuning, and the other output of --compare-with.
 * Their differences frame by frame are printed, written into summary.json and shown on the run's page.
 */
#ifndef TOOLS_REPLAY_REPLAY_DIFFERENCES_H
#define TOOLS_REPLAY_REPLAY_DIFFERENCES_H

#include <string>
#include <vector>

#include "tools/formats/frame_table.h"
#include "tools/formats/json_writer.h"
#include "tools/replay/replay_options.h"
#include "tools/report/html_differences.h"

namespace TreskTools {

/* What the other side of --compare-with is: its name in messages and its rows. */
struct OtherRuns {
    std::string name; /* the frames.csv read */
    std::vector<FrameRow> rows;
    JsonValue baseline; /* who wrote it (summary.json's "source"), from the summary.json beside it */
};

/* Changed tuning values as summary.json lists them: each with its name, value, default and unit. */
JsonValue TuningChangesJson(const std::vector<TuningChange> &changes);

/*
 * A what-if's differences from the default tuning and a comparison's from the other runs: printed under `label`
 * (each differing frame too, unless `quiet`) and returned as summary.json's "what_if" and "comparison".
 */
JsonValue WhatIfJson(const ReplayOptions &opt, const std::vector<FrameRow> &rows,
                     const std::vector<FrameRow> &defaultRows, const std::vector<RunInfo> &runs,
                     const std::string &label, bool quiet);
JsonValue ComparisonJson(const OtherRuns &other, const std::vector<FrameRow> &rows, const std::vector<RunInfo> &runs,
                         const std::string &label, bool quiet);

/*
 * summary.json's "tuning": the values --tuning and --set changed, each with its default and unit (numbers), and the
 * tuning file's name and hash (not its path, which differs from machine to machine).
 */
JsonValue TuningJson(const ReplayOptions &opt);

/* What a run's page sets it beside: the default tuning of a what-if, the other output of --compare-with. */
std::vector<HtmlBaseline> BaselinesOf(const ReplayOptions &opt, const std::vector<FrameRow> &defaultRows,
                                      const OtherRuns *other);

} // namespace TreskTools

#endif // TOOLS_REPLAY_REPLAY_DIFFERENCES_H
