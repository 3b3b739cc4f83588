// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The run page's sections for a run set beside a baseline (a what-if beside the default tuning, a replay beside
 * another output): the summary of differences and a table of every frame with outcome, offset and deciding check on
 * both sides, the changed cells marked; and the list of files a run or a replay could not read.
 */
#ifndef TOOLS_REPORT_HTML_DIFFERENCES_H
#define TOOLS_REPORT_HTML_DIFFERENCES_H

#include <string>
#include <vector>

#include "tools/formats/frame_table.h"

namespace TreskTools {

/* The baseline label of a what-if's default tuning: the index sets its figures beside the changed tuning's. */
constexpr const char *DEFAULT_TUNING_LABEL = "default";

struct HtmlBaseline {
    std::string heading;        /* "What-if ransac.strict_threshold_px=1 beside the default tuning" */
    std::string baselineLabel;  /* column prefix of the baseline: "default", "other" */
    std::string changedLabel;   /* and of the run: "what-if", "replay" */
    std::vector<FrameRow> rows; /* the baseline's rows; of other runs too, only the run's own are paired */
};

/*
 * The sections of `baselines` for the run `run` whose rows are `rows`: ids "differences" (the first) and
 * "differences-2" on; each frame number links to its drill-down (#frame-N) when the run has the frame.
 */
std::string DifferencesHtml(const std::string &run, const std::vector<FrameRow> &rows,
                            const std::vector<HtmlBaseline> &baselines);

/* "15 of 24 frames differ" for the index. */
std::string DifferenceCountText(const std::string &run, const std::vector<FrameRow> &rows,
                                const HtmlBaseline &baseline);

/* A section "unreadable" listing each file with its reason; empty without any. */
std::string UnreadableHtml(const std::vector<std::string> &unreadable);
/* A section "warnings" listing each; empty without any. */
std::string WarningsHtml(const std::vector<std::string> &warnings);

} // namespace TreskTools

#endif // TOOLS_REPORT_HTML_DIFFERENCES_H
