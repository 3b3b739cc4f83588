// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The index of a tool's runs, for hundreds of them: one row a run, which the page itself filters (camera pair,
 * device folder, verdict, held share, a refusal) and sorts by any column, opened from disk as it is. The view is
 * kept in the address (index.html#pair=main-tele&held=10&sort=held&order=desc), so that it can be sent as a link.
 *
 * Only the columns that say something are there: the truth's (verdict, errors) when some run has a truth, the
 * differences when some run was set beside a baseline; a what-if shows the default tuning's figures beside the
 * changed ones. Settling is counted in frames after the run's first, whatever its frame numbers.
 */
#include <cmath>
#include <set>

#include "tools/formats/count_text.h"
#include "tools/report/html_differences.h"
#include "tools/report/html_page_assets.h"
#include "tools/report/html_parts.h"
#include "tools/report/html_report.h"
#include "tools/report/html_text.h"

namespace TreskTools {

struct HtmlReports::Columns {
    bool truth = false;       /* some run has a truth: verdict and errors */
    bool differences = false; /* some run was set beside a baseline */
    std::set<std::string> pairs;
    std::set<std::string> folders;
    std::set<std::string> refusals;
};

namespace {

constexpr size_t REFUSALS_SHOWN = 3; /* the most frequent deciding checks of a run in its cell */
constexpr double PERCENT = 100.0;

/* A cell sorted by a number (`key`; NaN: sorts last) rather than by its text. */
std::string NumberCell(const std::string &text, double key, const char *cls = "num")
{
    const std::string sortKey = std::isfinite(key) ? JsonNumber(key, 6) : "";
    return std::string("<td class=\"") + cls + "\" data-sort=\"" + sortKey + "\">" + text + "</td>";
}

double Rate(int part, int whole)
{
    return whole > 0 ? static_cast<double>(part) / whole : NAN;
}

/* "all runs: 2400 frames, valid 98.5 %, held 1.5 %, 97 of 100 runs settled" */
std::string OverallText(const TraceSummary &t)
{
    int settled = 0;
    for (const RunSettling &r : t.runs) {
        settled += r.settled ? 1 : 0;
    }
    return "all runs: " + Counted(t.frames, "frame") + ", valid " + Share(t.valid, t.frames) + ", held " +
           Share(t.held, t.outcomeFrames) + ", " + std::to_string(settled) + " of " + Counted(t.runs.size(), "run") +
           " settled";
}

/* "98.5 %", and for a what-if the default tuning's share under it. */
std::string ShareHtml(int part, int whole, const TraceSummary *byDefault, int TraceSummary::*defaultPart,
                      int TraceSummary::*defaultWhole)
{
    std::string text = EscapeHtml(Share(part, whole));
    if (byDefault != nullptr) {
        text += "<span class=\"default\">default " +
                EscapeHtml(Share(byDefault->*defaultPart, byDefault->*defaultWhole)) + "</span>";
    }
    return text;
}

/* Frames after the run's first before it settled; NaN when it did not settle. */
double SettlesAfter(const TraceSummary &t)
{
    return t.runs.size() == 1 && t.runs[0].settled ? static_cast<double>(t.runs[0].settlingPosition) : NAN;
}

std::string SettlesHtml(const TraceSummary &t, const TraceSummary *byDefault)
{
    const double after = SettlesAfter(t);
    std::string text = std::isfinite(after) ? Counted(static_cast<long long>(after), "frame") : "not settled";
    if (byDefault != nullptr) {
        const double before = SettlesAfter(*byDefault);
        text += "<span class=\"default\">default " +
                (std::isfinite(before) ? std::to_string(static_cast<long long>(before)) : std::string("-")) + "</span>";
    }
    return text;
}

/* The most frequent deciding checks with their counts, and how many more there are. */
std::string RefusalsHtml(const TraceSummary &t)
{
    if (t.refusals.empty()) {
        return "none";
    }
    std::string text;
    for (size_t i = 0; i < t.refusals.size() && i < REFUSALS_SHOWN; ++i) {
        const RefusalCount &r = t.refusals[i];
        text += (i == 0 ? "" : "<br>") + EscapeHtml(r.refusal + (r.check.empty() ? "" : " (" + r.check + ")")) + " " +
                std::to_string(r.frames);
    }
    if (t.refusals.size() > REFUSALS_SHOWN) {
        text += "<br>and " + std::to_string(t.refusals.size() - REFUSALS_SHOWN) + " more";
    }
    return text;
}

/* The refusal names of a run, as a JSON array for its row's data-refusals. */
std::string RefusalNames(const TraceSummary &t)
{
    std::string names = "[";
    for (const RefusalCount &r : t.refusals) {
        names += (names.size() > 1 ? "," : "") + JsonString(r.refusal);
    }
    return names + "]";
}

std::string Options(const std::set<std::string> &values)
{
    std::string out = "<option value=\"\">any</option>";
    for (const std::string &v : values) {
        out += "<option value=\"" + EscapeHtml(v) + "\">" + EscapeHtml(v.empty() ? "-" : v) + "</option>";
    }
    return out;
}

/* A sortable heading: `key` names it in the address, `title` says what it holds. */
std::string Heading(const char *key, const std::string &text, const char *title = nullptr)
{
    return std::string("<th data-key=\"") + key + "\" tabindex=\"0\"" +
           (title != nullptr ? std::string(" title=\"") + title + "\"" : "") + ">" + text + "</th>";
}

std::string HeadRow(const HtmlReports::Columns &c, bool whatIf)
{
    std::string out = "<thead><tr>" + Heading("run", "run") +
                      Heading("recording", "camera pair, folder", "the camera pair and the folder of its recording");
    if (c.truth) {
        out += Heading("verdict", "verdict") +
               Heading("error", "error median, max", "over the settled frames, crop sensor px; sorted by the max");
    }
    const char *beside = whatIf ? "; under it the default tuning's" : "";
    out += Heading("frames", "frames") +
           Heading("valid", "valid", ("frames with a valid offset" + std::string(beside)).c_str()) +
           Heading("held", "held",
                   ("frames answered with the stored offset after a refusal" + std::string(beside)).c_str()) +
           Heading("settles", "settles after", "frames after the run's first until the offset stays put") +
           Heading("jumps", "jumps p95", "p95 of the frame-to-frame jumps of the offset, crop sensor px") +
           Heading("refusals", "refusals", "the deciding checks that refused most frames, with their counts");
    if (c.differences) {
        out += Heading("differences", "differences");
    }
    return out + Heading("title", "what ran") + "</tr></thead>\n";
}

} // namespace

std::string HtmlReports::IndexRow(const Entry &e, const Columns &c)
{
    const std::string verdict = Verdict(e.summary, e.tolerance);
    const TraceSummary &t = e.trace;
    const TraceSummary *byDefault = e.whatIf ? &e.byDefault : nullptr;
    std::string out = "<tr data-pair=\"" + EscapeHtml(e.cameraPair) + "\" data-folder=\"" + EscapeHtml(e.sourceFolder) +
                      "\" data-verdict=\"" + verdict + "\" data-held=\"" +
                      JsonNumber(e.frames > 0 ? Rate(t.held, t.outcomeFrames) : NAN, 6) + "\" data-refusals=\"" +
                      EscapeHtml(RefusalNames(t)) + "\"" + (verdict == "FAIL" ? " class=\"failed\"" : "") +
                      "><td class=\"run\"><a href=\"" + EscapeHtml(e.link) + "\">" + EscapeHtml(e.name) + "</a></td>" +
                      "<td class=\"path\">" + EscapeHtml(e.cameraPair.empty() ? "-" : e.cameraPair) +
                      "<span class=\"default\">" + EscapeHtml(e.sourceFolder.empty() ? "-" : e.sourceFolder) +
                      "</span></td>";
    if (c.truth) {
        const std::string errors =
            e.truth ? Fixed(e.summary.median, 2) + "<span class=\"default\">" + Fixed(e.summary.max, 2) + "</span>"
                    : "-";
        out += Cell(verdict.empty() ? "-" : verdict, verdict == "FAIL" ? "verdict fail" : "verdict") +
               NumberCell(errors, e.truth ? e.summary.max : NAN);
    }
    out += NumberCell(std::to_string(e.frames), e.frames) +
           NumberCell(ShareHtml(t.valid, t.frames, byDefault, &TraceSummary::valid, &TraceSummary::frames),
                      PERCENT * Rate(t.valid, t.frames)) +
           NumberCell(ShareHtml(t.held, t.outcomeFrames, byDefault, &TraceSummary::held, &TraceSummary::outcomeFrames),
                      PERCENT * Rate(t.held, t.outcomeFrames)) +
           NumberCell(SettlesHtml(t, byDefault), SettlesAfter(t)) +
           NumberCell(EscapeHtml(Fixed(t.jumps.p95, 1)), t.jumps.p95) +
           NumberCell(RefusalsHtml(t), t.frames - t.valid + t.held, "refusals");
    if (c.differences) {
        std::string text;
        for (const std::string &d : e.differences) {
            text += (text.empty() ? "" : "; ") + d;
        }
        out += e.differences.empty() ? Cell("-")
                                     : "<td class=\"diff\"><a href=\"" + EscapeHtml(e.link) + "#differences\">" +
                                           EscapeHtml(text) + "</a></td>";
    }
    return out + Cell(e.title, "title") + "</tr>\n";
}

std::string HtmlReports::IndexControls(const Columns &c) const
{
    std::string out = "<form id=\"filters\" class=\"controls\">\n<label>camera pair <select data-filter=\"pair\">" +
                      Options(c.pairs) + "</select></label>\n<label>device folder <select data-filter=\"folder\">" +
                      Options(c.folders) + "</select></label>\n";
    if (c.truth) {
        out += "<label>verdict <select data-filter=\"verdict\">" + Options({"PASS", "FAIL"}) + "</select></label>\n";
    }
    return out +
           "<label>held at least <input type=\"number\" data-filter=\"held\" min=\"0\" max=\"100\" step=\"any\" "
           "size=\"5\"> %</label>\n<label>refused by <select data-filter=\"refusal\">" +
           Options(c.refusals) + "</select></label>\n<span id=\"shown\"></span>\n</form>\n";
}

std::string HtmlReports::IndexHtml() const
{
    Columns c;
    bool whatIf = false;
    for (const Entry &e : entries_) {
        c.truth = c.truth || e.truth;
        c.differences = c.differences || !e.differences.empty();
        whatIf = whatIf || e.whatIf;
        c.pairs.insert(e.cameraPair);
        c.folders.insert(e.sourceFolder);
        for (const RefusalCount &r : e.trace.refusals) {
            c.refusals.insert(r.refusal);
        }
    }
    std::string out = PageHead(title_) + "<body data-runs=\"" + std::to_string(entries_.size()) + "\">\n<h1>" +
                      EscapeHtml(title_) + "</h1>\n" + StampHtml(stamp_) + "<p class=\"summary\">" +
                      EscapeHtml(OverallText(SummariseTrace(allRows_))) + "</p>\n" +
                      "<pre id=\"page-errors\" hidden></pre>\n" + WarningsHtml(warnings_) + IndexControls(c) +
                      "<div class=\"index-box\">\n<table id=\"runs\">\n" + HeadRow(c, whatIf) + "<tbody>\n";
    for (const Entry &e : entries_) {
        out += IndexRow(e, c);
    }
    return out +
           "</tbody>\n</table>\n</div>\n<p class=\"subtitle\">offsets and errors in crop camera sensor pixels; a "
           "heading sorts by its column, again the other way</p>\n" +
           UnreadableHtml(unreadable_) + "<script>" + INDEX_SCRIPT + "</script>\n</body>\n</html>\n";
}

} // namespace TreskTools
