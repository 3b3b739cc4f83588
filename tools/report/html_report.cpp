/*
 * Writing of the HTML report pages.
 */
#include "tools/report/html_report.h"

#include <cstdio>

#include "cli/command_line.h"
#include "tools/formats/atomic_file.h"
#include "tools/formats/count_text.h"
#include "tools/output/output_dir.h"
#include "tools/report/html_frame_files.h"
#include "tools/report/html_page_assets.h"
#include "tools/report/html_text.h"
#include "tools/report/plot_svg.h"
#include "tools/report/report_frames.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {
namespace {

constexpr int SENSOR_DECIMALS = 2; /* sensor pixels of truth, raw offset and error */

/*
 * The page reaches no network: inline styles and scripts, and images and scripts only from files (its drill-down
 * files beside it) or data URIs.
 */
const char *const CONTENT_POLICY = "default-src 'none'; img-src 'self' file: data:; style-src 'unsafe-inline'; "
                                   "script-src 'unsafe-inline' 'self' file:";

std::string Head(const std::string &title)
{
    return std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"") +
           CONTENT_POLICY + "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           EscapeHtml(title) + "</title>\n<style>" + PageStyle() + "</style>\n<script>" + PAGE_ERROR_TRAP +
           "</script>\n</head>\n";
}

std::string Fixed(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return value > 0 ? "inf" : "-";
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

std::string Count(int value)
{
    return value < 0 ? "-" : std::to_string(value);
}

std::string Cell(const std::string &text, const char *cls = nullptr)
{
    return std::string("<td") + (cls != nullptr ? std::string(" class=\"") + cls + "\"" : "") + ">" + EscapeHtml(text) +
           "</td>";
}

std::string Pair(double x, double y, int decimals)
{
    return "[" + JsonNumber(x, decimals) + "," + JsonNumber(y, decimals) + "]";
}

std::string OptionalPair(const std::optional<SensorOffset> &o)
{
    return o ? Pair(o->x, o->y, SENSOR_DECIMALS) : "null";
}

/* The page's facts of a frame; the pairs and images are in its drill-down files. */
std::string FrameJson(const FrameRow &row, const ReportFrame &f, const std::string &stem)
{
    return "{\"frame\":" + std::to_string(row.frame) + ",\"zoom\":" + JsonNumber(row.zoom, 2) +
           ",\"matrix\":" + JsonString(row.matrix) + ",\"valid\":" + (row.valid ? "true" : "false") +
           ",\"offset\":" + Pair(row.offsetX, row.offsetY, 0) + ",\"raw\":" + OptionalPair(f.raw) +
           ",\"truth\":" + OptionalPair(f.truth) +
           ",\"error\":" + JsonNumber(f.error ? *f.error : NAN, SENSOR_DECIMALS) +
           ",\"outcome\":" + JsonString(row.outcome) + ",\"kind\":" + JsonString(OutcomeKindName(f.kind)) +
           ",\"reason\":" + JsonString(row.reason) + ",\"rows\":" + std::to_string(row.rows) +
           ",\"filtered\":" + std::to_string(row.filtered) + ",\"ransaced\":" + std::to_string(row.ransaced) +
           ",\"hostInliers\":" + std::to_string(row.hostInliers) +
           ",\"file\":" + (stem.empty() ? "null" : JsonString(stem)) + "}";
}

/* Outcome and reason come early, so a narrow window shows them without scrolling the table sideways. */
const char *const TABLE_HEAD =
    "<thead><tr><th class=\"frame\">frame</th><th>zoom</th><th title=\"crop sensor px\">offset</th>"
    "<th title=\"crop sensor px\">error</th><th class=\"outcome\">outcome</th><th class=\"reason\">reason</th>"
    "<th title=\"crop sensor px\">raw</th><th title=\"crop sensor px\">truth</th><th>valid</th><th title=\"homography "
    "the offset came from\">matrix</th>"
    "<th>scene</th><th title=\"host rows\">rows</th><th title=\"pairs kept by the filter chain\">filter</th>"
    "<th title=\"RANSAC inliers\">RANSAC</th><th title=\"host inliers\">host</th></tr></thead>\n";

std::string TableRow(const FrameRow &r, const ReportFrame &f)
{
    const std::string frame = std::to_string(r.frame);
    const std::string offset = r.valid ? "(" + std::to_string(r.offsetX) + ", " + std::to_string(r.offsetY) + ")" : "-";
    const std::string truth =
        r.hasTruth ? "(" + Fixed(r.truthX, 1) + ", " + Fixed(r.truthY, 1) + ")" : std::string("-");
    const std::string raw = r.hasRaw ? "(" + std::to_string(r.rawX) + ", " + std::to_string(r.rawY) + ")" : "-";
    return "<tr data-index=\"" + std::to_string(f.index) + "\" data-frame=\"" + frame + "\" class=\"k-" +
           OutcomeKindName(f.kind) + (r.valid ? "" : " failed") + "\"><td class=\"num frame\"><a href=\"#frame-" +
           frame + "\">" + frame + "</a></td>" + Cell(Fixed(r.zoom, 2), "num") + Cell(offset, "num") +
           Cell(f.error ? Fixed(*f.error, 1) : "-", "num") + Cell(r.outcome, "outcome") +
           Cell(r.reason.empty() ? "-" : r.reason, "reason") + Cell(raw, "num") + Cell(truth, "num") +
           Cell(r.valid ? "1" : "0", "num") + Cell(r.matrix) + Cell(r.scene) + Cell(std::to_string(r.rows), "num") +
           Cell(Count(r.filtered), "num") + Cell(Count(r.ransaced), "num") +
           Cell(std::to_string(r.hostInliers), "num") + "</tr>\n";
}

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
    if (std::isfinite(tolerance)) {
        text += ", tolerance " + Fixed(tolerance, 1) + ": " + Verdict(s, tolerance);
    }
    return text;
}

std::string StampHtml(const ToolStamp &stamp)
{
    if (stamp.version.empty() && stamp.commandLine.empty()) {
        return "";
    }
    return "<p class=\"stamp\">" + EscapeHtml(stamp.version) +
           (stamp.commandLine.empty() ? "" : ", command line: <code>" + EscapeHtml(stamp.commandLine) + "</code>") +
           "</p>\n";
}

bool HasTruth(const std::vector<FrameRow> &rows)
{
    return !rows.empty() && rows.front().hasTruth;
}

/* What the index tells of a run without a truth: valid and held shares, settling frame, p95 of the jumps. */
const char *const TRACE_HEAD = "<th>valid</th><th>held</th><th title=\"first frame from which the offset stays put\">"
                               "settles at</th><th title=\"p95 of the frame-to-frame jumps, crop sensor px\">jumps "
                               "p95</th>";

std::string Share(int part, int whole)
{
    return whole > 0 ? Fixed(100.0 * part / whole, 1) + " %" : "-";
}

std::string TraceCells(const TraceSummary &t)
{
    const bool settled = t.runs.size() == 1 && t.runs[0].settled;
    return Cell(Share(t.valid, t.frames), "num") + Cell(Share(t.held, t.outcomeFrames), "num") +
           Cell(settled ? std::to_string(t.runs[0].settlingFrame) : "-", "num") + Cell(Fixed(t.jumps.p95, 1), "num");
}

/* "all runs: 2400 frames, valid 98.5 %, held 1.5 %, 97 of 100 runs settled" */
std::string OverallText(const TraceSummary &t)
{
    int settled = 0;
    for (const RunSettling &r : t.runs) {
        settled += r.settled ? 1 : 0;
    }
    return "all runs: " + Counted(t.frames, "frame") + ", valid " + Share(t.valid, t.frames) + ", held " +
           Share(t.held, t.outcomeFrames) + ", " + std::to_string(settled) + " of " + std::to_string(t.runs.size()) +
           " runs settled";
}

std::string Plots(const HtmlRun &run, const std::vector<ReportFrame> &frames)
{
    bool raw = false;
    for (const ReportFrame &f : frames) {
        raw = raw || f.raw.has_value();
    }
    const bool truth = HasTruth(run.rows);
    std::string out = "<section id=\"plots\">\n" + PlotLegendHtml(raw, truth) + "<div class=\"plot-grid\">\n" +
                      OffsetPlotSvg(frames, true, run.tolerance) + "\n" + OffsetPlotSvg(frames, false, run.tolerance) +
                      "\n";
    if (truth) {
        out += ErrorPlotSvg(frames, ErrorAxis::INLIERS, run.tolerance) + "\n" +
               ErrorPlotSvg(frames, ErrorAxis::ZOOM, run.tolerance) + "\n";
    }
    out += "</div>\n";
    if (!truth) {
        out += "<p class=\"note\">no truth for this run: no error plots</p>\n";
    }
    return out + "</section>\n";
}

std::string Body(const HtmlRun &run, const ToolStamp &stamp, const std::vector<ReportFrame> &frames)
{
    std::string out = "<body data-frames=\"" + std::to_string(run.rows.size()) + "\">\n<h1>" + EscapeHtml(run.name) +
                      "</h1>\n<p class=\"subtitle\">" + EscapeHtml(run.title) + "</p>\n" + StampHtml(stamp);
    if (HasTruth(run.rows)) {
        const RunSummary s = Summarise(run.rows);
        out += std::string("<p class=\"summary") + (Verdict(s, run.tolerance) == "FAIL" ? " fail" : "") + "\">" +
               EscapeHtml(SummaryText(s, run.tolerance)) + "</p>\n";
    }
    out += "<pre id=\"page-errors\" hidden></pre>\n" + WarningsHtml(run.warnings) + UnreadableHtml(run.unreadable) +
           Plots(run, frames) + PAGE_DRILL_DOWN +
           "<section id=\"table\">\n<h2>Frames</h2>\n<div class=\"table-box\">\n<table id=\"frames\">\n" + TABLE_HEAD +
           "<tbody>\n";
    for (size_t i = 0; i < run.rows.size(); ++i) {
        out += TableRow(run.rows[i], frames[i]);
    }
    return out + "</tbody>\n</table>\n</div>\n</section>\n" + DifferencesHtml(run.name, run.rows, run.baselines);
}

std::string Data(const HtmlRun &run, const std::vector<ReportFrame> &frames, const std::vector<std::string> &stems)
{
    std::string out = "<script type=\"application/json\" id=\"report-data\">{\"run\":" + JsonString(run.name) +
                      ",\"filesDir\":" + JsonString(FRAME_FILES_DIR) + ",\"frames\":[\n";
    for (size_t i = 0; i < run.rows.size(); ++i) {
        out += (i == 0 ? "" : ",\n") + FrameJson(run.rows[i], frames[i], i < stems.size() ? stems[i] : "");
    }
    return out + "]}</script>\n";
}

std::string RunPage(const HtmlRun &run, const ToolStamp &stamp, const std::vector<std::string> &stems)
{
    const std::vector<ReportFrame> frames = ReportFramesOf(run.rows);
    return Head(run.name) + Body(run, stamp, frames) + Data(run, frames, stems) + "<script>" + PAGE_SCRIPT +
           "</script>\n</body>\n</html>\n";
}

} // namespace

ToolStamp ToolStampOf(int argc, const char *const *argv)
{
    return {"tresk_algo " + TreskCli::LibraryVersion(), CommandLineText(argc, argv)};
}

bool IsRunReportFile(const std::string &path)
{
    const std::string dir = std::string(FRAME_FILES_DIR) + "/";
    return path == "report.html" || (StartsWith(path, dir) && IsFrameFileName(path.substr(dir.size())));
}

std::string RunReportHtml(const HtmlRun &run, const std::vector<std::string> &stems, const ToolStamp &stamp)
{
    return RunPage(run, stamp, stems);
}

bool HtmlReports::Add(const HtmlRun &run, const FrameFileWriter &files, std::string &error)
{
    const std::string path = outDir_ + "/" + run.name + "/report.html";
    if (!files.Ok()) {
        error = "not writing " + path + " without its drill-down: " + files.Error();
        return false;
    }
    if (!WriteFileAtomically(path, RunPage(run, stamp_, files.Stems()), error)) {
        return false;
    }
    AddEntry(run);
    return true;
}

void HtmlReports::AddEntry(const HtmlRun &run)
{
    Entry entry {run.name,
                 run.title,
                 run.tolerance,
                 static_cast<int>(run.rows.size()),
                 HasTruth(run.rows),
                 Summarise(run.rows),
                 SummariseTrace(run.rows),
                 {}};
    allRows_.insert(allRows_.end(), run.rows.begin(), run.rows.end());
    warnings_.insert(warnings_.end(), run.warnings.begin(), run.warnings.end());
    for (const HtmlBaseline &b : run.baselines) {
        entry.differences.push_back(b.changedLabel + ": " + DifferenceCountText(run.name, run.rows, b));
    }
    entries_.push_back(entry);
}

void HtmlReports::AddWarnings(const std::vector<std::string> &warnings)
{
    warnings_.insert(warnings_.begin(), warnings.begin(), warnings.end());
}

std::string HtmlReports::IndexHtml() const
{
    bool differences = false;
    for (const Entry &e : entries_) {
        differences = differences || !e.differences.empty();
    }
    std::string out =
        Head(title_) + "<body data-runs=\"" + std::to_string(entries_.size()) + "\">\n<h1>" + EscapeHtml(title_) +
        "</h1>\n" + StampHtml(stamp_) + "<p class=\"summary\">" + EscapeHtml(OverallText(SummariseTrace(allRows_))) +
        "</p>\n" + "<pre id=\"page-errors\" hidden></pre>\n" + WarningsHtml(warnings_) +
        "<div class=\"table-box\">\n<table id=\"frames\">\n" +
        "<thead><tr><th>run</th><th>verdict</th><th>median error</th><th>max error</th>" + TRACE_HEAD +
        (differences ? "<th>differences</th>" : "") +
        "<th>frames</th><th>tolerance</th><th>settled</th><th>with offset</th><th>what ran</th></tr></thead>\n"
        "<tbody>\n";
    for (const Entry &e : entries_) {
        out += IndexRow(e, differences);
    }
    return out +
           "</tbody>\n</table>\n</div>\n<p class=\"subtitle\">offsets and errors in crop camera sensor pixels</p>\n" +
           UnreadableHtml(unreadable_) + "<script>" + INDEX_SCRIPT + "</script>\n</body>\n</html>\n";
}

std::string HtmlReports::IndexRow(const Entry &e, bool differences)
{
    const std::string verdict = Verdict(e.summary, e.tolerance);
    const auto settled = [&e](const std::string &text) { return e.truth ? text : std::string("-"); };
    std::string out = std::string("<tr") + (verdict == "FAIL" ? " class=\"failed\"" : "") + "><td><a href=\"" +
                      EscapeHtml(e.name) + "/report.html\">" + EscapeHtml(e.name) + "</a></td>" +
                      Cell(verdict.empty() ? "-" : verdict, verdict == "FAIL" ? "verdict fail" : "verdict") +
                      Cell(settled(Fixed(e.summary.median, 2)), "num") + Cell(settled(Fixed(e.summary.max, 2)), "num") +
                      TraceCells(e.trace);
    if (differences) {
        std::string text;
        for (const std::string &d : e.differences) {
            text += (text.empty() ? "" : "; ") + d;
        }
        out += e.differences.empty() ? Cell("-")
                                     : "<td><a href=\"" + EscapeHtml(e.name) + "/report.html#differences\">" +
                                           EscapeHtml(text) + "</a></td>";
    }
    return out + Cell(std::to_string(e.frames), "num") +
           Cell(std::isfinite(e.tolerance) ? Fixed(e.tolerance, 1) : "-", "num") +
           Cell(settled(std::to_string(e.summary.settled)), "num") +
           Cell(settled(std::to_string(e.summary.withOffset)), "num") + Cell(e.title, "title") + "</tr>\n";
}

bool HtmlReports::WriteIndex(std::string &error) const
{
    std::string reason;
    if (!MakeDirs(outDir_, reason)) {
        error = "cannot write " + outDir_ + "/index.html: " + reason;
        return false;
    }
    return WriteFileAtomically(outDir_ + "/index.html", IndexHtml(), error);
}

} // namespace TreskTools
