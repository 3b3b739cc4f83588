// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Writing of the HTML report pages.
 */
#include "tools/report/html_report.h"

#include <cstdio>

#include "interface/tresk_algo_identity.h"
#include "tools/formats/atomic_file.h"
#include "tools/formats/count_text.h"
#include "tools/output/output_dir.h"
#include "tools/report/html_frame_files.h"
#include "tools/report/html_page_assets.h"
#include "tools/report/html_parts.h"
#include "tools/report/html_text.h"
#include "tools/report/plot_svg.h"
#include "tools/report/report_frames.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {
namespace {

// Builds the page of one run as a single string and gathers what the index needs to list it.
// RunPage derives one set of report frames from the rows and hands it to both the visible body and
// the embedded JSON, so row i, frame i and stem i describe the same frame throughout.
// HtmlReports::Add writes that page and then calls AddEntry, which can also be called alone for a
// page written elsewhere. Entries, rows and warnings pile up in the object until WriteIndex, so
// the index covers just the runs added before that call.
constexpr int SENSOR_DECIMALS = 2; /* sensor pixels of truth, raw offset and error */

std::string Count(int value)
{
    // A negative count means there is no figure and shows as "-", while 0 stays a real count. The
    // page's JSON does not go through here and carries the negative number itself.
    return value < 0 ? "-" : std::to_string(value);
}

std::string Pair(double x, double y, int decimals)
{
    return "[" + JsonNumber(x, decimals) + "," + JsonNumber(y, decimals) + "]";
}

std::string OptionalPair(const std::optional<SensorOffset> &o)
{
    // A missing offset becomes a JSON null instead of a pair of zeros, which would read as a
    // measured offset of (0, 0).
    return o ? Pair(o->x, o->y, SENSOR_DECIMALS) : "null";
}

/* The page's facts of a frame; the pairs and images are in its drill-down files. */
std::string FrameJson(const FrameRow &row, const ReportFrame &f, const std::string &stem)
{
    // The offset is written even when the frame is not valid, so a reader of this data has to look
    // at "valid" first; the table shows "-" in that case. An empty stem gives "file":null, meaning
    // the frame has no drill-down file to load.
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
    // The cells below must keep the order of TABLE_HEAD, fifteen in all, because nothing but their
    // position ties a figure to its heading.
    const std::string frame = std::to_string(r.frame);
    const std::string offset = r.valid ? "(" + std::to_string(r.offsetX) + ", " + std::to_string(r.offsetY) + ")" : "-";
    const std::string truth =
        r.hasTruth ? "(" + Fixed(r.truthX, 1) + ", " + Fixed(r.truthY, 1) + ")" : std::string("-");
    const std::string raw = r.hasRaw ? "(" + std::to_string(r.rawX) + ", " + std::to_string(r.rawY) + ")" : "-";
    // The frame cell is put together by hand because Cell would escape the link inside it. Its
    // target has the form #frame-12, the address that opens a frame's drill-down. The row's class
    // joins the outcome kind with "failed" for a frame that is not valid.
    return "<tr data-index=\"" + std::to_string(f.index) + "\" data-frame=\"" + frame + "\" class=\"k-" +
           OutcomeKindName(f.kind) + (r.valid ? "" : " failed") + "\"><td class=\"num frame\"><a href=\"#frame-" +
           frame + "\">" + frame + "</a></td>" + Cell(Fixed(r.zoom, 2), "num") + Cell(offset, "num") +
           Cell(f.error ? Fixed(*f.error, 1) : "-", "num") + Cell(r.outcome, "outcome") +
           Cell(r.reason.empty() ? "-" : r.reason, "reason") + Cell(raw, "num") + Cell(truth, "num") +
           Cell(r.valid ? "1" : "0", "num") + Cell(r.matrix) + Cell(r.scene) + Cell(std::to_string(r.rows), "num") +
           Cell(Count(r.filtered), "num") + Cell(Count(r.ransaced), "num") +
           Cell(std::to_string(r.hostInliers), "num") + "</tr>\n";
}

std::string SummaryText(const RunSummary &s, double tolerance)
{
    std::string text = "settled frames " + std::to_string(s.settled) + ", with offset " + std::to_string(s.withOffset) +
                       ", median error " + Fixed(s.median, 2) + ", max error " + Fixed(s.max, 2) + " crop sensor px";
    // Without a finite tolerance Verdict returns an empty text, so the whole clause is dropped
    // rather than ending in a bare colon.
    if (std::isfinite(tolerance)) {
        text += ", tolerance " + Fixed(tolerance, 1) + ": " + Verdict(s, tolerance);
    }
    return text;
}

bool HasTruth(const std::vector<FrameRow> &rows)
{
    // The first row decides for the whole run, so a run is expected to have a truth from its first
    // frame or not at all. A run without rows counts as having none.
    return !rows.empty() && rows.front().hasTruth;
}

std::string Plots(const HtmlRun &run, const std::vector<ReportFrame> &frames)
{
    bool raw = false;
    for (const ReportFrame &f : frames) {
        // One frame with a raw offset is enough for the legend to explain the raw marks.
        raw = raw || f.raw.has_value();
    }
    const bool truth = HasTruth(run.rows);
    std::string out = "<section id=\"plots\">\n" + PlotLegendHtml(raw, truth) + "<div class=\"plot-grid\">\n" +
                      OffsetPlotSvg(frames, true, run.tolerance) + "\n" + OffsetPlotSvg(frames, false, run.tolerance) +
                      "\n";
    // The error is measured against the truth, so without one both error plots are replaced by the
    // note below.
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
    // The body element is opened here but closed by RunPage, after the data and the script have
    // been added. The data-frames attribute holds the number of rows the table should have.
    std::string out = "<body data-frames=\"" + std::to_string(run.rows.size()) + "\">\n<h1>" + EscapeHtml(run.name) +
                      "</h1>\n<p class=\"subtitle\">" + EscapeHtml(run.title) + "</p>\n" + StampHtml(stamp);
    if (HasTruth(run.rows)) {
        // The summary line consists of errors against the truth, so it is left out for a run
        // without one. Only an outright "FAIL" adds the class; the empty verdict of a run without
        // tolerance does not.
        const RunSummary s = Summarise(run.rows);
        out += std::string("<p class=\"summary") + (Verdict(s, run.tolerance) == "FAIL" ? " fail" : "") + "\">" +
               EscapeHtml(SummaryText(s, run.tolerance)) + "</p>\n";
    }
    out += "<pre id=\"page-errors\" hidden></pre>\n" + WarningsHtml(run.warnings) + UnreadableHtml(run.unreadable) +
           Plots(run, frames) + PAGE_DRILL_DOWN +
           "<section id=\"table\">\n<h2>Frames</h2>\n<div class=\"table-box\">\n<table id=\"frames\">\n" + TABLE_HEAD +
           "<tbody>\n";
    for (size_t i = 0; i < run.rows.size(); ++i) {
        // Relies on `frames` holding an entry for each row, in the same order.
        out += TableRow(run.rows[i], frames[i]);
    }
    return out + "</tbody>\n</table>\n</div>\n</section>\n" + DifferencesHtml(run.name, run.rows, run.baselines);
}

std::string Data(const HtmlRun &run, const std::vector<ReportFrame> &frames, const std::vector<std::string> &stems)
{
    // The type application/json makes the browser keep this block as text instead of running it.
    std::string out = "<script type=\"application/json\" id=\"report-data\">{\"run\":" + JsonString(run.name) +
                      ",\"filesDir\":" + JsonString(FRAME_FILES_DIR) + ",\"frames\":[\n";
    for (size_t i = 0; i < run.rows.size(); ++i) {
        // There may be fewer stems than rows: with 3 rows and 2 stems the third frame gets an
        // empty stem and so "file":null. The comma goes before each entry but the first, since
        // JSON allows none at the end.
        out += (i == 0 ? "" : ",\n") + FrameJson(run.rows[i], frames[i], i < stems.size() ? stems[i] : "");
    }
    return out + "]}</script>\n";
}

std::string RunPage(const HtmlRun &run, const ToolStamp &stamp, const std::vector<std::string> &stems)
{
    const std::vector<ReportFrame> frames = ReportFramesOf(run.rows);
    // The data block has to precede the page script, because an inline script runs as soon as it
    // is parsed and finds only the elements above it.
    return PageHead(run.name) + Body(run, stamp, frames) + Data(run, frames, stems) + "<script>" + PAGE_SCRIPT +
           "</script>\n</body>\n</html>\n";
}

} // namespace

ToolStamp ToolStampOf(int argc, const char *const *argv)
{
    return {TreskAlgoIdentity(), CommandLineText(argc, argv)};
}

bool IsRunReportFile(const std::string &path)
{
    // For "frames/frame-3.js" the folder and slash are stripped and "frame-3.js" is left for the
    // name check. The prefix is tested first, so substr is not reached with a path shorter than
    // the prefix.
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
    // The drill-down files are written before this call, and a failure among them stops the page,
    // which would otherwise refer to files that are not there.
    if (!files.Ok()) {
        error = "not writing " + path + " without its drill-down: " + files.Error();
        return false;
    }
    if (!WriteFileAtomically(path, RunPage(run, stamp_, files.Stems()), error)) {
        return false;
    }
    // The run is listed only once its page is on disk, so a failed write leaves the index without
    // a link to it.
    AddEntry(run);
    return true;
}

void HtmlReports::AddEntry(const HtmlRun &run)
{
    Entry entry;
    entry.name = run.name;
    entry.title = run.title;
    entry.link = run.link.empty() ? run.name + "/report.html" : run.link;
    entry.cameraPair = run.cameraPair;
    entry.sourceFolder = run.sourceFolder;
    entry.tolerance = run.tolerance;
    entry.frames = static_cast<int>(run.rows.size());
    entry.truth = HasTruth(run.rows);
    entry.summary = Summarise(run.rows);
    entry.trace = SummariseTrace(run.rows);
    for (const HtmlBaseline &b : run.baselines) {
        // Only a baseline labelled as the default tuning fills the what-if figures; other
        // baselines just add a line to the differences. If several carried that label, the last
        // would win.
        if (b.baselineLabel == DEFAULT_TUNING_LABEL) {
            entry.whatIf = true;
            entry.byDefault = SummariseTrace(b.rows);
        }
    }
    // The rows are copied, so the line over all runs can still be worked out after the caller has
    // let go of the run.
    allRows_.insert(allRows_.end(), run.rows.begin(), run.rows.end());
    warnings_.insert(warnings_.end(), run.warnings.begin(), run.warnings.end());
    for (const HtmlBaseline &b : run.baselines) {
        entry.differences.push_back(b.changedLabel + ": " + DifferenceCountText(run.name, run.rows, b));
    }
    entries_.push_back(entry);
}

void HtmlReports::AddWarnings(const std::vector<std::string> &warnings)
{
    // Inserting at the front keeps the replay's warnings ahead of the runs' own, whether this is
    // called before or after the runs are added. A second call puts its warnings before those of
    // the first.
    warnings_.insert(warnings_.begin(), warnings.begin(), warnings.end());
}

bool HtmlReports::WriteIndex(std::string &error) const
{
    std::string reason;
    // The folder may not exist yet, for instance when no run has been added, so it is made before
    // the file is written.
    if (!MakeDirs(outDir_, reason)) {
        error = "cannot write " + outDir_ + "/index.html: " + reason;
        return false;
    }
    return WriteFileAtomically(outDir_ + "/index.html", IndexHtml(), error);
}

} // namespace TreskTools
