// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * What a sweep gives beside the runs' output folder: each point's summary printed, and OUT/sweep.json (every point's
 * figures as summary.json names them), OUT/sweep.csv (one row a point) and OUT/sweep.html (sweep plots and table).
 * The default tuning's figures come first, as point 0.
 */
#ifndef TOOLS_REPLAY_SWEEP_OUTPUT_H
#define TOOLS_REPLAY_SWEEP_OUTPUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/formats/json_writer.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/sweep_run.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

constexpr const char *SWEEP_FILES[] = {"sweep.json", "sweep.csv", "sweep.html"};

/* One tuning of the sweep: the default tuning (point 0) or a point, with what it gave. */
struct SweepPoint {
    size_t point = 0;
    std::vector<TuningChange> settings; /* the swept names' values */
    TraceSummary summary;
    std::vector<double> figures; /* per SummaryFigures(); NaN: none */
    bool nonDominated = false;   /* no other point beats it in the trade-off; always false for point 0 */
    std::string command;         /* the command line that replays it with its what-if pages */
};

/* The summaries of every tuning of the sweep, the trade-off marked. */
std::vector<SweepPoint> SummarisePoints(const ReplayOptions &opt, const SweepRows &rows);

/*
 * The command that replays point `k` with its what-if pages, as a shell reads it back: the sweep's own command line
 * without --sweep, --sweep-point, --summary-only and --out, then --set for each of the point's values and --out
 * OUT/point-K. Its figures are the point's (the what-if's changed tuning beside the default).
 */
std::string PointCommand(const ReplayOptions &opt, size_t k);

/* sweep.json, and the CSV text of sweep.csv. */
JsonValue SweepJson(const ReplayOptions &opt, const SweepRows &rows, const std::vector<SweepPoint> &points,
                    const std::vector<std::string> &warnings);
std::string SweepCsv(const ReplayOptions &opt, const std::vector<SweepPoint> &points);

/*
 * Prints the points' summaries (each one's unless --quiet) and writes the three files, each whole or not at all;
 * false when one is not. `warnings`: the replay's own (a session in two folders), before the runs'.
 */
bool WriteSweepOutput(const ReplayOptions &opt, const RecordingTree &tree, const SweepRows &rows,
                      const std::vector<std::string> &warnings);

} // namespace TreskTools

#endif // TOOLS_REPLAY_SWEEP_OUTPUT_H
