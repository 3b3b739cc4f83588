// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Drawing of the report with OpenCV.
 */
#include "tools/report/report_image.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tools/formats/atomic_file.h"
#include "tools/report/report_frames.h"
#include "tools/report/report_palette.h"

namespace TreskTools {
namespace {

constexpr double PANEL_SCALE = 0.625; /* report pixels per matching-image pixel */
constexpr int TITLE_HEIGHT = 26;      /* report pixels */
constexpr int INFO_HEIGHT = 90;       /* two lines of facts and the legend, which wraps to a second line */
constexpr int PLOT_HEIGHT = 170;
constexpr int PLOT_MARGIN = 46; /* room for the axis labels, left and bottom */
constexpr int FONT = cv::FONT_HERSHEY_SIMPLEX;
constexpr double FONT_SCALE = 0.5;
constexpr double SMALL_FONT_SCALE = 0.42; /* capitals 9 report pixels high */
constexpr size_t MAX_LINES_PER_SET = 12;  /* lines drawn per set of pairs, a sample; the rest are dots */
constexpr int ROWS_DOT_RADIUS = 3;        /* report pixels; the smaller dots of the kept sets sit inside */
constexpr int KEPT_DOT_RADIUS = 2;
constexpr int PLOT_MARK_SIZE = 3; /* report pixels from a plot mark's centre to its edge */
constexpr double PLOT_PAD = 6.0;  /* sensor pixels added above and below the plotted range */
constexpr int DASH = 6;           /* report pixels of a dash and of a gap */
constexpr int PNG_COMPRESSION = 9;
constexpr int LEGEND_INDENT = 8;    /* report pixels from the plot's left edge */
constexpr int LEGEND_BASELINE = 24; /* report pixels below the top of the plots */
constexpr int LEGEND_GAP = 16;      /* report pixels between legend entries */
constexpr int PLOT_TOP_GAP = 8;     /* report pixels above each plot frame */
constexpr int PLOT_BOTTOM_GAP = 30; /* room below each plot frame for the frame labels */
constexpr int PLOT_RIGHT_GAP = 12;
constexpr int LABEL_PAD = 4;       /* report pixels around a panel caption */
constexpr int TEXT_MARGIN = 6;     /* report pixels from the left edge to text */
constexpr int TITLE_BASELINE = 18; /* report pixels */
constexpr double TITLE_FONT_SCALE = 0.55;
constexpr int INFO_LINE_STEP = 19; /* report pixels between the baselines of the info lines */
constexpr int SWATCH_SIZE = 10;    /* report pixels of a legend colour square */
constexpr int CROSS_ARM = 8;       /* report pixels of each arm of a centre cross */
constexpr int MARK_RADIUS = 4;     /* report pixels of the moved-centre mark */
constexpr int MARK_THICKNESS = 2;
constexpr double ARROW_TIP = 0.3;    /* arrow tip length as a fraction of the arrow */
constexpr int AXIS_TEXT_X = 4;       /* report pixels from the left edge to the axis labels */
constexpr int AXIS_TEXT_DROP = 10;   /* baseline of the top axis label below the plot's top */
constexpr int FRAME_TEXT_DROP = 14;  /* baseline of the frame labels below the plot */
constexpr int FRAME_TEXT_WIDTH = 60; /* room for the last frame label at the plot's right end */

const cv::Scalar WHITE(255, 255, 255);
const cv::Scalar GREY(170, 170, 170);
const cv::Scalar DARK(40, 40, 40);
const cv::Scalar BLACK(0, 0, 0);

cv::Scalar Bgr(const PaletteColour &c)
{
    return cv::Scalar(c.blue, c.green, c.red);
}

cv::Point ToPanel(const cv::Point2f &p, int panelX, int panelY)
{
    return cv::Point(panelX + static_cast<int>(std::lround(p.x * PANEL_SCALE)),
                     panelY + static_cast<int>(std::lround(p.y * PANEL_SCALE)));
}

/*
 * Every pair as a dot with a dark edge on both panels, and a few of them, evenly spread, as lines from first to
 * second point.
 */
void DrawPairs(cv::Mat &canvas, const PointPairs &pairs, const cv::Scalar &colour, int radius, int panelW, int top)
{
    const size_t step = std::max<size_t>(1, pairs.first.size() / MAX_LINES_PER_SET);
    for (size_t i = 0; i < pairs.first.size(); ++i) {
        const cv::Point a = ToPanel(pairs.first[i], 0, top);
        const cv::Point b = ToPanel(pairs.second[i], panelW, top);
        if (i % step == 0) {
            cv::line(canvas, a, b, colour, 1, cv::LINE_AA);
        }
        for (const cv::Point &p : {a, b}) {
            cv::circle(canvas, p, radius + 1, BLACK, cv::FILLED, cv::LINE_AA);
            cv::circle(canvas, p, radius, colour, cv::FILLED, cv::LINE_AA);
        }
    }
}

cv::Point2f Project(const cv::Matx33d &h, cv::Point2f p)
{
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
    return cv::Point2f(static_cast<float>(q[0] / q[2]), static_cast<float>(q[1] / q[2]));
}

/* White on a dark edge, visible on any part of the image. */
void DrawCross(cv::Mat &canvas, cv::Point c)
{
    for (const auto &pen : {std::make_pair(BLACK, 3), std::make_pair(WHITE, 1)}) {
        cv::line(canvas, c - cv::Point(CROSS_ARM, 0), c + cv::Point(CROSS_ARM, 0), pen.first, pen.second, cv::LINE_AA);
        cv::line(canvas, c - cv::Point(0, CROSS_ARM), c + cv::Point(0, CROSS_ARM), pen.first, pen.second, cv::LINE_AA);
    }
}

/* Outline of the reference image and the centre's move, on the crop panel. */
void DrawHomography(cv::Mat &canvas, const FrameSnapshot &snap, int panelW, int top)
{
    const cv::Size size = snap.cropImage.size();
    const cv::Point2f centre(static_cast<float>(size.width) * 0.5f, static_cast<float>(size.height) * 0.5f);
    DrawCross(canvas, ToPanel(centre, 0, top));
    DrawCross(canvas, ToPanel(centre, panelW, top));
    if (!snap.hasHomography) {
        return;
    }
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    std::vector<cv::Point> outline;
    for (const cv::Point2f &corner : {cv::Point2f(0, 0), cv::Point2f(w, 0), cv::Point2f(w, h), cv::Point2f(0, h)}) {
        outline.push_back(ToPanel(Project(snap.homography, corner), panelW, top));
    }
    cv::polylines(canvas, outline, true, BLACK, MARK_THICKNESS + 1, cv::LINE_AA);
    cv::polylines(canvas, outline, true, Bgr(COLOUR_OUTLINE), MARK_THICKNESS - 1, cv::LINE_AA);
    const cv::Point moved = ToPanel(Project(snap.homography, centre), panelW, top);
    const cv::Scalar shift = Bgr(COLOUR_SHIFT);
    cv::arrowedLine(canvas, ToPanel(centre, panelW, top), moved, shift, MARK_THICKNESS, cv::LINE_AA, 0, ARROW_TIP);
    cv::circle(canvas, moved, MARK_RADIUS, shift, MARK_THICKNESS, cv::LINE_AA);
}

/* A caption on a dark box in the corner of a panel. */
void Label(cv::Mat &canvas, const std::string &text, cv::Point corner)
{
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, FONT, FONT_SCALE, 1, &baseline);
    cv::rectangle(canvas, cv::Rect(corner.x, corner.y, size.width + 2 * LABEL_PAD, size.height + 2 * LABEL_PAD), DARK,
                  cv::FILLED);
    cv::putText(canvas, text, corner + cv::Point(LABEL_PAD, size.height + LABEL_PAD), FONT, FONT_SCALE, WHITE, 1,
                cv::LINE_AA);
}

void DrawImages(cv::Mat &canvas, const FrameSnapshot &snap, int top)
{
    const cv::Size panel(static_cast<int>(snap.refImage.cols * PANEL_SCALE),
                         static_cast<int>(snap.refImage.rows * PANEL_SCALE));
    cv::Mat grey;
    cv::Mat colour;
    for (int i = 0; i < 2; ++i) {
        cv::resize(i == 0 ? snap.refImage : snap.cropImage, grey, panel, 0, 0, cv::INTER_AREA);
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        colour.copyTo(canvas(cv::Rect(i * panel.width, top, panel.width, panel.height)));
    }
    DrawPairs(canvas, snap.rows, Bgr(COLOUR_HOST_ROWS), ROWS_DOT_RADIUS, panel.width, top);
    DrawPairs(canvas, snap.filtered, Bgr(COLOUR_FILTERED), KEPT_DOT_RADIUS, panel.width, top);
    DrawPairs(canvas, snap.inliers, Bgr(COLOUR_INLIERS), KEPT_DOT_RADIUS, panel.width, top);
    DrawHomography(canvas, snap, panel.width, top);
    Label(canvas, "reference camera", cv::Point(0, top));
    Label(canvas, "crop camera", cv::Point(panel.width, top));
}

std::string RectText(const ScalerCropRegion &r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + "]";
}

/* One swatch and name per colour of the image panels, from the baseline `baseline` on, wrapped at the right edge. */
void DrawLegend(cv::Mat &canvas, int baseline)
{
    const std::pair<cv::Scalar, const char *> entries[] = {
        {Bgr(COLOUR_HOST_ROWS), "host rows"},
        {Bgr(COLOUR_FILTERED), "filter-kept pairs"},
        {Bgr(COLOUR_INLIERS), "RANSAC inliers"},
        {Bgr(COLOUR_OUTLINE), "reference outline via H"},
        {WHITE, "image centres"},
        {Bgr(COLOUR_SHIFT), "centre shift"},
    };
    int x = TEXT_MARGIN;
    for (const auto &entry : entries) {
        int base = 0;
        const cv::Size size = cv::getTextSize(entry.second, FONT, SMALL_FONT_SCALE, 1, &base);
        if (x + SWATCH_SIZE + LABEL_PAD + size.width > canvas.cols - TEXT_MARGIN) {
            x = TEXT_MARGIN;
            baseline += INFO_LINE_STEP;
        }
        cv::rectangle(canvas, cv::Rect(x, baseline - SWATCH_SIZE, SWATCH_SIZE, SWATCH_SIZE), entry.first, cv::FILLED);
        x += SWATCH_SIZE + LABEL_PAD;
        cv::putText(canvas, entry.second, cv::Point(x, baseline), FONT, SMALL_FONT_SCALE, WHITE, 1, cv::LINE_AA);
        x += size.width + LEGEND_GAP;
    }
}

void DrawInfo(cv::Mat &canvas, const FrameSnapshot &snap, int top)
{
    const FrameRow &r = snap.row;
    char zoom[16] = "-"; /* a replay has no zoom: the dumps do not record it */
    if (!std::isnan(r.zoom)) {
        std::snprintf(zoom, sizeof(zoom), "%.2f", static_cast<double>(r.zoom));
    }
    char line1[256];
    std::snprintf(line1, sizeof(line1),
                  "frame %d  zoom %s  host rows %zu  filter-kept %zu  RANSAC inliers %zu  matrix %s  "
                  "offset (%d, %d)",
                  r.frame, zoom, snap.rows.first.size(), snap.filtered.first.size(), snap.inliers.first.size(),
                  r.matrix.c_str(), r.offsetX, r.offsetY);
    const std::string line2 =
        "match windows (sensor px): reference " + RectText(snap.refWindow) + "  crop " + RectText(snap.cropWindow);
    int baseline = top;
    for (const std::string &text : {std::string(line1), line2}) {
        baseline += INFO_LINE_STEP;
        cv::putText(canvas, text, cv::Point(TEXT_MARGIN, baseline), FONT, SMALL_FONT_SCALE, WHITE, 1, cv::LINE_AA);
    }
    DrawLegend(canvas, baseline + INFO_LINE_STEP);
}

struct PlotFrame {
    cv::Rect area;
    double low;
    double high;
    int frames;
};

cv::Point PlotPoint(const PlotFrame &f, int frame, double value)
{
    const double fx = f.frames > 1 ? static_cast<double>(frame) / (f.frames - 1) : 0.5;
    const double fy = (value - f.low) / (f.high - f.low);
    return cv::Point(f.area.x + static_cast<int>(std::lround(fx * f.area.width)),
                     f.area.y + f.area.height - static_cast<int>(std::lround(fy * f.area.height)));
}

void DashedLine(cv::Mat &canvas, cv::Point a, cv::Point b, const cv::Scalar &colour)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (double s = 0.0; s < length; s += 2 * DASH) {
        const double e = std::min(length, s + DASH);
        cv::line(canvas, a + (b - a) * (s / length), a + (b - a) * (e / length), colour, 1, cv::LINE_AA);
    }
}

PlotFrame MakePlotFrame(const std::vector<PlotSeries> &series, bool axisX, cv::Rect area)
{
    PlotFrame f = {area, 1e300, -1e300, 1};
    for (const PlotSeries &s : series) {
        for (const FrameRow &r : s.rows) {
            f.frames = std::max(f.frames, r.frame + 1);
            if (r.valid) {
                f.low = std::min(f.low, static_cast<double>(axisX ? r.offsetX : r.offsetY));
                f.high = std::max(f.high, static_cast<double>(axisX ? r.offsetX : r.offsetY));
            }
            if (r.hasTruth) {
                f.low = std::min(f.low, axisX ? r.truthX : r.truthY);
                f.high = std::max(f.high, axisX ? r.truthX : r.truthY);
            }
        }
    }
    if (f.low > f.high) {
        f.low = 0.0;
        f.high = 0.0;
    }
    f.low -= PLOT_PAD;
    f.high += PLOT_PAD;
    return f;
}

void DrawAxes(cv::Mat &canvas, const PlotFrame &f, const std::string &name)
{
    cv::rectangle(canvas, f.area, GREY, 1);
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f", f.high);
    cv::putText(canvas, text, cv::Point(AXIS_TEXT_X, f.area.y + AXIS_TEXT_DROP), FONT, SMALL_FONT_SCALE, WHITE, 1,
                cv::LINE_AA);
    std::snprintf(text, sizeof(text), "%.0f", f.low);
    cv::putText(canvas, text, cv::Point(AXIS_TEXT_X, f.area.y + f.area.height), FONT, SMALL_FONT_SCALE, WHITE, 1,
                cv::LINE_AA);
    cv::putText(canvas, name, cv::Point(AXIS_TEXT_X, f.area.y + f.area.height / 2), FONT, FONT_SCALE, WHITE, 1,
                cv::LINE_AA);
    std::snprintf(text, sizeof(text), "frame %d", f.frames - 1);
    cv::putText(canvas, "frame 0", cv::Point(f.area.x, f.area.y + f.area.height + FRAME_TEXT_DROP), FONT,
                SMALL_FONT_SCALE, WHITE, 1, cv::LINE_AA);
    cv::putText(canvas, text,
                cv::Point(f.area.x + f.area.width - FRAME_TEXT_WIDTH, f.area.y + f.area.height + FRAME_TEXT_DROP), FONT,
                SMALL_FONT_SCALE, WHITE, 1, cv::LINE_AA);
}

/* A reported offset marked by its outcome, as the HTML plots mark it: measured filled, held an open square. */
void DrawMark(cv::Mat &canvas, cv::Point p, OutcomeKind kind, const cv::Scalar &colour)
{
    const cv::Point corner(PLOT_MARK_SIZE, PLOT_MARK_SIZE);
    if (kind == OutcomeKind::HELD) {
        cv::rectangle(canvas, p - corner, p + corner, colour, 1, cv::LINE_AA);
    } else if (kind == OutcomeKind::MEASURED) {
        cv::circle(canvas, p, PLOT_MARK_SIZE - 1, colour, cv::FILLED, cv::LINE_AA);
    } else {
        cv::circle(canvas, p, PLOT_MARK_SIZE, colour, 1, cv::LINE_AA);
    }
}

/* A frame without an offset: a triangle on the plot's bottom edge in the failure colour. */
void DrawMiss(cv::Mat &canvas, const PlotFrame &f, int frame)
{
    const cv::Point base = PlotPoint(f, frame, f.low);
    const std::vector<cv::Point> triangle = {base + cv::Point(-PLOT_MARK_SIZE, 0), base + cv::Point(PLOT_MARK_SIZE, 0),
                                             base + cv::Point(0, -2 * PLOT_MARK_SIZE)};
    cv::fillConvexPoly(canvas, triangle, Bgr(COLOUR_FAILED), cv::LINE_AA);
}

void DrawSeries(cv::Mat &canvas, const PlotFrame &f, const PlotSeries &s, bool axisX)
{
    for (size_t i = 0; i + 1 < s.rows.size(); ++i) {
        const FrameRow &a = s.rows[i];
        const FrameRow &b = s.rows[i + 1];
        if (a.hasTruth && b.hasTruth) {
            DashedLine(canvas, PlotPoint(f, a.frame, axisX ? a.truthX : a.truthY),
                       PlotPoint(f, b.frame, axisX ? b.truthX : b.truthY), GREY);
        }
        if (a.valid && b.valid) {
            cv::line(canvas, PlotPoint(f, a.frame, axisX ? a.offsetX : a.offsetY),
                     PlotPoint(f, b.frame, axisX ? b.offsetX : b.offsetY), s.colour, 1, cv::LINE_AA);
        }
    }
    for (const FrameRow &r : s.rows) {
        if (r.valid) {
            DrawMark(canvas, PlotPoint(f, r.frame, axisX ? r.offsetX : r.offsetY), OutcomeKindOf(r.outcome), s.colour);
        } else {
            DrawMiss(canvas, f, r.frame);
        }
    }
}

void DrawPlots(cv::Mat &canvas, const std::vector<PlotSeries> &series, int top)
{
    for (int axis = 0; axis < 2; ++axis) {
        const cv::Rect area(PLOT_MARGIN, top + axis * PLOT_HEIGHT + PLOT_TOP_GAP,
                            canvas.cols - PLOT_MARGIN - PLOT_RIGHT_GAP, PLOT_HEIGHT - PLOT_BOTTOM_GAP);
        const PlotFrame f = MakePlotFrame(series, axis == 0, area);
        DrawAxes(canvas, f, axis == 0 ? "x" : "y");
        for (const PlotSeries &s : series) {
            DrawSeries(canvas, f, s, axis == 0);
        }
    }
    int x = PLOT_MARGIN + LEGEND_INDENT;
    const int y = top + LEGEND_BASELINE;
    for (const PlotSeries &s : series) {
        int base = 0;
        cv::putText(canvas, s.label, cv::Point(x, y), FONT, SMALL_FONT_SCALE, s.colour, 1, cv::LINE_AA);
        x += LEGEND_GAP + cv::getTextSize(s.label, FONT, SMALL_FONT_SCALE, 1, &base).width;
    }
    cv::putText(canvas, "truth (dashed)   dot: measured, square: held, triangle: no offset", cv::Point(x, y), FONT,
                SMALL_FONT_SCALE, GREY, 1, cv::LINE_AA);
}

} // namespace

cv::Scalar SeriesColour(size_t index)
{
    constexpr size_t count = sizeof(SERIES_COLOURS) / sizeof(SERIES_COLOURS[0]);
    return Bgr(SERIES_COLOURS[index % count]);
}

bool WriteImageFile(const std::string &path, const cv::Mat &image, const std::vector<int> &params, std::string &error)
{
    const size_t dot = path.rfind('.');
    std::vector<unsigned char> bytes;
    if (dot == std::string::npos || !cv::imencode(path.substr(dot), image, bytes, params)) {
        error = "cannot write " + path + ": OpenCV cannot encode the image in this format";
        return false;
    }
    return WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()), error);
}

bool WriteReport(const std::string &path, const std::string &title, const FrameSnapshot &snap,
                 const std::vector<PlotSeries> &series, std::string &error)
{
    if (!snap.present || snap.refImage.empty() || snap.cropImage.size() != snap.refImage.size()) {
        error = "cannot write " + path + ": the frame it draws has no matching images of one size";
        return false;
    }
    const int panelW = static_cast<int>(snap.refImage.cols * PANEL_SCALE);
    const int panelH = static_cast<int>(snap.refImage.rows * PANEL_SCALE);
    cv::Mat canvas(TITLE_HEIGHT + panelH + INFO_HEIGHT + 2 * PLOT_HEIGHT, 2 * panelW, CV_8UC3, DARK);
    cv::putText(canvas, title, cv::Point(TEXT_MARGIN, TITLE_BASELINE), FONT, TITLE_FONT_SCALE, WHITE, 1, cv::LINE_AA);
    DrawImages(canvas, snap, TITLE_HEIGHT);
    DrawInfo(canvas, snap, TITLE_HEIGHT + panelH);
    DrawPlots(canvas, series, TITLE_HEIGHT + panelH + INFO_HEIGHT);
    return WriteImageFile(path, canvas, {cv::IMWRITE_PNG_COMPRESSION, PNG_COMPRESSION}, error);
}

} // namespace TreskTools
