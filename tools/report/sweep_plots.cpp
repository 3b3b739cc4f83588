// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The SVG plots of a sweep's page.
 */
#include "tools/report/sweep_plots.h"

#include <algorithm>
#include <cmath>

#include "tools/report/html_text.h"
#include "tools/report/plot_svg.h"
#include "tools/report/report_palette.h"

namespace TreskTools {
namespace {

/* SVG user units; the page scales a plot to its column (540 to 860 px), so 12 units read as 11 px or more. */
constexpr double WIDTH = 640.0;
// The x-y plots keep a fixed plot area of 640 - 62 - 16 = 562 by 250 - 30 - 44 = 176 units. A heat
// map has the same width but derives its height from its rows (Grid::Height).
constexpr double HEIGHT = 250.0;
constexpr double LEFT = 62.0;
constexpr double RIGHT = 16.0;
constexpr double TOP = 30.0;
constexpr double BOTTOM = 44.0;
constexpr double TITLE_BASELINE = 18.0;
constexpr double LABEL_GAP = 6.0;
constexpr double VALUE_LABEL_DROP = 4.0;
constexpr double TICK_LABEL_DROP = 16.0;
constexpr double AXIS_TITLE_DROP = 34.0;
constexpr double MARK = 4.0;       /* from a mark's centre to its edge */
constexpr double RANGE_PAD = 0.08; /* share of a range added on either side */
constexpr int VALUE_TICKS = 5;
constexpr int AXIS_TICKS = 7;
constexpr int COORD_DECIMALS = 1;
constexpr int FIGURE_DECIMALS = 3;
constexpr double PERCENT = 100.0;
constexpr double ROW_HEIGHT = 24.0;      /* heat map rows while they fit */
// Up to 12 rows keep the full ROW_HEIGHT (12 * 24 = 288). From 13 on they shrink to share the 300
// units, so the picture stops growing.
constexpr double GRID_HEIGHT = 300.0;    /* the heat map's rows share this much once there are many */
constexpr double MIN_TEXT_CELL = 52.0;   /* narrowest cell that prints its value */
constexpr double MIN_TEXT_ROW = 15.0;    /* lowest row that prints its values */
constexpr double LABEL_SPACING = 34.0;   /* units between two column labels of a heat map */
constexpr double LIGHTEST = 0.08;        /* the lowest value's share of the darkest colour */
constexpr double DARK_TEXT_LIMIT = 0.55; /* above this share a cell's text is white */
constexpr size_t MAX_LABEL_CHARS = 24;   /* of a label of the trade-off's front */

std::string Num(double v)
{
    return JsonNumber(v, COORD_DECIMALS);
}

// Only `text` is escaped; `anchor` and `cls` go into the markup as they are and must be plain
// literals. In SVG `y` is the text's baseline, not its middle, which is why callers add
// VALUE_LABEL_DROP to centre a label on a line or cell.
std::string Text(double x, double y, const char *anchor, const std::string &text, const char *cls = nullptr)
{
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\"" +
           (cls != nullptr ? std::string(" class=\"") + cls + "\"" : "") + ">" + EscapeHtml(text) + "</text>";
}

// Leaves the element open: the caller appends the marks and then the closing svg tag. The label is
// escaped here, so it is passed as plain text.
std::string Open(const std::string &label, double height)
{
    return "<svg class=\"plot\" viewBox=\"0 0 " + Num(WIDTH) + " " + Num(height) + "\" role=\"img\" aria-label=\"" +
           EscapeHtml(label) + "\">";
}

/* A figure as plotted: per cent for a share. */
double Shown(const SweepPageFigure &f, double v)
{
    // A share of 0.25 is plotted at 25. This is for positions and ranges only; SweepFigureText is
    // given the unscaled value.
    return f.share ? v * PERCENT : v;
}

/* "valid rate (% of the frames)": a share's unit "share of the frames" in per cent. */
std::string AxisLabel(const SweepPageFigure &f)
{
    static const std::string SHARE = "share";
    const std::string unit =
        f.share && f.unit.compare(0, SHARE.size(), SHARE) == 0 ? "%" + f.unit.substr(SHARE.size()) : f.unit;
    return unit.empty() ? f.label : f.label + " (" + unit + ")";
}

/* Maps values into the plot area. */
struct Range {
    // The bounds start inverted, so the first finite value sets both, and low > high means that
    // nothing was added.
    double low = HUGE_VAL;
    double high = -HUGE_VAL;

    void Add(double v)
    {
        // A missing figure is NaN and must not reach the bounds; an infinite one would make the
        // span infinite and the positions useless.
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    /* Padded on either side; a single value gets a range of its own. */
    void Pad()
    {
        // Without any finite value the plot still gets axes, from 0 to 1 before padding.
        if (low > high) {
            low = 0.0;
            high = 1.0;
        }
        // The span is taken before either bound moves, so both sides get the same padding: 0 to 10
        // becomes -0.8 to 10.8. A single value 5 uses its own size as the span and gives 4.6 to
        // 5.4; a single 0 falls back to a span of 1 and gives -0.08 to 0.08.
        const double span = high > low ? high - low : std::max(std::fabs(low), 1.0);
        low -= span * RANGE_PAD;
        high += span * RANGE_PAD;
    }
    // 0 at the low bound, 1 at the high one, without clamping, so a value left out of Add can land
    // outside the plot. The 0.5 avoids a division by zero when all values are equal in a range
    // that was not padded, as in the heat map.
    double Fraction(double v) const { return high > low ? (v - low) / (high - low) : 0.5; }
};

// Fraction 0 falls on the left edge at 62, fraction 1 on the right edge at 640 - 16 = 624.
double X(const Range &r, double v)
{
    return LEFT + r.Fraction(v) * (WIDTH - LEFT - RIGHT);
}

double Y(const Range &r, double v, double height)
{
    // SVG's y grows downwards, so the fraction is subtracted from the bottom edge: with a height
    // of 250 the low bound lies at 206 and the high one at 30.
    return height - BOTTOM - r.Fraction(v) * (height - TOP - BOTTOM);
}

// The whole list is passed so that the labels of one axis share their number of decimals, taken
// from the distance of the first two ticks. A lone tick counts as step 1 and gets none.
std::string TickText(double v, const std::vector<double> &ticks)
{
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
    // A step of 0.05 has -log10 = 1.30, rounded up to 2 decimals. The 1e-9 absorbs rounding in
    // log10, so that a step of 0.01 gives 2 and not 3 when the logarithm comes out a hair above 2.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return JsonNumber(v, decimals);
}

/* The frame, grid and tick labels of an x-y plot, its title above and the x axis's title below. */
std::string Axes(const Range &x, const Range &y, const std::string &title, const std::string &xTitle)
{
    // Both ranges must be padded before this call, since the ticks are chosen from their final
    // bounds. SVG paints in document order, so this output has to come before the marks or the
    // grid lines would cross them.
    std::string out = "<rect class=\"frame\" x=\"" + Num(LEFT) + "\" y=\"" + Num(TOP) + "\" width=\"" +
                      Num(WIDTH - LEFT - RIGHT) + "\" height=\"" + Num(HEIGHT - TOP - BOTTOM) + "\"/>";
    const std::vector<double> yTicks = NiceTicks(y.low, y.high, VALUE_TICKS);
    for (const double v : yTicks) {
        const std::string at = Num(Y(y, v, HEIGHT));
        out += "<line class=\"grid\" x1=\"" + Num(LEFT) + "\" x2=\"" + Num(WIDTH - RIGHT) + "\" y1=\"" + at +
               "\" y2=\"" + at + "\"/>" +
               Text(LEFT - LABEL_GAP, Y(y, v, HEIGHT) + VALUE_LABEL_DROP, "end", TickText(v, yTicks));
    }
    const std::vector<double> xTicks = NiceTicks(x.low, x.high, AXIS_TICKS);
    for (const double v : xTicks) {
        out += Text(X(x, v), HEIGHT - BOTTOM + TICK_LABEL_DROP, "middle", TickText(v, xTicks));
    }
    return out + Text(LEFT, TITLE_BASELINE, "start", title) +
           Text((LEFT + WIDTH - RIGHT) / 2, HEIGHT - BOTTOM + AXIS_TITLE_DROP, "middle", xTitle);
}

std::string Circle(const char *cls, double x, double y, const std::string &title)
{
    // The nested title element is what a browser shows as the tooltip. It is escaped here, so
    // callers pass plain text; `cls` is inserted unchanged.
    return "<circle class=\"" + std::string(cls) + "\" cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" + Num(MARK) +
           "\"><title>" + EscapeHtml(title) + "</title></circle>";
}

std::string Diamond(double x, double y, const std::string &title)
{
    // The path steps from the centre up to the top corner, then by relative moves to the right,
    // bottom and left corners, and closes. The minus signs are written into the string, so the
    // half-diagonal `h` (4 + 1 = 5) must stay positive.
    const std::string h = Num(MARK + 1.0);
    return "<path class=\"default-mark\" d=\"M" + Num(x) + " " + Num(y) + "m0 -" + h + "l" + h + " " + h + "l-" + h +
           " " + h + "l-" + h + " -" + h + "z\"><title>" + EscapeHtml(title) + "</title></path>";
}

// Returns plain text that still has to be escaped: Circle and Diamond do it themselves, Cell does
// it at the call.
std::string FigureTitle(const SweepPage &page, const SweepPagePoint &p, size_t figure)
{
    return SweepPointName(page, p) + ": " + page.figures[figure].label + " " +
           SweepFigureText(page.figures[figure], p.figures[figure]);
}

/* The curve's line and marks: a point without the figure breaks the line and gets no mark. */
std::string CurveMarks(const SweepPage &page, size_t figure, const Range &x, const Range &y)
{
    std::string line;
    std::string marks;
    std::string out;
    // Points are joined in the order in which the page holds them, without sorting, so that order
    // has to follow the axis for the curve to run from left to right.
    for (const SweepPagePoint &p : page.points) {
        const double v = p.figures[figure];
        // A gap ends the current polyline and the next point starts a new one: figures 1, 2, NaN,
        // 4, 5 give two polylines and four circles. Joining across the gap would suggest a
        // measurement that does not exist.
        if (std::isnan(v)) {
            out += line.empty() ? "" : "<polyline class=\"curve\" points=\"" + line + "\"/>";
            line.clear();
            continue;
        }
        const double px = X(x, page.axes[0].values[p.indices[0]]);
        const double py = Y(y, Shown(page.figures[figure], v), HEIGHT);
        line += Num(px) + "," + Num(py) + " ";
        // Circles are collected apart and appended after the lines, so that they are painted on
        // top and their tooltips stay reachable.
        marks += Circle("point", px, py, FigureTitle(page, p, figure));
    }
    // The last run has no NaN after it to close it, so it is written here.
    out += line.empty() ? "" : "<polyline class=\"curve\" points=\"" + line + "\"/>";
    return out + marks;
}

/* The default value as a dashed line, and the default tuning's figure as a diamond on it. */
std::string DefaultMarks(const SweepPage &page, size_t figure, const Range &x, const Range &y)
{
    // This lies inside the plot because SweepCurveSvg adds the default value to the x range. The
    // dashed line is drawn even when the default tuning has no figure; only the diamond is then
    // left out.
    const double dx = X(x, page.axes[0].defaultValue);
    std::string out = "<line class=\"default-line\" x1=\"" + Num(dx) + "\" x2=\"" + Num(dx) + "\" y1=\"" + Num(TOP) +
                      "\" y2=\"" + Num(HEIGHT - BOTTOM) + "\"/>";
    const double v = page.baseline.figures[figure];
    if (!std::isnan(v)) {
        out += Diamond(dx, Y(y, Shown(page.figures[figure], v), HEIGHT), FigureTitle(page, page.baseline, figure));
    }
    return out;
}

/* The colour of a heat map cell at `share` (0 lowest, 1 highest) between white and the measured colour. */
std::string CellColour(double share)
{
    // The lowest value keeps 8 % of the colour, so its cell still differs from a white page. A
    // share of 0.5 gives 0.08 + 0.92 * 0.5 = 0.54.
    const double t = LIGHTEST + (1.0 - LIGHTEST) * std::clamp(share, 0.0, 1.0);
    // Blends each channel from white towards the target: share 1 gives rgb(0,114,178), share 0
    // gives rgb(235,244,249).
    const auto mix = [t](uint8_t c) { return std::to_string(static_cast<int>(std::lround(255.0 + (c - 255.0) * t))); };
    return "rgb(" + mix(COLOUR_MEASURED.red) + "," + mix(COLOUR_MEASURED.green) + "," + mix(COLOUR_MEASURED.blue) + ")";
}

/* The rows and columns of a heat map: their count and size in SVG units. */
struct Grid {
    size_t rows;
    size_t cols;
    double cellWidth;
    double cellHeight;
    // Ten rows of 24 units give 30 + 240 + 44 = 314.
    double Height() const { return TOP + static_cast<double>(rows) * cellHeight + BOTTOM; }
};

Grid GridOf(const SweepPage &page)
{
    // The first axis runs down and the second across, so the page needs two axes here. The other
    // grid functions rely on the same assignment. The lower limit of 1 below keeps an axis without
    // values from dividing by zero.
    Grid g {page.axes[0].values.size(), page.axes[1].values.size(), 0.0, 0.0};
    g.cellWidth = (WIDTH - LEFT - RIGHT) / static_cast<double>(std::max<size_t>(g.cols, 1));
    g.cellHeight = std::min(ROW_HEIGHT, GRID_HEIGHT / static_cast<double>(std::max<size_t>(g.rows, 1)));
    return g;
}

std::string Cell(const SweepPage &page, size_t figure, const SweepPagePoint &p, const Grid &g, const Range &r)
{
    const double x = LEFT + static_cast<double>(p.indices[1]) * g.cellWidth;
    const double y = TOP + static_cast<double>(p.indices[0]) * g.cellHeight;
    const double v = p.figures[figure];
    // A missing figure must not go through Fraction, which would return NaN. Share 0 also keeps
    // its text dark on the grey fill chosen below.
    const double share = std::isnan(v) ? 0.0 : r.Fraction(v);
    const std::string cls = std::string("heat-cell") + (p.nonDominated ? " front" : "");
    std::string out = "<rect class=\"" + cls + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" +
                      Num(g.cellWidth) + "\" height=\"" + Num(g.cellHeight) + "\" fill=\"" +
                      (std::isnan(v) ? std::string("#e4e4e4") : CellColour(share)) + "\"><title>" +
                      EscapeHtml(FigureTitle(page, p, figure)) + "</title></rect>";
    // Both limits must hold: 10 columns are 56.2 units wide and print their values, 11 columns are
    // 51.1 and do not; 20 rows are exactly 15 high and print, 21 do not. The tooltip carries the
    // value in either case.
    if (g.cellWidth >= MIN_TEXT_CELL && g.cellHeight >= MIN_TEXT_ROW) {
        out += Text(x + g.cellWidth / 2, y + g.cellHeight / 2 + VALUE_LABEL_DROP, "middle",
                    SweepFigureText(page.figures[figure], v), share > DARK_TEXT_LIMIT ? "on-dark" : nullptr);
    }
    return out;
}

/* The labels of the rows (first name) and of as many columns (second name) as fit. */
std::string GridLabels(const SweepPage &page, const Grid &g)
{
    std::string out;
    for (size_t r = 0; r < g.rows; ++r) {
        // With 40 rows of 7.5 units each second row is labelled (15 / 7.5 = 2). The modulo is
        // reached only when a row is lower than the limit, so its divisor is at least 2 and never
        // zero.
        if (g.cellHeight >= MIN_TEXT_ROW || r % static_cast<size_t>(std::ceil(MIN_TEXT_ROW / g.cellHeight)) == 0) {
            out += Text(LEFT - LABEL_GAP, TOP + (static_cast<double>(r) + 0.5) * g.cellHeight + VALUE_LABEL_DROP, "end",
                        page.axes[0].texts[r]);
        }
    }
    // With 40 columns of 14.05 units, 34 / 14.05 = 2.42 rounds up to 3, so columns 0, 3, 6 and so
    // on are labelled. The step must be at least 1 or the loop below would not advance.
    const size_t every = static_cast<size_t>(std::max(1.0, std::ceil(LABEL_SPACING / g.cellWidth)));
    for (size_t c = 0; c < g.cols; c += every) {
        out += Text(LEFT + (static_cast<double>(c) + 0.5) * g.cellWidth, g.Height() - BOTTOM + TICK_LABEL_DROP,
                    "middle", page.axes[1].texts[c]);
    }
    return out;
}

/* The default tuning's cell outlined, or a note that its values are not on the grid. */
std::string GridDefault(const SweepPage &page, const Grid &g)
{
    size_t at[2] = {0, 0};
    for (size_t a = 0; a < 2; ++a) {
        const std::vector<double> &values = page.axes[a].values;
        // The comparison is exact: the default counts as on the grid only if it is the very same
        // double as one of the axis values. An index equal to the size means not found.
        at[a] =
            static_cast<size_t>(std::find(values.begin(), values.end(), page.axes[a].defaultValue) - values.begin());
        if (at[a] == values.size()) {
            // One axis without the default is enough for the note, since no cell then stands for
            // the default tuning. It sits at the right end of the title's line, as the title
            // starts at the left.
            return Text(WIDTH - RIGHT, TITLE_BASELINE, "end",
                        "default (" + page.axes[0].defaultText + ", " + page.axes[1].defaultText + ") is off the grid");
        }
    }
    return "<rect class=\"default-cell\" x=\"" + Num(LEFT + static_cast<double>(at[1]) * g.cellWidth) + "\" y=\"" +
           Num(TOP + static_cast<double>(at[0]) * g.cellHeight) + "\" width=\"" + Num(g.cellWidth) + "\" height=\"" +
           Num(g.cellHeight) + "\"/>";
}

/* The marks of the trade-off: the front joined in the order of its cost, its labels, then the other points. */
std::string TradeOffMarks(const SweepPage &page, const Range &x, const Range &y)
{
    // Holds pointers into page.points, which stays unchanged for the duration of the call.
    std::vector<const SweepPagePoint *> front;
    std::string others;
    for (const SweepPagePoint &p : page.points) {
        const double c = p.figures[page.cost];
        const double g = p.figures[page.gain];
        // A point needs both figures to have a position. The check also keeps NaN out of the sort
        // below, whose comparison would otherwise not be a valid ordering.
        if (std::isnan(c) || std::isnan(g)) {
            continue;
        }
        const std::string title = SweepPointName(page, p) + ": " + page.figures[page.gain].label + " " +
                                  SweepFigureText(page.figures[page.gain], g) + ", " + page.figures[page.cost].label +
                                  " " + SweepFigureText(page.figures[page.cost], c);
        if (p.nonDominated) {
            front.push_back(&p);
        }
        // Front points get their circle here too, despite the variable's name; the list `front`
        // serves only the line and the labels.
        others += Circle(p.nonDominated ? "point front" : "point beaten", X(x, c),
                         Y(y, Shown(page.figures[page.gain], g), HEIGHT), title);
    }
    // Sorting by cost makes the line run from left to right and brings points on the same spot
    // next to each other, which the label merging below depends on. The order among equal costs is
    // unspecified.
    std::sort(front.begin(), front.end(), [&page](const SweepPagePoint *a, const SweepPagePoint *b) {
        return a->figures[page.cost] < b->figures[page.cost];
    });
    std::string line;
    std::string labels;
    std::string label;
    for (size_t i = 0; i < front.size(); ++i) {
        const SweepPagePoint *p = front[i];
        const double px = X(x, p->figures[page.cost]);
        const double py = Y(y, Shown(page.figures[page.gain], p->figures[page.gain]), HEIGHT);
        line += Num(px) + "," + Num(py) + " ";
        /* points on the same spot share one label */
        label += (label.empty() ? "#" : ", #") + std::to_string(p->point);
        // The end-of-list test comes first, since it guards the accesses to front[i + 1]. The
        // unrounded figures are compared, not the drawn positions.
        const bool last = i + 1 == front.size() || front[i + 1]->figures[page.cost] != p->figures[page.cost] ||
                          front[i + 1]->figures[page.gain] != p->figures[page.gain];
        if (last) {
            const bool right = px > WIDTH / 2; /* a label on the right half reads leftwards, inside the plot */
            // The label stands 6 units beside and 6 above the mark's centre, clear of its radius
            // of 4. Long ones are cut to 24 characters plus dots.
            labels += Text(px + (right ? -1.0 : 1.0) * (MARK + 2.0), py - MARK - 2.0, right ? "end" : "start",
                           label.size() > MAX_LABEL_CHARS ? label.substr(0, MAX_LABEL_CHARS) + "..." : label);
            label.clear();
        }
    }
    // Painted in this order: the line lowest, the circles over it, the labels on top.
    return (line.empty() ? "" : "<polyline class=\"front-line\" points=\"" + line + "\"/>") + others + labels;
}

std::string LegendEntry(const std::string &mark, const std::string &text)
{
    // The view box is centred on the origin, so marks are drawn around 0,0 and must stay within 7
    // units. `mark` is inserted as markup, while `text` is escaped.
    return "<span><svg class=\"icon\" viewBox=\"-7 -7 14 14\" aria-hidden=\"true\">" + mark + "</svg>" +
           EscapeHtml(text) + "</span>";
}

} // namespace

std::string SweepPointName(const SweepPage &page, const SweepPagePoint &point)
{
    std::string text;
    for (size_t a = 0; a < page.axes.size(); ++a) {
        const SweepPageAxis &axis = page.axes[a];
        // Empty indices are what tells the default tuning from a point of the sweep; it then shows
        // each axis's default text. Results look like "#4 a=1, b=2" or "default tuning (a=1,
        // b=3)", as plain text that the caller escapes.
        text += (a == 0 ? "" : ", ") + axis.name + "=" +
                (point.indices.empty() ? axis.defaultText : axis.texts[point.indices[a]]);
    }
    return point.indices.empty() ? "default tuning (" + text + ")" : "#" + std::to_string(point.point) + " " + text;
}

std::string SweepCurveSvg(const SweepPage &page, size_t figure)
{
    const SweepPageFigure &f = page.figures[figure];
    const SweepPageAxis &axis = page.axes[0];
    Range x;
    Range y;
    // The default's value and figure count in the ranges as well, otherwise its line or diamond
    // could fall outside the frame.
    x.Add(axis.defaultValue);
    for (const SweepPagePoint &p : page.points) {
        x.Add(axis.values[p.indices[0]]);
        y.Add(Shown(f, p.figures[figure]));
    }
    y.Add(Shown(f, page.baseline.figures[figure]));
    // Padding comes after the last Add, because it works from the final bounds and a second call
    // would widen them again.
    x.Pad();
    y.Pad();
    std::string out = Open(f.label + " against " + axis.name, HEIGHT);
    out += Axes(x, y, AxisLabel(f), axis.name + " (" + axis.unit + ")");
    return out + CurveMarks(page, figure, x, y) + DefaultMarks(page, figure, x, y) + "</svg>"; /* the default on top */
}

std::string SweepHeatMapSvg(const SweepPage &page, size_t figure)
{
    const SweepPageFigure &f = page.figures[figure];
    const Grid g = GridOf(page);
    Range r;
    for (const SweepPagePoint &p : page.points) {
        // Unscaled figures suffice here, since a factor of 100 does not change a fraction. The
        // range is not padded, so the lowest cell gets share 0 and the highest share 1; if all are
        // equal, each gets 0.5.
        r.Add(p.figures[figure]);
    }
    std::string out = Open(f.label + " over " + page.axes[0].name + " and " + page.axes[1].name, g.Height());
    out += Text(LEFT, TITLE_BASELINE, "start", AxisLabel(f));
    for (const SweepPagePoint &p : page.points) {
        out += Cell(page, figure, p, g, r);
    }
    // Follows the cells so that the default's outline is painted over them and not hidden by its
    // neighbours.
    out += GridLabels(page, g) + GridDefault(page, g);
    out += Text((LEFT + WIDTH - RIGHT) / 2, g.Height() - BOTTOM + AXIS_TITLE_DROP, "middle",
                "across: " + page.axes[1].name + "; down: " + page.axes[0].name);
    return out + "</svg>";
}

std::string SweepTradeOffSvg(const SweepPage &page)
{
    const SweepPageFigure &cost = page.figures[page.cost];
    const SweepPageFigure &gain = page.figures[page.gain];
    Range x;
    Range y;
    // The default tuning widens the ranges like a point of the sweep, so its diamond fits in the
    // plot even when it lies far from the others.
    for (const SweepPagePoint *p : {&page.baseline}) {
        x.Add(p->figures[page.cost]);
        y.Add(Shown(gain, p->figures[page.gain]));
    }
    for (const SweepPagePoint &p : page.points) {
        x.Add(p.figures[page.cost]);
        y.Add(Shown(gain, p.figures[page.gain]));
    }
    x.Pad();
    y.Pad();
    std::string out = Open(gain.label + " against " + cost.label, HEIGHT);
    out += Axes(x, y, AxisLabel(gain) + ": higher is better", AxisLabel(cost) + ": lower is better");
    out += TradeOffMarks(page, x, y);
    const double c = page.baseline.figures[page.cost];
    const double g = page.baseline.figures[page.gain];
    // Without both figures the default tuning has no position and gets no diamond. Otherwise it
    // comes last, on top of any circle at the same spot.
    if (!std::isnan(c) && !std::isnan(g)) {
        out += Diamond(X(x, c), Y(y, Shown(gain, g), HEIGHT),
                       SweepPointName(page, page.baseline) + ": " + gain.label + " " + SweepFigureText(gain, g) + ", " +
                           cost.label + " " + SweepFigureText(cost, c));
    }
    return out + "</svg>";
}

std::string SweepLegendHtml(bool grid)
{
    std::string out = "<div class=\"legend\">";
    // The first entries depend on the kind of plot, heat map or curve; the three after the branch
    // apply to the trade-off's marks and are given in both cases.
    if (grid) {
        out +=
            LegendEntry("<rect class=\"heat-cell\" x=\"-6\" y=\"-6\" width=\"12\" height=\"12\" fill=\"" +
                            CellColour(1.0) + "\"/>",
                        "darker: a higher value") +
            LegendEntry("<rect class=\"default-cell\" x=\"-6\" y=\"-6\" width=\"12\" height=\"12\"/>",
                        "the default tuning's cell") +
            LegendEntry("<rect class=\"heat-cell front\" x=\"-6\" y=\"-6\" width=\"12\" height=\"12\" fill=\"#fff\"/>",
                        "a point no other beats in the trade-off");
    } else {
        out += LegendEntry("<circle class=\"point\" r=\"4\"/>", "a point of the sweep") +
               LegendEntry("<line class=\"default-line\" x1=\"0\" x2=\"0\" y1=\"-7\" y2=\"7\"/>", "the default value");
    }
    // The shapes repeat by hand what the plots draw: half-diagonal 5 as in Diamond (MARK + 1) and
    // radius 4 as in Circle (MARK). If MARK changes, these literals have to follow.
    out += LegendEntry("<path class=\"default-mark\" d=\"M0 -5l5 5l-5 5l-5 -5z\"/>", "the default tuning") +
           LegendEntry("<circle class=\"point front\" r=\"4\"/>", "trade-off: no other point beats it") +
           LegendEntry("<circle class=\"point beaten\" r=\"4\"/>", "trade-off: another point beats it");
    return out + "</div>\n";
}

} // namespace TreskTools
