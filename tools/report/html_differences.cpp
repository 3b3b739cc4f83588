// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The differences of a run from its baseline as HTML.
 */
#include "tools/report/html_differences.h"

#include "cli/visible_text.h"
#include "tools/report/html_text.h"
#include "tools/summary/run_diff.h"

namespace TreskTools {
namespace {

/* A cell, marked when its side differs from the other. */
std::string Cell(const std::string &text, bool changed, const char *cls = "")
{
    // "num" with a change gives "num changed", an empty `cls` with a change gives "changed", and
    // with neither the cell has no class attribute at all.
    const std::string classes = std::string(cls) + (changed ? (cls[0] != '\0' ? " changed" : "changed") : "");
    // The text is escaped here, so callers must pass it raw; `cls` is written as it is.
    return "<td" + (classes.empty() ? std::string() : " class=\"" + classes + "\"") + ">" + EscapeHtml(text) + "</td>";
}

/* One field on both sides, the baseline first; a side without the frame shows "(no frame)". */
std::string Pair(const FrameDiff &d, bool changed, const char *cls, std::string (*field)(const FrameRow &))
{
    // `field` is called only for a side that has a row. When one side is missing, both cells are
    // marked as changed, whatever `changed` says.
    const auto side = [&](const FrameRow *row) { return row != nullptr ? field(*row) : std::string("(no frame)"); };
    return Cell(side(d.baseline), changed || !d.Paired(), cls) + Cell(side(d.changed), changed || !d.Paired(), cls);
}

std::string OutcomeOf(const FrameRow &row)
{
    return row.outcome.empty() ? "-" : row.outcome;
}

std::string CheckOf(const FrameRow &row)
{
    const std::string check = RefusalText(row);
    return check.empty() ? "-" : check;
}

// The cells must keep the order and number of the columns in Head: frame, two for outcome, two for
// offset, moved, two for the check, eight in all.
std::string FrameRowHtml(const FrameDiff &d)
{
    const std::string frame = std::to_string(d.frame);
    // The link leads to the frame in the changed run; a frame found only in the baseline has no
    // such target and stays a plain number.
    const std::string link =
        d.changed != nullptr ? "<a href=\"#frame-" + std::to_string(d.changed->frame) + "\">" + frame + "</a>" : frame;
    // The moved cell goes by the offset flag alone, unlike the paired cells, which are also marked
    // when a side has no frame.
    return "<tr data-diff-frame=\"" + frame + "\"" + (d.Differs() ? " class=\"changed\"" : "") +
           "><td class=\"num frame\">" + link + "</td>" + Pair(d, d.outcome, "", OutcomeOf) +
           Pair(d, d.offset, "num", OffsetText) + Cell(MoveText(d.moved), d.offset, "num") +
           Pair(d, d.check, "check", CheckOf) + "</tr>\n";
}

std::string Head(const HtmlBaseline &b)
{
    // The labels are escaped once here, for all the column headings. The `what` and `title` texts
    // go into the markup unescaped, so they must stay plain literals.
    const std::string base = EscapeHtml(b.baselineLabel);
    const std::string changed = EscapeHtml(b.changedLabel);
    const auto pair = [&](const std::string &what, const char *title) {
        const std::string t = title[0] != '\0' ? std::string(" title=\"") + title + "\"" : "";
        return "<th" + t + ">" + what + ": " + base + "</th><th" + t + ">" + what + ": " + changed + "</th>";
    };
    return "<thead><tr><th class=\"frame\">frame</th>" + pair("outcome", "") + pair("offset", "crop sensor px") +
           "<th title=\"distance between the two offsets, crop sensor px\">moved</th>" + pair("deciding check", "") +
           "</tr></thead>\n";
}

std::string SummaryHtml(const DiffSummary &s, const HtmlBaseline &b)
{
    // Built as raw text, labels included, and escaped as a whole at the end; escaping a label here
    // would escape it twice. The total is the number of paired frames, so frames found on one side
    // only are reported separately below.
    std::string text = std::to_string(s.differing) + " of " + std::to_string(s.paired) + " frames differ: outcome " +
                       std::to_string(s.outcome) + ", deciding check " + std::to_string(s.check) + ", offset " +
                       std::to_string(s.offset) + " (moves p50 " + MoveText(s.moved.p50) + ", p95 " +
                       MoveText(s.moved.p95) + ", max " + MoveText(s.moved.max) + " crop sensor px)";
    if (s.onlyBaseline + s.onlyChanged > 0) {
        text += "; only in " + b.baselineLabel + " " + std::to_string(s.onlyBaseline) + ", only in " + b.changedLabel +
                " " + std::to_string(s.onlyChanged);
    }
    std::string changes;
    for (const OutcomeChange &c : s.changes) {
        // Gives entries such as "A → B 4" for four frames that went from outcome A to outcome B,
        // separated by commas.
        changes += (changes.empty() ? "" : ", ") + c.from + " \u2192 " + c.to + " " + std::to_string(c.frames);
    }
    return "<p class=\"summary\">" + EscapeHtml(text) +
           "</p>\n<p class=\"note\">outcome changes: " + EscapeHtml(changes.empty() ? "none" : changes) + "</p>\n";
}

/* The run's own rows of a baseline that may hold other runs too. */
DiffSummary Summary(const std::vector<RunDiff> &diffs, const std::string &run)
{
    // Filters before summarising, so that the frames of other runs do not enter the counts or the
    // move percentiles.
    std::vector<RunDiff> own;
    for (const RunDiff &d : diffs) {
        if (d.run == run) {
            own.push_back(d);
        }
    }
    return SummariseDiffs(own);
}

} // namespace

std::string DifferencesHtml(const std::string &run, const std::vector<FrameRow> &rows,
                            const std::vector<HtmlBaseline> &baselines)
{
    std::string out;
    for (size_t k = 0; k < baselines.size(); ++k) {
        const HtmlBaseline &b = baselines[k];
        // The baseline's rows go first: the order decides which side is `baseline` and which is
        // `changed` in each difference, and so which column a value appears in.
        const std::vector<RunDiff> diffs = DiffRuns(b.rows, rows);
        // Ids must be unique within a page: the first section is "differences", the second
        // "differences-2", the third "differences-3".
        const std::string id = k == 0 ? "differences" : "differences-" + std::to_string(k + 1);
        out += "<section id=\"" + id + "\" class=\"differences\">\n<h2>" + EscapeHtml(b.heading) + "</h2>\n" +
               SummaryHtml(Summary(diffs, run), b) + "<div class=\"diff-box\">\n<table class=\"diff\">\n" + Head(b) +
               "<tbody>\n";
        for (const RunDiff &d : diffs) {
            // The same selection as in Summary, so the table shows the frames that the counts
            // above it are about.
            if (d.run != run) {
                continue;
            }
            for (const FrameDiff &f : d.frames) {
                out += FrameRowHtml(f);
            }
        }
        out += "</tbody>\n</table>\n</div>\n</section>\n";
    }
    return out;
}

std::string DifferenceCountText(const std::string &run, const std::vector<FrameRow> &rows, const HtmlBaseline &baseline)
{
    // Goes through the same Summary as the section, so this text agrees with the opening words of
    // the section's own summary for that baseline.
    const DiffSummary s = Summary(DiffRuns(baseline.rows, rows), run);
    return std::to_string(s.differing) + " of " + std::to_string(s.paired) + " frames differ";
}

namespace {

constexpr size_t ITEMS_OPEN = 5; /* a longer list is folded under its count, so that it does not hide the page */

// `id` and `heading` are written unescaped and must be plain literals; only the items are escaped.
std::string ListSection(const char *id, const char *heading, const std::vector<std::string> &items)
{
    // With nothing to list the whole section is left out, heading included, so callers need no
    // check for an empty list.
    if (items.empty()) {
        return "";
    }
    // Five items are shown unfolded; with six the list starts folded and only the heading with its
    // count is seen.
    std::string out = std::string("<section id=\"") + id + "\">\n<details" +
                      (items.size() <= ITEMS_OPEN ? " open" : "") + "><summary><h2>" + heading + " (" +
                      std::to_string(items.size()) + ")</h2></summary>\n<ul>\n";
    for (const std::string &item : items) {
        // Escaping comes last, so that it also covers whatever Visible puts into the text.
        out += "<li><code>" + EscapeHtml(TreskCli::Visible(item)) + "</code></li>\n";
    }
    return out + "</ul>\n</details>\n</section>\n";
}

} // namespace

std::string UnreadableHtml(const std::vector<std::string> &unreadable)
{
    return ListSection("unreadable", "Could not be read or replayed", unreadable);
}

std::string WarningsHtml(const std::vector<std::string> &warnings)
{
    return ListSection("warnings", "Warnings", warnings);
}

} // namespace TreskTools
