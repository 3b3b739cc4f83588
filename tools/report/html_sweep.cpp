// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The sweep's page: the trade-off, each figure against the value, the table of points.
 */
#include "tools/report/html_sweep.h"

#include <cmath>
#include <cstdio>

#include "tools/report/html_differences.h"
#include "tools/report/html_parts.h"
#include "tools/report/html_text.h"
#include "tools/report/sweep_plots.h"

namespace TreskTools {
namespace {

// Turns the finished figures of a sweep into one self-contained page. SweepPageHtml first settles
// which figures have a value anywhere, then passes that list of indices to the plots and the table
// so that both leave out the same ones. The points arrive with their trade-off marks already set;
// the code here only displays them. The page ends with a script that counts the table's rows and
// measures the layout, comparing the row count with a number written into the body element.
constexpr double PERCENT = 100.0;
constexpr int SHARE_DECIMALS = 1; /* of a per cent */

// The colours are custom properties such as --measured that these rules use but do not define, so
// they depend on the shared page styles. In the table the point column sticks to the left edge,
// and its heading has the higher z-index so that body cells slide beneath it.
const char *const SWEEP_STYLE = R"CSS(
.curve { fill: none; stroke: var(--measured); stroke-width: 1.5; }
.point { fill: var(--measured); stroke: none; }
.point.front { fill: var(--measured); stroke: #000; stroke-width: 1.2; }
.point.beaten { fill: #fff; stroke: var(--measured); stroke-width: 1.5; }
.front-line { fill: none; stroke: var(--measured); stroke-width: 1.2; stroke-dasharray: 4 3; }
.default-line { stroke: var(--cursor); stroke-width: 1.8; stroke-dasharray: 6 4; }
.default-mark { fill: var(--cursor); stroke: #000; stroke-width: 1; }
.heat-cell { stroke: #fff; stroke-width: 1; }
.heat-cell.front { stroke: #000; stroke-width: 1.5; }
.default-cell { fill: none; stroke: var(--cursor); stroke-width: 3; stroke-dasharray: 5 3; }
svg.plot text.on-dark { fill: #fff; }
#points td.command { font: 12px/20px ui-monospace, monospace; white-space: nowrap; }
#points td.refusals { white-space: nowrap; }
#points .point { position: sticky; left: 0; z-index: 1; }
#points th.point { z-index: 3; }
#points tr.front td.point { box-shadow: inset 4px 0 var(--measured); font-weight: 700; }
#points tr.default td { background: var(--selected-tint); }
)CSS";

/* The page's own checks, written into attributes of <body> for a headless browser. */
const char *const SWEEP_SCRIPT = R"JS(
(function () {
    'use strict';
    var MIN_TEXT_PX = 11;
    var body = document.body;
    var root = document.documentElement;
    var rows = document.querySelectorAll('#points tbody tr').length;
    var wanted = Number(body.getAttribute('data-points'));
    body.setAttribute('data-table-rows', String(rows));
    body.setAttribute('data-check', rows === wanted ? 'ok' : 'the table has ' + rows + ' rows for ' + wanted);
    var problems = [];
    if (root.scrollWidth > root.clientWidth) {
        problems.push('the page scrolls sideways: ' + root.scrollWidth + ' px in ' + root.clientWidth);
    }
    document.querySelectorAll('svg.plot text').forEach(function (t) {
        var px = parseFloat(getComputedStyle(t).fontSize) * t.ownerSVGElement.getScreenCTM().a;
        if (px < MIN_TEXT_PX - 0.05) {
            problems.push('text of ' + px.toFixed(1) + ' px: "' + t.textContent + '"');
        }
    });
    body.setAttribute('data-layout', problems.length ? problems.slice(0, 4).join('; ') : 'ok');
})();
)JS";

/* Figures that some point has: a figure no point has (the error without a truth) is left out. */
std::vector<size_t> ShownFigures(const SweepPage &page)
{
    std::vector<size_t> shown;
    for (size_t f = 0; f < page.figures.size(); ++f) {
        // The default tuning counts as well, so a figure that only its row has is still shown.
        // Each point must hold as many figures as the page lists, with NaN for a missing one,
        // because they are read by the same index.
        bool any = !std::isnan(page.baseline.figures[f]);
        for (const SweepPagePoint &p : page.points) {
            any = any || !std::isnan(p.figures[f]);
        }
        if (any) {
            shown.push_back(f);
        }
    }
    return shown;
}

std::string TradeOffSection(const SweepPage &page)
{
    std::string front;
    size_t count = 0;
    for (const SweepPagePoint &p : page.points) {
        if (p.nonDominated) {
            // The counter does two jobs: it leaves out the comma before the first point and ends
            // up as the number in the sentence below, as in "#1, #3" with a count of 2.
            front += std::string(count++ == 0 ? "" : ", ") + "#" + std::to_string(p.point);
        }
    }
    // Both indices point into the page's full list of figures, not into the shortened list of
    // shown ones, and must be within it.
    const SweepPageFigure &gain = page.figures[page.gain];
    const SweepPageFigure &cost = page.figures[page.cost];
    return "<section id=\"trade-off\">\n<h2>Trade-off: " + EscapeHtml(gain.label) + " against " +
           EscapeHtml(cost.label) + "</h2>\n<p class=\"note\">" +
           (count == 0 ? std::string("no point has both figures")
                       : std::to_string(count) + " of " + std::to_string(page.points.size()) +
                             " points are beaten by no other (higher " + EscapeHtml(gain.label) + " at no higher " +
                             EscapeHtml(cost.label) + "): " + front) +
           "</p>\n" + SweepLegendHtml(false) + "<div class=\"plot-grid\">\n" + SweepTradeOffSvg(page) +
           "\n</div>\n</section>\n";
}

std::string FiguresSection(const SweepPage &page, const std::vector<size_t> &shown)
{
    // A single axis gives curves; more than one switches the heading, the legend and the plots to
    // heat maps together.
    const bool grid = page.axes.size() > 1;
    std::string out = "<section id=\"figures\">\n<h2>Each figure against the value" +
                      std::string(grid ? " (a heat map of the grid)" : "") + "</h2>\n" + SweepLegendHtml(grid) +
                      "<div class=\"plot-grid\">\n";
    for (size_t f : shown) {
        out += (grid ? SweepHeatMapSvg(page, f) : SweepCurveSvg(page, f)) + "\n";
    }
    return out + "</div>\n</section>\n";
}

std::string PointRow(const SweepPage &page, const SweepPagePoint &p, const std::vector<size_t> &shown)
{
    // The default tuning is recognised by its empty indices, not by its point number, so a swept
    // point must have one index per axis. This test also takes precedence over the trade-off mark:
    // the default row keeps its own class and shows "-" in that column.
    const bool baseline = p.indices.empty();
    std::string out = "<tr id=\"point-" + std::to_string(p.point) + "\"" +
                      (baseline ? " class=\"default\"" : (p.nonDominated ? " class=\"front\"" : "")) + ">" +
                      Cell(baseline ? "default" : "#" + std::to_string(p.point), "num point");
    for (size_t a = 0; a < page.axes.size(); ++a) {
        // The point stores positions, not values: index 2 on an axis picks the third of its texts.
        // The default row has no positions and takes the axis's default text instead.
        out += Cell(baseline ? page.axes[a].defaultText : page.axes[a].texts[p.indices[a]], "num");
    }
    for (size_t f : shown) {
        out += Cell(SweepFigureText(page.figures[f], p.figures[f]), "num");
    }
    // These three cells match the three fixed headings that PointsSection adds after the figures,
    // so a change to one side needs the same change on the other.
    return out + Cell(p.refusals.empty() ? "none" : p.refusals, "refusals") +
           Cell(baseline ? "-" : (p.nonDominated ? "beaten by none" : "beaten"), "front") + Cell(p.command, "command") +
           "</tr>\n";
}

std::string PointsSection(const SweepPage &page, const std::vector<size_t> &shown)
{
    std::string head = "<tr><th class=\"point\">point</th>";
    for (const SweepPageAxis &a : page.axes) {
        head += "<th title=\"" + EscapeHtml(a.unit) + "\">" + EscapeHtml(a.name) + "</th>";
    }
    // Walks the same list of shown figures as PointRow, which keeps headings and cells in line
    // when a figure is left out.
    for (size_t f : shown) {
        head += "<th title=\"" + EscapeHtml(page.figures[f].unit) + "\">" + EscapeHtml(page.figures[f].label) + "</th>";
    }
    head += "<th>refusals</th><th>trade-off</th><th>replays the point with its what-if pages</th></tr>";
    // The default tuning comes first in the table body, ahead of the swept points, so they can be
    // compared with it.
    std::string out = "<section id=\"points-section\">\n<h2>Points</h2>\n<p class=\"note\">Each command replays its "
                      "point as a what-if beside the default tuning and writes its pages.</p>\n"
                      "<div class=\"table-box\"><table id=\"points\"><thead>" +
                      head + "</thead>\n<tbody>\n" + PointRow(page, page.baseline, shown);
    for (const SweepPagePoint &p : page.points) {
        out += PointRow(page, p, shown);
    }
    return out + "</tbody></table></div>\n</section>\n";
}

} // namespace

std::string SweepFigureText(const SweepPageFigure &figure, double value)
{
    // NaN is caught before formatting because printf would otherwise print it as a word.
    if (std::isnan(value)) {
        return "-";
    }
    char text[48];
    if (figure.share) {
        // Shares are held as fractions, so 0.985 becomes "98.5 %"; the figure's own `decimals`
        // applies only in the other branch.
        std::snprintf(text, sizeof(text), "%.*f %%", SHARE_DECIMALS, value * PERCENT);
    } else {
        std::snprintf(text, sizeof(text), "%.*f", figure.decimals, value);
    }
    return text;
}

std::string SweepPageHtml(const SweepPage &page)
{
    const std::vector<size_t> shown = ShownFigures(page);
    std::string out = PageHead(page.title);
    // Placed just before the end of the head, these rules follow the shared ones and win where
    // both are equally specific. PageHead has to keep a literal "</head>" in its result: without
    // it find returns npos and insert throws.
    out.insert(out.find("</head>"), "<style>" + std::string(SWEEP_STYLE) + "</style>\n");
    // The extra one is the default tuning's row: a sweep of 4 points announces 5, and the page's
    // script compares that with the rows it finds.
    out += "<body data-points=\"" + std::to_string(page.points.size() + 1) + "\">\n<h1>" + EscapeHtml(page.title) +
           "</h1>\n<p class=\"subtitle\">" + EscapeHtml(page.subtitle) + "</p>\n" + StampHtml(page.stamp) +
           "<pre id=\"page-errors\" hidden></pre>\n" + UnreadableHtml(page.unreadable);
    out += TradeOffSection(page) + FiguresSection(page, shown) + PointsSection(page, shown);
    // The script stands last because it runs at once and needs the table and the plots to be in
    // the document already.
    return out + "<script>" + SWEEP_SCRIPT + "</script>\n</body>\n</html>\n";
}

} // namespace TreskTools
