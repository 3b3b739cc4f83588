/*
 * Writing of the HTML report pages.
 */
#include "html_report.h"

#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "html_page_assets.h"
#include "html_text.h"
#include "offset_plot_svg.h"
#include "output_dir.h"

namespace TreskTools {
namespace {

// Builds each page as one string and writes it to disk: a page per run, and an index that links to
// them. A run page is joined from Head, Body and Data, with the page script last, so the markup
// and the embedded JSON are already in the document when the script runs. Rows and snapshots are
// matched by index, and that index also ties a table row to its JSON element. HtmlReports::Add
// writes a run's page and then records an entry; WriteIndex renders the entries recorded so far,
// so it belongs after the last Add.
constexpr int JPEG_QUALITY = 80;   /* matching images embedded in the page */
constexpr int PIXEL_DECIMALS = 1;  /* matching-image pixels in the page's data */
constexpr int SENSOR_DECIMALS = 2; /* sensor pixels of truth and error */

/* The page cannot reach the network: only inline styles and scripts, images from data URIs. */
const char *const CONTENT_POLICY =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'";

// Opens the document and closes only the head; the caller adds the body and the end tags. The
// title is escaped here, while the style and the script go in raw, so neither may contain its own
// closing tag. The error trap stands in the head so that it runs before anything in the body is
// parsed.
std::string Head(const std::string &title)
{
    return std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"") +
           CONTENT_POLICY + "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           EscapeHtml(title) + "</title>\n<style>" + PAGE_STYLE + "</style>\n<script>" + PAGE_ERROR_TRAP +
           "</script>\n</head>\n";
}

// Number for visible text; the JSON uses JsonNumber instead. NaN fails the "> 0" test, so NaN and
// minus infinity both show as "-", and only plus infinity shows as "inf". Trailing zeros stay:
// Fixed(2, 1) gives "2.0".
std::string Fixed(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return value > 0 ? "inf" : "-";
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

// A negative count stands for a value that is not there and shows as "-", so it stays distinct
// from a real 0.
std::string Count(int value)
{
    return value < 0 ? "-" : std::to_string(value);
}

// Escapes `text` itself, so callers pass it raw; text escaped beforehand would show its entities.
// `cls` is not escaped and has to be a plain class name.
std::string Cell(const std::string &text, const char *cls = nullptr)
{
    return std::string("<td") + (cls != nullptr ? std::string(" class=\"") + cls + "\"" : "") + ">" + EscapeHtml(text) +
           "</td>";
}

// A coordinate that is not finite becomes null, so the array keeps two elements: (1.5, NaN) gives
// [1.5,null].
std::string Pair(double x, double y, int decimals)
{
    return "[" + JsonNumber(x, decimals) + "," + JsonNumber(y, decimals) + "]";
}

// The four numbers carry no keys, so a reader depends on the order left, top, width, height.
std::string Rect(const ScalerCropRegion &r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + "]";
}

/* Pairs flattened to [firstX, firstY, secondX, secondY, ...], matching-image pixels. */
std::string Pairs(const PointPairs &set)
{
    std::string out = "[";
    // Stops at the end of the shorter list, so a point without a partner is dropped and the length
    // stays a multiple of four. One pair (1.5, 2) and (3, 4) gives [1.5,2,3,4].
    for (size_t i = 0; i < set.first.size() && i < set.second.size(); ++i) {
        out += (i == 0 ? "" : ",") + JsonNumber(set.first[i].x, PIXEL_DECIMALS) + "," +
               JsonNumber(set.first[i].y, PIXEL_DECIMALS) + "," + JsonNumber(set.second[i].x, PIXEL_DECIMALS) + "," +
               JsonNumber(set.second[i].y, PIXEL_DECIMALS);
    }
    return out + "]";
}

// Applies the homography in homogeneous coordinates and divides by the third component. A shift by
// (5, -2) takes (10, 10) to (15, 8) with a divisor of 1. A divisor of 0 gives values that are not
// finite, which JsonNumber later writes as null.
cv::Point2d Project(const cv::Matx33d &h, const cv::Point2d &p)
{
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
    return cv::Point2d(q[0] / q[2], q[1] / q[2]);
}

/*
 * The drawing of the homography that gave the offset: the reference image's corners mapped into the crop image,
 * and where it moves the image centre (the centre shift), matching-image pixels.
 */
std::string Geometry(const FrameSnapshot &snap)
{
    // The crop image's size also serves for the reference image's corners and centre, which takes
    // both images to be equally large.
    const double w = snap.cropImage.cols;
    const double h = snap.cropImage.rows;
    const cv::Point2d centre(w * 0.5, h * 0.5);
    std::string out = "\"centre\":" + Pair(centre.x, centre.y, PIXEL_DECIMALS);
    // Without a homography the matrix is not read, and both keys are still written as null, so the
    // object has the same keys in either case.
    if (!snap.hasHomography) {
        return out + ",\"outline\":null,\"moved\":null";
    }
    std::string outline = "[";
    // The corners go round the image in order, so joining them in sequence draws an outline whose
    // sides do not cross for a plain shift. For 640x480 they are (0,0), (640,0), (640,480),
    // (0,480).
    for (const cv::Point2d &corner : {cv::Point2d(0, 0), cv::Point2d(w, 0), cv::Point2d(w, h), cv::Point2d(0, h)}) {
        const cv::Point2d p = Project(snap.homography, corner);
        // A size above 1 means that something already follows the opening bracket, so a comma is
        // due. The closing bracket is added in the return statement.
        outline +=
            (outline.size() > 1 ? "," : "") + JsonNumber(p.x, PIXEL_DECIMALS) + "," + JsonNumber(p.y, PIXEL_DECIMALS);
    }
    const cv::Point2d moved = Project(snap.homography, centre);
    return out + ",\"outline\":" + outline + "],\"moved\":" + Pair(moved.x, moved.y, PIXEL_DECIMALS);
}

// One element of the "frames" array. The facts of the row are written in every case; the images,
// pairs and geometry go into "view", which is null when the frame has no snapshot.
std::string FrameJson(const FrameRow &row, const FrameSnapshot *snap)
{
    // The offset is written even when "valid" is false, and missing counts keep their negative
    // value, whereas the table shows "-" for both. A reader of the data has to test "valid" before
    // using the offset.
    std::string out =
        "{\"frame\":" + std::to_string(row.frame) + ",\"zoom\":" + JsonNumber(row.zoom, 2) +
        ",\"matrix\":" + JsonString(row.matrix) + ",\"valid\":" + (row.valid ? "true" : "false") +
        ",\"offset\":" + Pair(row.offsetX, row.offsetY, 0) +
        ",\"truth\":" + (row.hasTruth ? Pair(row.truthX, row.truthY, SENSOR_DECIMALS) : "null") +
        ",\"error\":" + JsonNumber(row.error, SENSOR_DECIMALS) + ",\"outcome\":" + JsonString(row.outcome) +
        ",\"reason\":" + JsonString(row.reason) + ",\"filtered\":" + std::to_string(row.filtered) +
        ",\"ransaced\":" + std::to_string(row.ransaced) + ",\"hostInliers\":" + std::to_string(row.hostInliers);
    if (snap == nullptr || !snap->present) {
        return out + ",\"view\":null}";
    }
    // Geometry returns bare members without braces, so it can be spliced in between the other keys
    // of "view". "ref" and "crop" are empty strings when their image is empty or cannot be
    // encoded.
    out += ",\"view\":{\"size\":[" + std::to_string(snap->cropImage.cols) + "," + std::to_string(snap->cropImage.rows) +
           "],\"ref\":" + JsonString(JpegDataUri(snap->refImage, JPEG_QUALITY)) +
           ",\"crop\":" + JsonString(JpegDataUri(snap->cropImage, JPEG_QUALITY)) + ",\"rows\":" + Pairs(snap->rows) +
           ",\"filtered\":" + Pairs(snap->filtered) + ",\"inliers\":" + Pairs(snap->inliers) + "," + Geometry(*snap) +
           ",\"refWindow\":" + Rect(snap->refWindow) + ",\"cropWindow\":" + Rect(snap->cropWindow) + "}";
    return out + "}";
}

// Tests only the log and not `present`, so a frame without images still shows its lines. The lines
// are joined first and escaped once as a whole; the <details> element keeps a long log folded in
// the table.
std::string LogCell(const FrameSnapshot *snap)
{
    if (snap == nullptr || snap->log.empty()) {
        return "<td class=\"log\">-</td>";
    }
    std::string text;
    for (const CollectedLine &line : snap->log) {
        text += std::string(1, line.level) + " " + line.text + "\n";
    }
    return "<td class=\"log\"><details><summary>" + std::to_string(snap->log.size()) + " lines</summary><pre>" +
           EscapeHtml(text) + "</pre></details></td>";
}

// The cells follow the column order of TABLE_HEAD. `index` is the position in run.rows and not the
// frame number, because the JSON array is ordered by that position too.
std::string TableRow(size_t index, const FrameRow &r, const FrameSnapshot *snap)
{
    const std::string offset = r.valid ? "(" + std::to_string(r.offsetX) + ", " + std::to_string(r.offsetY) + ")" : "-";
    const std::string truth =
        r.hasTruth ? "(" + Fixed(r.truthX, 1) + ", " + Fixed(r.truthY, 1) + ")" : std::string("-");
    return "<tr data-index=\"" + std::to_string(index) + "\"" + (r.valid ? "" : " class=\"invalid\"") + ">" +
           Cell(std::to_string(r.frame), "num") + Cell(Fixed(r.zoom, 2), "num") + Cell(r.scene) +
           Cell(std::to_string(r.rows), "num") + Cell(Count(r.filtered), "num") + Cell(Count(r.ransaced), "num") +
           Cell(std::to_string(r.hostInliers), "num") + Cell(r.matrix) + Cell(r.valid ? "1" : "0", "num") +
           Cell(offset, "num") + Cell(truth, "num") + Cell(Fixed(r.error, 1), "num") + Cell(r.outcome) +
           Cell(r.reason.empty() ? "-" : r.reason, "reason") + LogCell(snap) + "</tr>\n";
}

// One header for each cell of TableRow, in the same order; a column added here needs its cell
// there.
const char *const TABLE_HEAD =
    "<thead><tr><th>frame</th><th>zoom</th><th>scene</th><th title=\"host rows\">rows</th>"
    "<th title=\"pairs kept by the filter chain\">filter</th><th title=\"RANSAC inliers\">RANSAC</th>"
    "<th title=\"host inliers\">host</th><th title=\"homography the offset came from\">matrix</th><th>valid</th>"
    "<th title=\"crop sensor px\">offset</th><th title=\"crop sensor px\">truth</th>"
    "<th title=\"crop sensor px\">error</th><th>outcome</th><th>reason</th><th>log</th></tr></thead>\n";

const char *const PLOT_LEGEND =
    "<div class=\"legend\"><span><span class=\"swatch\" style=\"background:#1f6fd1\"></span>reported offset "
    "(click a frame)</span><span><span class=\"swatch\" style=\"background:#555\"></span>truth (dashed)</span>"
    "<span><span class=\"swatch\" style=\"background:#d5ece9\"></span>truth &plusmn; tolerance</span>"
    "<span><span class=\"swatch\" style=\"background:#d62828\"></span>frame without a valid offset</span>"
    "<span><span class=\"swatch\" style=\"background:#e76f51\"></span>frame shown below</span></div>\n";

// Empty when the tolerance is not finite, since there is no limit to judge by. A run without
// settled frames fails, so having nothing to measure cannot count as a pass. The limit itself
// passes: 12 settled frames with max 2.0 and tolerance 2.0 give PASS.
std::string Verdict(const RunSummary &s, double tolerance)
{
    if (!std::isfinite(tolerance)) {
        return "";
    }
    return s.settled > 0 && s.max <= tolerance ? "PASS" : "FAIL";
}

std::string SummaryText(const RunSummary &s, double tolerance)
{
    std::string text = "settled frames " + std::to_string(s.settled) + ", with offset " + std::to_string(s.withOffset) +
                       ", median error " + Fixed(s.median, 2) + ", max error " + Fixed(s.max, 2) + " crop sensor px";
    // Same test as in Verdict, so the verdict is not empty when it is appended here.
    if (std::isfinite(tolerance)) {
        text += ", tolerance " + Fixed(tolerance, 1) + ": " + Verdict(s, tolerance);
    }
    return text;
}

std::string Body(const HtmlRun &run)
{
    // The first row decides for the whole run whether the summary is shown; the empty() test has
    // to come first because front() needs a row.
    const bool truth = !run.rows.empty() && run.rows.front().hasTruth;
    // <body> stays open at the end of this function, because RunReportHtml still puts the data and
    // the script inside it.
    std::string out = "<body data-frames=\"" + std::to_string(run.rows.size()) + "\">\n<h1>" + EscapeHtml(run.name) +
                      "</h1>\n<p class=\"subtitle\">" + EscapeHtml(run.title) + "</p>\n";
    if (truth) {
        out += "<p class=\"summary\">" + EscapeHtml(SummaryText(Summarise(run.rows), run.tolerance)) + "</p>\n";
    }
    out += std::string("<pre id=\"page-errors\" hidden></pre>\n<section id=\"plots\">\n") + PLOT_LEGEND +
           OffsetPlotSvg(run.rows, true, run.tolerance) + "\n" + OffsetPlotSvg(run.rows, false, run.tolerance) +
           "\n</section>\n" + PAGE_DRILL_DOWN + "<section>\n<h2>Frames</h2>\n<table id=\"frames\">\n" + TABLE_HEAD +
           "<tbody>\n";
    for (size_t i = 0; i < run.rows.size(); ++i) {
        // `frames` may be shorter than `rows`; the rows beyond its end get a null snapshot and so
        // "-" as their log.
        out += TableRow(i, run.rows[i], i < run.frames.size() ? &run.frames[i] : nullptr);
    }
    return out + "</tbody>\n</table>\n</section>\n";
}

// The type application/json keeps the browser from running the element as a script. The frames are
// written in the order of run.rows, so element i belongs to the table row with data-index i.
std::string Data(const HtmlRun &run)
{
    std::string out =
        "<script type=\"application/json\" id=\"report-data\">{\"run\":" + JsonString(run.name) + ",\"frames\":[\n";
    for (size_t i = 0; i < run.rows.size(); ++i) {
        // The separator goes before each element but the first, as JSON allows no trailing comma.
        out += (i == 0 ? "" : ",\n") + FrameJson(run.rows[i], i < run.frames.size() ? &run.frames[i] : nullptr);
    }
    return out + "]}</script>\n";
}

bool WriteText(const std::string &path, const std::string &text)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // The write result is stored first and fclose stands on the left of &&, so the file is closed
    // even after a short write. The close has to succeed too, because buffered bytes may reach the
    // disk only then.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return (std::fclose(file) == 0) && written;
}

} // namespace

std::string RunReportHtml(const HtmlRun &run)
{
    return Head(run.name) + Body(run) + Data(run) + "<script>" + PAGE_SCRIPT + "</script>\n</body>\n</html>\n";
}

// run.name doubles as the directory name below outDir_ and as the link target in the index. The
// entry is added only once the page is written, so the index does not link to a page that failed.
bool HtmlReports::Add(const HtmlRun &run)
{
    const std::string dir = outDir_ + "/" + run.name;
    const std::string path = dir + "/report.html";
    if (!MakeDirs(dir) || !WriteText(path, RunReportHtml(run))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    AddEntry(run);
    return true;
}

void HtmlReports::AddEntry(const HtmlRun &run)
{
    const bool truth = !run.rows.empty() && run.rows.front().hasTruth;
    // The values are matched by position, so their order has to follow the members of Entry. The
    // rows are reduced to their summary here, which is all the index needs of them.
    entries_.push_back(
        {run.name, run.title, run.tolerance, static_cast<int>(run.rows.size()), truth, Summarise(run.rows)});
}

std::string HtmlReports::IndexHtml() const
{
    std::string out = Head(title_) + "<body data-runs=\"" + std::to_string(entries_.size()) + "\">\n<h1>" +
                      EscapeHtml(title_) + "</h1>\n<pre id=\"page-errors\" hidden></pre>\n<table id=\"frames\">\n" +
                      "<thead><tr><th>run</th><th>what ran</th><th>frames</th><th>settled</th><th>with offset</th>"
                      "<th>median error</th><th>max error</th><th>tolerance</th><th>verdict</th></tr></thead>\n"
                      "<tbody>\n";
    for (const Entry &e : entries_) {
        const std::string verdict = Verdict(e.summary, e.tolerance);
        // Without truth the four summary figures show "-", whatever Summarise returned for them.
        // The verdict is not covered by this: it depends on the tolerance and the summary alone.
        const auto settled = [&e](const std::string &text) { return e.truth ? text : std::string("-"); };
        // The link is relative and mirrors the path that Add writes, so the output directory can
        // be moved as a whole.
        out += "<tr><td><a href=\"" + EscapeHtml(e.name) + "/report.html\">" + EscapeHtml(e.name) + "</a></td>" +
               Cell(e.title) + Cell(std::to_string(e.frames), "num") +
               Cell(settled(std::to_string(e.summary.settled)), "num") +
               Cell(settled(std::to_string(e.summary.withOffset)), "num") +
               Cell(settled(Fixed(e.summary.median, 2)), "num") + Cell(settled(Fixed(e.summary.max, 2)), "num") +
               Cell(std::isfinite(e.tolerance) ? Fixed(e.tolerance, 1) : "-") +
               Cell(verdict.empty() ? "-" : verdict, verdict == "FAIL" ? "fail" : nullptr) + "</tr>\n";
    }
    return out + "</tbody>\n</table>\n<p class=\"subtitle\">offsets and errors in crop camera sensor pixels</p>\n" +
           "<script>" + INDEX_SCRIPT + "</script>\n</body>\n</html>\n";
}

// Creates outDir_ itself, since no Add may have done so; with no entries the page has an empty
// table. Each call replaces the index with the entries known by then.
bool HtmlReports::WriteIndex() const
{
    const std::string path = outDir_ + "/index.html";
    if (!MakeDirs(outDir_) || !WriteText(path, IndexHtml())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace TreskTools
