// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The page of a sweep, sweep.html: what each point of the sweep gave, for choosing the values that ship.
 *
 * It shows each figure against the swept value (a curve for one name, a heat map for two) with the default value
 * marked; the trade-off of the valid rate against a cost (the offset jumps' p95, or the error's p95 with a truth)
 * with the points that no other point beats marked; and a table of every point with its figures and the command
 * that replays it with its what-if pages. Like the run pages it holds its styles and scripts inline, opens from disk
 * and records its own check in attributes of <body> (html_page_assets.h): data-check is "ok" when the table has one
 * row per point and one for the default tuning, data-table-rows counts them, data-layout is "ok" when the page does
 * not scroll sideways and no plot text is below 11 px.
 */
#ifndef TOOLS_REPORT_HTML_SWEEP_H
#define TOOLS_REPORT_HTML_SWEEP_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/report/html_report.h"

namespace TreskTools {

/* One swept name. */
struct SweepPageAxis {
    std::string name; /* "offset.agree_count" */
    std::string unit;
    std::vector<double> values; /* in the order of the sweep */
    std::vector<std::string> texts;
    double defaultValue = 0.0; /* the value of the tuning the sweep started from */
    std::string defaultText;
};

/* One figure of the summaries (summary_figures.h). */
struct SweepPageFigure {
    std::string key; /* "valid_rate" */
    std::string label;
    std::string unit;
    bool share = false; /* a share of frames: shown in per cent */
    int decimals = 2;   /* of a figure that is not a share */
};

/* The default tuning's row (point 0) or a point's. */
struct SweepPagePoint {
    size_t point = 0;
    std::vector<size_t> indices; /* into each axis's values; empty for the default tuning */
    std::vector<double> figures; /* per figure of the page; NaN: none */
    std::string refusals;        /* the most frequent refusals, "implausible homography (scale difference) 3, ..." */
    bool nonDominated = false;
    std::string command; /* the command line that replays it with its what-if pages */
};

struct SweepPage {
    std::string title;    /* "Sweep of offset.agree_count over 1 to 4" */
    std::string subtitle; /* runs, frames, what was fixed */
    ToolStamp stamp;
    std::vector<SweepPageAxis> axes;
    std::vector<SweepPageFigure> figures;
    size_t cost = 0; /* the figures of the trade-off: cost (lower is better) against gain (higher is better) */
    size_t gain = 0;
    SweepPagePoint baseline;
    std::vector<SweepPagePoint> points;
    std::vector<std::string> unreadable; /* files that could not be read or replayed */
};

std::string SweepPageHtml(const SweepPage &page);

/* A figure's value as the page shows it: per cent for a share, "-" for NaN. */
std::string SweepFigureText(const SweepPageFigure &figure, double value);

} // namespace TreskTools

#endif // TOOLS_REPORT_HTML_SWEEP_H
