// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Inline SVG plots of the HTML report.
 */
#include "tools/report/plot_svg.h"

#include <algorithm>
#include <cmath>

#include "tools/report/html_text.h"

namespace TreskTools {
namespace {

/*
 * SVG user units. The page scales a plot to its column, 540 to 860 px wide, so text of 13 units reads as 11 to 17 px.
 */
constexpr double WIDTH = 640.0;
constexpr double HEIGHT = 230.0;
constexpr double LEFT = 54.0;   /* room for the value labels */
constexpr double RIGHT = 12.0;  /* room for the last frame label */
constexpr double TOP = 26.0;    /* room for the title */
constexpr double BOTTOM = 34.0; /* room for the axis labels */
constexpr double PAD = 3.0;     /* sensor px added above and below an offset plot's range */
constexpr int VALUE_TICKS = 5;
constexpr int AXIS_TICKS = 8;
constexpr double MARK_SIZE = 3.5;     /* SVG units from a mark's centre to its edge */
constexpr double MIN_MARK_SIZE = 1.5; /* many frames share the width (a frame without an offset keeps the full size) */
constexpr double SPARSE_FRAMES = 100.0; /* up to this many, a scatter plot's marks have the full size */
constexpr double MARK_SPACING = 0.45;   /* mark size per SVG unit between neighbouring frames */
constexpr double RING_RADIUS = 7.0;
constexpr double LABEL_GAP = 6.0; /* SVG units between an axis and its labels */
constexpr double VALUE_LABEL_DROP = 4.0;
constexpr double AXIS_LABEL_DROP = 18.0;
constexpr double TITLE_BASELINE = 17.0;
constexpr double NOTE_GAP = 24.0;       /* SVG units from the lone x label to the note beside it */
constexpr double ERROR_HEADROOM = 1.15; /* the error axis ends this much above the largest value drawn */
constexpr double ERROR_CAP = 4.0;       /* errors beyond this many tolerances are drawn on the top edge */
constexpr double X_MARGIN = 0.03;       /* share of an error plot's x range left free on either side */
constexpr int COORD_DECIMALS = 1;
constexpr double ICON_HALF = 7.0; /* half the side of a legend icon, SVG units of its own */

enum class Shape { CIRCLE, SQUARE, DIAMOND, CROSS, TRIANGLE };

/* Maps data values into the plot area. */
struct Scale {
    double xLow;
    double xHigh;
    double yLow;
    double yHigh;

    double X(double v) const
    {
        const double f = xHigh > xLow ? (v - xLow) / (xHigh - xLow) : 0.5;
        return LEFT + f * (WIDTH - LEFT - RIGHT);
    }
    double Y(double v) const
    {
        const double f = yHigh > yLow ? (yHigh - v) / (yHigh - yLow) : 0.5;
        return TOP + f * (HEIGHT - TOP - BOTTOM);
    }
};

std::string Num(double v)
{
    return JsonNumber(v, COORD_DECIMALS);
}

/* A tick value with as many decimals as its step needs. */
std::string TickText(double v, double step)
{
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return JsonNumber(v, decimals);
}

/* Path data of a mark centred on (x, y), beginning "M<x> <y>". */
std::string ShapePath(Shape shape, double x, double y, double s)
{
    const std::string at = "M" + Num(x) + " " + Num(y);
    const std::string d = Num(2 * s);
    const std::string h = Num(s);
    switch (shape) {
        case Shape::SQUARE:
            return at + "m-" + h + " -" + h + "h" + d + "v" + d + "h-" + d + "z";
        case Shape::DIAMOND:
            return at + "m0 -" + h + "l" + h + " " + h + "l-" + h + " " + h + "l-" + h + " -" + h + "z";
        case Shape::CROSS:
            return at + "m-" + h + " -" + h + "l" + d + " " + d + "m0 -" + d + "l-" + d + " " + d;
        case Shape::TRIANGLE:
            return at + "m0 -" + h + "l" + h + " " + d + "h-" + d + "z";
        case Shape::CIRCLE:
        default:
            return at + "m-" + h + " 0a" + h + " " + h + " 0 1 0 " + d + " 0a" + h + " " + h + " 0 1 0 -" + d + " 0";
    }
}

std::string Mark(Shape shape, const std::string &cls, double x, double y, double size, size_t index,
                 const std::string &title)
{
    return "<path class=\"" + cls + "\" data-index=\"" + std::to_string(index) + "\" d=\"" +
           ShapePath(shape, x, y, size) + "\"><title>" + EscapeHtml(title) + "</title></path>";
}

/* The mark of a reported value by its outcome: shape and class. */
std::pair<Shape, const char *> KindMark(OutcomeKind kind)
{
    switch (kind) {
        case OutcomeKind::MEASURED:
            return {Shape::CIRCLE, "mark measured"};
        case OutcomeKind::HELD:
            return {Shape::SQUARE, "mark held"};
        case OutcomeKind::OTHER:
        default:
            return {Shape::DIAMOND, "mark other"};
    }
}

std::string Text(double x, double y, const std::string &anchor, const std::string &text)
{
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\">" + EscapeHtml(text) +
           "</text>";
}

/* Frame, grid, tick labels and title. */
std::string Axes(const Scale &s, const std::vector<double> &xTicks, const std::string &title)
{
    std::string out = "<rect class=\"frame\" x=\"" + Num(LEFT) + "\" y=\"" + Num(TOP) + "\" width=\"" +
                      Num(WIDTH - LEFT - RIGHT) + "\" height=\"" + Num(HEIGHT - TOP - BOTTOM) + "\"/>";
    const std::vector<double> yTicks = NiceTicks(s.yLow, s.yHigh, VALUE_TICKS);
    const double yStep = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : 1.0;
    for (const double v : yTicks) {
        out += "<line class=\"grid\" x1=\"" + Num(LEFT) + "\" x2=\"" + Num(WIDTH - RIGHT) + "\" y1=\"" + Num(s.Y(v)) +
               "\" y2=\"" + Num(s.Y(v)) + "\"/>";
        out += Text(LEFT - LABEL_GAP, s.Y(v) + VALUE_LABEL_DROP, "end", TickText(v, yStep));
    }
    const double xStep = xTicks.size() > 1 ? xTicks[1] - xTicks[0] : 1.0;
    for (const double v : xTicks) {
        out += Text(s.X(v), HEIGHT - BOTTOM + AXIS_LABEL_DROP, "middle", TickText(v, xStep));
    }
    return out + Text(LEFT, TITLE_BASELINE, "start", title);
}

std::string Open(const std::string &label)
{
    return "<svg class=\"plot\" viewBox=\"0 0 " + Num(WIDTH) + " " + Num(HEIGHT) + "\" role=\"img\" aria-label=\"" +
           EscapeHtml(label) + "\">";
}

/* The ring around the mark of the frame shown, and (offset plots) the vertical cursor; the script moves them. */
std::string Pointers(bool cursor)
{
    std::string out = "<circle class=\"ring\" cx=\"0\" cy=\"0\" r=\"" + Num(RING_RADIUS) + "\" visibility=\"hidden\"/>";
    if (cursor) {
        out += "<line class=\"cursor\" x1=\"0\" x2=\"0\" y1=\"" + Num(TOP) + "\" y2=\"" + Num(HEIGHT - BOTTOM) +
               "\" visibility=\"hidden\"/>";
    }
    return out;
}

double Axis(const SensorOffset &o, bool axisX)
{
    return axisX ? o.x : o.y;
}

Scale OffsetScale(const std::vector<ReportFrame> &frames, bool axisX, double tolerance)
{
    Scale s = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
    const double band = std::isfinite(tolerance) ? tolerance : 0.0;
    const auto widen = [&s](double low, double high) {
        s.yLow = std::min(s.yLow, low);
        s.yHigh = std::max(s.yHigh, high);
    };
    for (const ReportFrame &f : frames) {
        s.xLow = std::min(s.xLow, static_cast<double>(f.frame));
        s.xHigh = std::max(s.xHigh, static_cast<double>(f.frame));
        for (const std::optional<SensorOffset> &o : {f.reported, f.raw}) {
            if (o) {
                widen(Axis(*o, axisX), Axis(*o, axisX));
            }
        }
        if (f.truth) {
            widen(Axis(*f.truth, axisX) - band, Axis(*f.truth, axisX) + band);
        }
    }
    if (s.xLow > s.xHigh) {
        s.xLow = s.xHigh = 0.0;
    }
    if (s.yLow > s.yHigh) {
        s.yLow = s.yHigh = 0.0;
    }
    s.yLow -= PAD;
    s.yHigh += PAD;
    return s;
}

/* The band as a polygon over the frames with a truth: upper edge forwards, lower edge backwards. */
std::string OffsetBand(const std::vector<ReportFrame> &frames, bool axisX, double tolerance, const Scale &s)
{
    std::string upper;
    std::string lower;
    for (const ReportFrame &f : frames) {
        if (f.truth) {
            upper += Num(s.X(f.frame)) + "," + Num(s.Y(Axis(*f.truth, axisX) + tolerance)) + " ";
            lower = Num(s.X(f.frame)) + "," + Num(s.Y(Axis(*f.truth, axisX) - tolerance)) + " " + lower;
        }
    }
    return upper.empty() ? "" : "<polygon class=\"band\" points=\"" + upper + lower + "\"/>";
}

/* A line through runs of consecutive frames that have `value`; a frame without one breaks it. */
std::string Lines(const std::vector<ReportFrame> &frames, std::optional<SensorOffset> ReportFrame::*value,
                  const char *cls, bool axisX, const Scale &s)
{
    std::string out;
    std::string points;
    for (size_t i = 0; i <= frames.size(); ++i) {
        if (i < frames.size() && frames[i].*value) {
            points += Num(s.X(frames[i].frame)) + "," + Num(s.Y(Axis(*(frames[i].*value), axisX))) + " ";
            continue;
        }
        out += points.empty() ? "" : std::string("<polyline class=\"") + cls + "\" points=\"" + points + "\"/>";
        points.clear();
    }
    return out;
}

std::string OffsetMarks(const std::vector<ReportFrame> &frames, bool axisX, const Scale &s, double size)
{
    std::string raw;
    std::string out;
    for (const ReportFrame &f : frames) {
        const std::string name = "frame " + std::to_string(f.frame);
        const double x = s.X(f.frame);
        /* on the offset itself the cross would hide in the offset's mark, a dot under a cross reading as a square */
        const bool apart = !f.reported || Axis(*f.raw, axisX) != Axis(*f.reported, axisX);
        if (f.raw && apart) {
            raw += Mark(Shape::CROSS, "raw", x, s.Y(Axis(*f.raw, axisX)), size, f.index,
                        name + ": raw candidate " + Num(Axis(*f.raw, axisX)));
        }
        if (f.reported) {
            const auto mark = KindMark(f.kind);
            out += Mark(mark.first, mark.second, x, s.Y(Axis(*f.reported, axisX)), size, f.index,
                        name + ": " + Num(Axis(*f.reported, axisX)) + " (" + OutcomeKindName(f.kind) + ")");
        } else {
            out += Mark(Shape::TRIANGLE, "mark miss", x, HEIGHT - BOTTOM - MARK_SIZE, MARK_SIZE, f.index,
                        name + ": no valid offset");
        }
    }
    return raw + out; /* the reported marks on top */
}

/* The x value of an error plot; false when the frame has none. */
bool ErrorX(const ReportFrame &f, ErrorAxis axis, double &x)
{
    if (axis == ErrorAxis::INLIERS && f.inliers) {
        x = *f.inliers;
        return true;
    }
    if (axis == ErrorAxis::ZOOM && f.zoom) {
        x = *f.zoom;
        return true;
    }
    return false;
}

Scale ErrorScale(const std::vector<ReportFrame> &frames, ErrorAxis axis, double tolerance)
{
    Scale s = {HUGE_VAL, -HUGE_VAL, 0.0, 0.0};
    double largest = 0.0;
    for (const ReportFrame &f : frames) {
        double x = 0.0;
        if (ErrorX(f, axis, x)) {
            s.xLow = std::min(s.xLow, x);
            s.xHigh = std::max(s.xHigh, x);
            largest = f.error ? std::max(largest, *f.error) : largest;
        }
    }
    if (s.xLow > s.xHigh) {
        s.xLow = s.xHigh = 0.0;
    }
    const double margin = (s.xHigh - s.xLow) * X_MARGIN;
    s.xLow -= margin;
    s.xHigh += margin;
    if (std::isfinite(tolerance)) {
        largest = std::max(std::min(largest, ERROR_CAP * tolerance), tolerance);
    }
    s.yHigh = largest > 0.0 ? largest * ERROR_HEADROOM : 1.0;
    return s;
}

std::string ErrorMarks(const std::vector<ReportFrame> &frames, ErrorAxis axis, const Scale &s)
{
    /* smaller marks for more frames, so that a dense cloud still shows where it is densest */
    const double crowd = std::sqrt(SPARSE_FRAMES / static_cast<double>(std::max<size_t>(frames.size(), 1)));
    const double size = std::max(MIN_MARK_SIZE, std::min(MARK_SIZE, MARK_SIZE * crowd));
    std::string out;
    for (const ReportFrame &f : frames) {
        double x = 0.0;
        if (!ErrorX(f, axis, x)) {
            continue;
        }
        const std::string name = "frame " + std::to_string(f.frame) + ", " +
                                 (axis == ErrorAxis::ZOOM ? "zoom " + JsonNumber(x, 2) : Num(x) + " inliers");
        if (!f.error) {
            out += Mark(Shape::TRIANGLE, "mark miss", s.X(x), TOP + MARK_SIZE, MARK_SIZE, f.index,
                        name + ": no valid offset");
            continue;
        }
        const bool beyond = *f.error > s.yHigh;
        const auto mark = KindMark(f.kind);
        out += Mark(mark.first, mark.second, s.X(x), s.Y(std::min(*f.error, s.yHigh)), size, f.index,
                    name + ": error " + JsonNumber(*f.error, 2) + (beyond ? " (above the plot)" : "") + " (" +
                        OutcomeKindName(f.kind) + ")");
    }
    return out;
}

std::string Icon(const std::string &inner)
{
    const std::string side = Num(2 * ICON_HALF);
    return "<svg class=\"icon\" viewBox=\"-" + Num(ICON_HALF) + " -" + Num(ICON_HALF) + " " + side + " " + side +
           "\" aria-hidden=\"true\">" + inner + "</svg>";
}

std::string MarkIcon(Shape shape, const std::string &cls)
{
    return Icon("<path class=\"" + cls + "\" d=\"" + ShapePath(shape, 0.0, 0.0, MARK_SIZE) + "\"/>");
}

std::string LegendEntry(const std::string &icon, const std::string &text, const char *cls = nullptr)
{
    return std::string("<span") + (cls != nullptr ? std::string(" class=\"") + cls + "\"" : "") + ">" + icon +
           EscapeHtml(text) + "</span>";
}

} // namespace

std::string PlotLegendHtml(bool raw, bool truth)
{
    const std::string h = Num(ICON_HALF);
    std::string out = "<div class=\"legend\">" + LegendEntry(MarkIcon(Shape::CIRCLE, "measured"), "measured offset") +
                      LegendEntry(MarkIcon(Shape::SQUARE, "held"), "offset held from earlier frames (a refusal)") +
                      LegendEntry(MarkIcon(Shape::DIAMOND, "other"), "other offset (close switch)") +
                      LegendEntry(MarkIcon(Shape::TRIANGLE, "miss"), "no valid offset");
    out += raw ? LegendEntry(MarkIcon(Shape::CROSS, "raw"),
                             "raw candidate before smoothing, where it differs from the offset")
               : LegendEntry(MarkIcon(Shape::CROSS, "raw"), "raw candidate: not recorded in this run", "absent");
    if (truth) {
        out += LegendEntry(Icon("<line class=\"truth\" x1=\"-" + h + "\" y1=\"0\" x2=\"" + h + "\" y2=\"0\"/>"),
                           "truth (dashed)") +
               LegendEntry(Icon("<rect class=\"band\" x=\"-" + h + "\" y=\"-" + h + "\" width=\"" + Num(2 * ICON_HALF) +
                                "\" height=\"" + Num(2 * ICON_HALF) + "\"/>"),
                           "within the tolerance");
    }
    return out +
           LegendEntry(Icon("<circle class=\"ring\" r=\"" + Num(ICON_HALF - 1.0) + "\"/>"),
                       "frame shown in the drill-down (click a mark)") +
           "</div>\n";
}

std::vector<double> NiceTicks(double low, double high, int count)
{
    std::vector<double> ticks;
    if (!(high >= low) || !std::isfinite(low) || !std::isfinite(high) || count < 1) {
        return ticks;
    }
    const double raw = (high - low) / count;
    const double magnitude = raw > 0.0 ? std::pow(10.0, std::floor(std::log10(raw))) : 1.0;
    double step = magnitude;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * magnitude;
        if (step >= raw) {
            break;
        }
    }
    for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
        ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

std::string OffsetPlotSvg(const std::vector<ReportFrame> &frames, bool axisX, double tolerance)
{
    const Scale s = OffsetScale(frames, axisX, tolerance);
    const std::string axis = axisX ? "x" : "y";
    const double spacing = (WIDTH - LEFT - RIGHT) / static_cast<double>(std::max<size_t>(frames.size(), 1));
    const double size = std::max(MIN_MARK_SIZE, std::min(MARK_SIZE, spacing * MARK_SPACING));
    std::string out = Open("offset " + axis + " per frame");
    out += Axes(s, NiceTicks(s.xLow, s.xHigh, AXIS_TICKS),
                "offset " + axis + " (crop sensor px) against the frame number");
    out += std::isfinite(tolerance) ? OffsetBand(frames, axisX, tolerance, s) : "";
    out += Lines(frames, &ReportFrame::truth, "truth", axisX, s);
    out += Pointers(true);
    out += Lines(frames, &ReportFrame::reported, "offset", axisX, s);
    return out + OffsetMarks(frames, axisX, s, size) + "</svg>";
}

std::string ErrorPlotSvg(const std::vector<ReportFrame> &frames, ErrorAxis axis, double tolerance)
{
    const Scale s = ErrorScale(frames, axis, tolerance);
    const std::string against =
        axis == ErrorAxis::ZOOM ? "the zoom" : "the inliers of the homography the offset came from";
    std::string out = Open("error against " + std::string(axis == ErrorAxis::ZOOM ? "zoom" : "inliers"));
    out += Axes(s, NiceTicks(s.xLow, s.xHigh, AXIS_TICKS), "error (crop sensor px) against " + against);
    if (std::isfinite(tolerance)) {
        out += "<rect class=\"band\" x=\"" + Num(LEFT) + "\" y=\"" + Num(s.Y(tolerance)) + "\" width=\"" +
               Num(WIDTH - LEFT - RIGHT) + "\" height=\"" + Num(s.Y(0.0) - s.Y(tolerance)) + "\"/>";
    }
    if (s.xLow == s.xHigh && frames.size() > 1) {
        /* for example a replay's zoom, which the dumps do not record: the one value it assumed for every frame */
        out += Text(s.X(s.xLow) + NOTE_GAP, HEIGHT - BOTTOM + AXIS_LABEL_DROP, "start",
                    std::string("every frame has this ") + (axis == ErrorAxis::ZOOM ? "zoom" : "inlier count"));
    }
    return out + Pointers(false) + ErrorMarks(frames, axis, s) + "</svg>";
}

} // namespace TreskTools
