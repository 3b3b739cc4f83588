/*
 * The offset plot of the HTML report as inline SVG: one axis (x or y) of the reported crop offset per frame, the
 * truth dashed, and the band of the truth plus and minus the tolerance. Values are crop camera sensor pixels.
 *
 * Every frame has a mark carrying data-index="i" (its index in the rows), so the page's script can open that
 * frame's drill-down; frames without a valid offset are marked on the bottom edge.
 */
#ifndef TOOLS_OFFSET_PLOT_SVG_H
#define TOOLS_OFFSET_PLOT_SVG_H

#include <string>
#include <vector>

#include "frame_table.h"

namespace TreskTools {

/* The <svg> element of one axis; an infinite tolerance draws no band. */
std::string OffsetPlotSvg(const std::vector<FrameRow> &rows, bool axisX, double tolerance);

/* About `count` round tick values (1, 2 or 5 times a power of ten apart) covering [low, high]. */
std::vector<double> NiceTicks(double low, double high, int count);

} // namespace TreskTools

#endif // TOOLS_OFFSET_PLOT_SVG_H
