// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The plots of a sweep's page as inline SVG: a figure against the swept value (one name), a figure as a heat map
 * over the grid (two names), and the trade-off of two figures with the points that no other beats. The default
 * value is marked in each: a dashed line and the default tuning's own figure as a diamond, its cell outlined in a
 * heat map. Every mark carries a <title> with the point's values and figure.
 */
#ifndef TOOLS_REPORT_SWEEP_PLOTS_H
#define TOOLS_REPORT_SWEEP_PLOTS_H

#include <cstddef>
#include <string>

#include "tools/report/html_sweep.h"

namespace TreskTools {

/* Figure `figure` of the page against the one swept value. */
std::string SweepCurveSvg(const SweepPage &page, size_t figure);

/* Figure `figure` over the grid: the first name down, the second across, darker for higher values. */
std::string SweepHeatMapSvg(const SweepPage &page, size_t figure);

/* The page's gain against its cost, each point a mark, the points no other beats filled and joined. */
std::string SweepTradeOffSvg(const SweepPage &page);

/* What the marks of the plots mean. */
std::string SweepLegendHtml(bool grid);

/* "offset.agree_count=3, ransac.strict_threshold_px=2.5" of a point; "default tuning (...)" for the baseline. */
std::string SweepPointName(const SweepPage &page, const SweepPagePoint &point);

} // namespace TreskTools

#endif // TOOLS_REPORT_SWEEP_PLOTS_H
