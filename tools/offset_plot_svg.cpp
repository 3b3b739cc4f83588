/*
 * Inline SVG offset plot of the HTML report.
 */
#include "offset_plot_svg.h"

#include <algorithm>
#include <cmath>

#include "html_text.h"

namespace TreskTools {
namespace {

// Draws one axis of the offsets in a list of frame rows as an SVG string. OffsetPlotSvg first has
// MakeScale find the range of frames and values, then hands that Scale to the helpers for the
// axes, band, truth line and marks, so that all of them share one mapping to SVG units. The pieces
// are joined in painting order, later ones lying over earlier ones. Coordinates are written
// through Num with one decimal.
constexpr double WIDTH = 900.0; /* SVG user units; the page scales the plot to its width */
constexpr double HEIGHT = 210.0;
constexpr double LEFT = 52.0; /* room for the value labels */
constexpr double RIGHT = 14.0;
constexpr double TOP = 22.0;    /* room for the legend */
constexpr double BOTTOM = 30.0; /* room for the frame labels */
constexpr double PAD = 3.0;     /* sensor px added above and below the plotted range */
constexpr int VALUE_TICKS = 5;
constexpr int FRAME_TICKS = 12;
constexpr double DOT_RADIUS = 3.5;  /* SVG units */
constexpr double MISS_HEIGHT = 7.0; /* SVG units of the mark of a frame without an offset */
constexpr double LABEL_GAP = 6.0;   /* SVG units between an axis and its labels */
constexpr double FRAME_LABEL_DROP = 16.0;
constexpr double LEGEND_BASELINE = 14.0;
constexpr int COORD_DECIMALS = 1;

// Maps frames and values to plot coordinates. `high` must be above `low`, because Y divides by
// their difference; MakeScale sees to that with its padding.
struct Scale {
    double low;
    double high;
    int firstFrame;
    int lastFrame;

    double X(int frame) const
    {
        const double span = lastFrame > firstFrame ? lastFrame - firstFrame : 1.0;
        // With a single frame there is no span to divide by, so it sits in the middle: 52 + 0.5 *
        // 834 = 469.
        const double f = lastFrame > firstFrame ? (frame - firstFrame) / span : 0.5;
        return LEFT + f * (WIDTH - LEFT - RIGHT);
    }
    // SVG's y grows downwards, so the value is measured from `high`: `high` lands on 22 (TOP) and
    // `low` on 180, the bottom edge.
    double Y(double value) const { return TOP + (high - value) / (high - low) * (HEIGHT - TOP - BOTTOM); }
};

double Offset(const FrameRow &r, bool axisX)
{
    return axisX ? r.offsetX : r.offsetY;
}

double Truth(const FrameRow &r, bool axisX)
{
    return axisX ? r.truthX : r.truthY;
}

Scale MakeScale(const std::vector<FrameRow> &rows, bool axisX, double tolerance)
{
    // The range starts inside out so that the first value found replaces both ends.
    Scale s = {HUGE_VAL, -HUGE_VAL, rows.empty() ? 0 : rows.front().frame, rows.empty() ? 0 : rows.front().frame};
    // A tolerance that is not finite counts as 0 here, which keeps the value range finite.
    const double band = std::isfinite(tolerance) ? tolerance : 0.0;
    for (const FrameRow &r : rows) {
        s.firstFrame = std::min(s.firstFrame, r.frame);
        s.lastFrame = std::max(s.lastFrame, r.frame);
        if (r.valid) {
            s.low = std::min(s.low, Offset(r, axisX));
            s.high = std::max(s.high, Offset(r, axisX));
        }
        if (r.hasTruth) {
            s.low = std::min(s.low, Truth(r, axisX) - band);
            s.high = std::max(s.high, Truth(r, axisX) + band);
        }
    }
    // Still inside out means that no row had an offset or a truth; the range then becomes -3 to 3
    // after padding.
    if (s.low > s.high) {
        s.low = 0.0;
        s.high = 0.0;
    }
    // Besides leaving room, the padding opens up a range of one value: 5 alone becomes 2 to 8.
    s.low -= PAD;
    s.high += PAD;
    return s;
}

std::string Num(double v)
{
    return JsonNumber(v, COORD_DECIMALS);
}

std::string Point(double x, double y)
{
    return Num(x) + "," + Num(y) + " ";
}

/* The band as a polygon over the frames with a truth: upper edge forwards, lower edge backwards. */
std::string Band(const std::vector<FrameRow> &rows, bool axisX, double tolerance, const Scale &s)
{
    std::string upper;
    std::string lower;
    for (const FrameRow &r : rows) {
        if (r.hasTruth) {
            upper += Point(s.X(r.frame), s.Y(Truth(r, axisX) + tolerance));
            // Each new point goes in front, so the lower edge comes out reversed. Frames 1, 2, 3
            // give u1 u2 u3 l3 l2 l1, an outline that does not cross itself.
            lower = Point(s.X(r.frame), s.Y(Truth(r, axisX) - tolerance)) + lower;
        }
    }
    return upper.empty() ? "" : "<polygon class=\"band\" points=\"" + upper + lower + "\"/>";
}

std::string Truths(const std::vector<FrameRow> &rows, bool axisX, const Scale &s)
{
    std::string points;
    for (const FrameRow &r : rows) {
        // Rows without a truth are skipped without breaking the line, which joins their neighbours
        // directly.
        points += r.hasTruth ? Point(s.X(r.frame), s.Y(Truth(r, axisX))) : "";
    }
    return points.empty() ? "" : "<polyline class=\"truth\" points=\"" + points + "\"/>";
}

/* The offsets as lines through runs of consecutive valid frames, then one mark per frame. */
std::string Offsets(const std::vector<FrameRow> &rows, bool axisX, const Scale &s)
{
    std::string out;
    std::string points;
    // Runs one step past the last row so that a run reaching the end is written out too. Valid,
    // valid, invalid, valid gives two polylines, the first with two points and the second with
    // one.
    for (size_t i = 0; i <= rows.size(); ++i) {
        if (i < rows.size() && rows[i].valid) {
            points += Point(s.X(rows[i].frame), s.Y(Offset(rows[i], axisX)));
            continue;
        }
        out += points.empty() ? "" : "<polyline class=\"offset\" points=\"" + points + "\"/>";
        points.clear();
    }
    // A second pass puts the marks after all lines, so they are painted on top. data-index is the
    // position in `rows`, which need not equal the frame number shown in the title.
    for (size_t i = 0; i < rows.size(); ++i) {
        const FrameRow &r = rows[i];
        const std::string title = "<title>frame " + std::to_string(r.frame) +
                                  (r.valid ? ": " + Num(Offset(r, axisX)) : ": no valid offset") + "</title>";
        const std::string index = " data-index=\"" + std::to_string(i) + "\"";
        if (r.valid) {
            out += "<circle class=\"mark\"" + index + " cx=\"" + Num(s.X(r.frame)) + "\" cy=\"" +
                   Num(s.Y(Offset(r, axisX))) + "\" r=\"" + Num(DOT_RADIUS) + "\">" + title + "</circle>";
        } else {
            const double y = HEIGHT - BOTTOM;
            // The mark of a miss rises from the bottom edge at 180 to 173, whatever the value
            // scale is.
            out += "<line class=\"miss\"" + index + " x1=\"" + Num(s.X(r.frame)) + "\" y1=\"" + Num(y) + "\" x2=\"" +
                   Num(s.X(r.frame)) + "\" y2=\"" + Num(y - MISS_HEIGHT) + "\">" + title + "</line>";
        }
    }
    return out;
}

std::string Text(double x, double y, const std::string &anchor, const std::string &text)
{
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\">" + EscapeHtml(text) +
           "</text>";
}

std::string Axes(const Scale &s, bool axisX)
{
    std::string out = "<rect class=\"frame\" x=\"" + Num(LEFT) + "\" y=\"" + Num(TOP) + "\" width=\"" +
                      Num(WIDTH - LEFT - RIGHT) + "\" height=\"" + Num(HEIGHT - TOP - BOTTOM) + "\"/>";
    for (const double v : NiceTicks(s.low, s.high, VALUE_TICKS)) {
        out += "<line class=\"grid\" x1=\"" + Num(LEFT) + "\" x2=\"" + Num(WIDTH - RIGHT) + "\" y1=\"" + Num(s.Y(v)) +
               "\" y2=\"" + Num(s.Y(v)) + "\"/>";
        // A text's y is its baseline, so the label is moved down by half the gap to sit roughly
        // level with its grid line.
        out += Text(LEFT - LABEL_GAP, s.Y(v) + LABEL_GAP / 2, "end", Num(v));
    }
    for (const double f : NiceTicks(s.firstFrame, s.lastFrame, FRAME_TICKS)) {
        const int frame = static_cast<int>(std::lround(f));
        out += Text(s.X(frame), HEIGHT - BOTTOM + FRAME_LABEL_DROP, "middle", std::to_string(frame));
    }
    out += Text(LEFT, LEGEND_BASELINE, "start",
                std::string("offset ") + (axisX ? "x" : "y") + " (crop sensor px) against the frame number");
    return out;
}

} // namespace

std::vector<double> NiceTicks(double low, double high, int count)
{
    std::vector<double> ticks;
    // The negated comparison also turns away NaN, for which every ordered comparison is false.
    if (!(high >= low) || !std::isfinite(low) || !std::isfinite(high) || count < 1) {
        return ticks;
    }
    // Takes the smallest round step that is not below the even spacing. For -3 to 3 and a count of
    // 5 the spacing is 1.2 and its magnitude 1, so the step is 2 and the ticks are -2, 0 and 2.
    const double raw = (high - low) / count;
    // Equal ends give a spacing of 0, which has no logarithm; the magnitude 1 then gives a step of
    // 1, so 4 to 4 yields the tick 4.
    const double magnitude = raw > 0.0 ? std::pow(10.0, std::floor(std::log10(raw))) : 1.0;
    double step = magnitude;
    // The factor 10 covers spacings above five times the magnitude: 7 gets a step of 10.
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * magnitude;
        if (step >= raw) {
            break;
        }
    }
    // Repeated adding gathers rounding errors; the slack of a billionth of a step keeps a last
    // tick that lands just above `high`.
    for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
        // The same errors can leave a tiny remainder where 0 is meant, so it is set to exactly 0.
        ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

std::string OffsetPlotSvg(const std::vector<FrameRow> &rows, bool axisX, double tolerance)
{
    const Scale s = MakeScale(rows, axisX, tolerance);
    std::string out = "<svg class=\"plot\" viewBox=\"0 0 " + Num(WIDTH) + " " + Num(HEIGHT) +
                      "\" role=\"img\" aria-label=\"offset " + (axisX ? "x" : "y") + " per frame\">";
    out += Axes(s, axisX);
    // An infinite tolerance would give infinite coordinates, which Num writes as "null", so Band
    // is not called for it.
    out += std::isfinite(tolerance) ? Band(rows, axisX, tolerance, s) : "";
    out += Truths(rows, axisX, s);
    // The cursor line starts hidden at x 0 and comes before the offsets, so their marks are
    // painted over it.
    out += "<line class=\"cursor\" x1=\"0\" x2=\"0\" y1=\"" + Num(TOP) + "\" y2=\"" + Num(HEIGHT - BOTTOM) +
           "\" visibility=\"hidden\"/>";
    out += Offsets(rows, axisX, s);
    return out + "</svg>";
}

} // namespace TreskTools
