// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The plots of the HTML report as inline SVG. Values are crop camera sensor pixels.
 *
 * The offset plot shows one axis (x or y) of the reported crop offset per frame, the raw candidate of each frame
 * beside it (when the run recorded one), the truth dashed and the band of the truth plus and minus the tolerance.
 * The error plots show each frame's error against the inlier count of the homography its offset came from, or
 * against the zoom, with the band from 0 to the tolerance. Every reported value is marked by its outcome: a
 * measured offset a filled circle, one held from earlier frames an open square, any other a diamond; a frame
 * without an offset a triangle on the edge (the bottom of the offset plot, the top of an error plot: an infinite
 * error), and a raw candidate a cross.
 *
 * Every mark carries data-index="i" (the frame's position in the run's rows), so the page's script can open that
 * frame's drill-down, and is a path whose data starts with "M<x> <y>" at the mark's centre, where the script puts
 * the plot's ring (and, in an offset plot, its vertical cursor) for the frame shown.
 */
#ifndef TOOLS_REPORT_PLOT_SVG_H
#define TOOLS_REPORT_PLOT_SVG_H

#include <string>
#include <vector>

#include "tools/report/report_frames.h"

namespace TreskTools {

/* The <svg> element of one axis; an infinite tolerance draws no band. */
std::string OffsetPlotSvg(const std::vector<ReportFrame> &frames, bool axisX, double tolerance);

enum class ErrorAxis {
    INLIERS, /* the inliers of the homography the offset came from */
    ZOOM,
};

/* The <svg> element of the error against `axis`; frames without the axis value are left out. */
std::string ErrorPlotSvg(const std::vector<ReportFrame> &frames, ErrorAxis axis, double tolerance);

/*
 * The legend above the plots, with the marks drawn as the plots draw them; `raw` false says the run recorded no raw
 * candidate, `truth` false leaves out the truth and its band.
 */
std::string PlotLegendHtml(bool raw, bool truth);

/* About `count` round tick values (1, 2 or 5 times a power of ten apart) covering [low, high]. */
std::vector<double> NiceTicks(double low, double high, int count);

} // namespace TreskTools

#endif // TOOLS_REPORT_PLOT_SVG_H
