// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A replay's differences from its baselines.
 */
#include "tools/replay/replay_differences.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "tools/summary/run_diff.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {
namespace {

/* "tele.yaml (tele-tight, 0123456789abcdef): ransac.strict_threshold_px=2.5", or the changes alone. */
std::string WhatIfText(const ReplayOptions &opt)
{
    const std::string source = SourceText(opt.tuningSource);
    return source.empty() ? ChangesText(opt.changes) : source + ": " + ChangesText(opt.changes);
}

} // namespace

// Keeps the order of `changes`; with no changes the result is an empty array, not a missing value.
JsonValue TuningChangesJson(const std::vector<TuningChange> &changes)
{
    JsonValue settings = JsonValue::Array();
    for (const TuningChange &c : changes) {
        JsonValue setting = JsonValue::Object();
        setting.Set("name", JsonValue::String(c.name));
        // The values are kept as text and turned into JSON numbers here, so "2.5" is written as
        // 2.5. They must already be numeric text: strtod gives 0 for text that does not start with
        // a number.
        setting.Set("value", JsonValue::Number(std::strtod(c.value.c_str(), nullptr)));
        setting.Set("default", JsonValue::Number(std::strtod(c.defaultValue.c_str(), nullptr)));
        setting.Set("unit", JsonValue::String(c.unit));
        settings.Add(setting);
    }
    return settings;
}

JsonValue TuningJson(const ReplayOptions &opt)
{
    JsonValue tuning = JsonValue::Object();
    tuning.Set("settings", TuningChangesJson(opt.changes));
    // A non-empty path is the sign that a tuning file was given. With changes from --set alone,
    // the object holds just its settings.
    if (!opt.tuningSource.path.empty()) {
        tuning.Set("name", JsonValue::String(opt.tuningSource.name));
        tuning.Set("hash", JsonValue::String(opt.tuningSource.hash));
    }
    return tuning;
}

JsonValue WhatIfJson(const ReplayOptions &opt, const std::vector<FrameRow> &rows,
                     const std::vector<FrameRow> &defaultRows, const std::vector<RunInfo> &runs,
                     const std::string &label, bool quiet)
{
    // The baseline goes first and the replay second, as in ComparisonJson; swapping them would
    // turn round the direction of each difference.
    const std::vector<RunDiff> diffs = DiffRuns(defaultRows, rows);
    const DiffSummary summary = SummariseDiffs(diffs);
    // The summary is printed even when `quiet`, which drops just the list of differing frames.
    PrintDiffSummary(stdout, label + ": " + WhatIfText(opt), "the default tuning", summary);
    if (!quiet) {
        PrintDiffFrames(stdout, diffs);
    }
    JsonValue j = JsonValue::Object();
    // Unlike TuningJson, this block also records the file's path, and it is left out altogether
    // when no tuning file was given.
    if (!opt.tuningSource.path.empty()) {
        JsonValue file = JsonValue::Object();
        file.Set("path", JsonValue::String(opt.tuningSource.path));
        file.Set("name", JsonValue::String(opt.tuningSource.name));
        file.Set("hash", JsonValue::String(opt.tuningSource.hash));
        j.Set("tuning_file", file);
    }
    j.Set("settings", TuningChangesJson(opt.changes));
    j.Set("default_tuning", FiguresJson(defaultRows, runs));
    j.Set("differences", DiffJson("default tuning", summary));
    return j;
}

// Works like WhatIfJson, but its baseline is read from elsewhere and may cover more runs than this
// replay, so it is narrowed first.
JsonValue ComparisonJson(const OtherRuns &other, const std::vector<FrameRow> &rows, const std::vector<RunInfo> &runs,
                         const std::string &label, bool quiet)
{
    std::vector<FrameRow> theirs;
    std::set<std::string> names;
    for (const FrameRow &r : rows) {
        names.insert(r.run);
    }
    // Keeps the other side's rows for the runs replayed here. If the other output has runs a, b
    // and c and this replay has b alone, a and c would otherwise count as differences and enter
    // other_figures.
    for (const FrameRow &r : other.rows) {
        if (names.count(r.run) != 0) {
            theirs.push_back(r);
        }
    }
    const std::vector<RunDiff> diffs = DiffRuns(theirs, rows);
    const DiffSummary summary = SummariseDiffs(diffs);
    PrintDiffSummary(stdout, label, other.name, summary);
    if (!quiet) {
        PrintDiffFrames(stdout, diffs);
    }
    JsonValue j = JsonValue::Object();
    j.Set("other", JsonValue::String(other.name));
    j.Set("baseline", other.baseline);
    j.Set("other_figures", FiguresJson(theirs, runs));
    j.Set("differences", DiffJson(other.name, summary));
    return j;
}

// Gives none, one or two baselines, the what-if first. `other` may be null, which means there is
// nothing to compare with; its rows are passed on whole, without the narrowing of ComparisonJson.
std::vector<HtmlBaseline> BaselinesOf(const ReplayOptions &opt, const std::vector<FrameRow> &defaultRows,
                                      const OtherRuns *other)
{
    std::vector<HtmlBaseline> baselines;
    if (opt.WhatIf()) {
        baselines.push_back({"What-if " + WhatIfText(opt) + " beside the default tuning", DEFAULT_TUNING_LABEL,
                             "what-if", defaultRows});
    }
    if (other != nullptr) {
        baselines.push_back({"This replay beside " + other->name, "other", "replay", other->rows});
    }
    return baselines;
}

} // namespace TreskTools
