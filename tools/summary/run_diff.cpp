// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Pairing the frames of two sets of rows and what changed between them.
 */
#include "tools/summary/run_diff.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "tools/formats/count_text.h"

namespace TreskTools {
namespace {

// A list of exactly eight runs is still shown in full; NameList cuts and adds the total only from
// the ninth on.
constexpr size_t MAX_NAMES_SHOWN = 8; /* runs a refusal lists before "..." */
// One decimal is enough for a distance between whole-pixel offsets: a move by (2, 2) is 2.83 and
// prints as "2.8".
constexpr int MOVE_DECIMALS = 1;      /* offset moves, sensor pixels */

/* The rows of each run, runs in the order they first appear. */
std::vector<std::pair<std::string, std::vector<const FrameRow *>>> ByRun(const std::vector<FrameRow> &rows)
{
    // The lists hold pointers into `rows`, so the caller's vector must stay alive and unchanged
    // for as long as the result is used. A run whose rows are interleaved with those of another
    // still ends up in one list, with its rows in their original order.
    std::vector<std::pair<std::string, std::vector<const FrameRow *>>> runs;
    // Maps a run name to its position in `runs`. A position stays right when the vector grows,
    // which a pointer or reference to an element would not.
    std::map<std::string, size_t> index;
    for (const FrameRow &r : rows) {
        const auto found = index.find(r.run);
        if (found == index.end()) {
            index[r.run] = runs.size();
            runs.push_back({r.run, {&r}});
        } else {
            runs[found->second].second.push_back(&r);
        }
    }
    return runs;
}

// A negative dumpIndex marks a frame without a dump number. The empty check matters because
// std::all_of is true for no rows, and a run without rows must not count as dumped.
bool AllDumped(const std::vector<const FrameRow *> &rows)
{
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const FrameRow *r) { return r->dumpIndex >= 0; });
}

bool AnyDumped(const std::vector<const FrameRow *> &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const FrameRow *r) { return r->dumpIndex >= 0; });
}

// Both sides of a pairing have to be keyed with the same `byDump`, since a dump number and a frame
// number of equal value need not mean the same frame.
int KeyOf(const FrameRow &r, bool byDump)
{
    return byDump ? r.dumpIndex : r.frame;
}

// Fills the difference flags of a frame that both sides have. It dereferences both rows, so
// DiffRun calls it only after Paired() holds.
void Compare(FrameDiff &d)
{
    const FrameRow &a = *d.baseline;
    const FrameRow &b = *d.changed;
    // Outcomes are comparable only when both sides recorded one. Otherwise a missing text would
    // count as a change in every frame, so the validity stands in for the outcome and the deciding
    // check is left as unchanged.
    const bool recorded = !a.outcome.empty() && !b.outcome.empty();
    d.outcome = recorded ? a.outcome != b.outcome : a.valid != b.valid;
    d.check = recorded && (a.refusal != b.refusal || a.deciding.name != b.deciding.name);
    // Offsets are compared only when both rows are valid. Two invalid rows count as equal whatever
    // offsets they carry, while a change of validity alone counts as an offset change.
    d.offset = a.valid != b.valid || (a.valid && (a.offsetX != b.offsetX || a.offsetY != b.offsetY));
    // From (38, -22) to (40, -20) the move is hypot(2, 2), about 2.83. An unmoved pair gives 0,
    // which is a real measurement; NaN keeps a frame without two valid offsets out of the
    // percentiles in CountFrame.
    d.moved = a.valid && b.valid
                  ? std::hypot(static_cast<double>(b.offsetX - a.offsetX), static_cast<double>(b.offsetY - a.offsetY))
                  : std::numeric_limits<double>::quiet_NaN();
}

// Merges the two sides of one run through a map keyed by the pairing number. A number that only
// one side has leaves the other pointer null, and the map's order puts the frames in ascending
// number. When a side repeats a number, its last row replaces the earlier ones.
RunDiff DiffRun(const std::string &run, const std::vector<const FrameRow *> &baseline,
                const std::vector<const FrameRow *> &changed)
{
    RunDiff diff;
    diff.run = run;
    // Dump numbers are used only when every changed row has one and the baseline has at least one.
    // With a partly dumped changed side, the rows without a number would all fall on the same
    // negative key.
    diff.byDumpFrame = AllDumped(changed) && AnyDumped(baseline);
    std::map<int, FrameDiff> byKey;
    for (const FrameRow *r : baseline) {
        // Baseline rows without a dump number cannot be paired in this mode and are left out, so
        // they do not appear as "only in the baseline" either.
        if (!diff.byDumpFrame || r->dumpIndex >= 0) {
            byKey[KeyOf(*r, diff.byDumpFrame)].baseline = r;
        }
    }
    for (const FrameRow *r : changed) {
        byKey[KeyOf(*r, diff.byDumpFrame)].changed = r;
    }
    for (auto &entry : byKey) {
        FrameDiff &d = entry.second;
        d.frame = entry.first;
        if (d.Paired()) {
            Compare(d);
        }
        diff.frames.push_back(d);
    }
    return diff;
}

// Joins the names with commas. Ten names give the first eight followed by ", ... (10 runs)", where
// the number is the full count and not the number cut off.
std::string NameList(const std::vector<std::string> &names)
{
    std::string text;
    for (size_t i = 0; i < names.size() && i < MAX_NAMES_SHOWN; ++i) {
        text += (i == 0 ? "" : ", ") + names[i];
    }
    return names.size() > MAX_NAMES_SHOWN ? text + ", ... (" + std::to_string(names.size()) + " runs)" : text;
}

// Gives the smallest and largest number, whatever the order of the input; gaps between them are
// not shown, so 3, 9, 5 reads "3 to 9". The empty case must return first, because minmax_element
// would then yield an end iterator.
std::string RangeText(const std::vector<int> &numbers)
{
    if (numbers.empty()) {
        return "none";
    }
    const auto range = std::minmax_element(numbers.begin(), numbers.end());
    return std::to_string(*range.first) + " to " + std::to_string(*range.second);
}

// Counts one frame towards its from/to pair. New pairs are appended in the order they are met, and
// that order later decides between equally frequent changes.
void AddChange(std::vector<OutcomeChange> &changes, const std::string &from, const std::string &to)
{
    for (OutcomeChange &c : changes) {
        if (c.from == from && c.to == to) {
            ++c.frames;
            return;
        }
    }
    changes.push_back({from, to, 1});
}

// Adds one frame to the totals, to its run's counts and to the list of moves. An unpaired frame is
// only counted on the side that has it: Differs() is true for it too, but `differing` covers
// paired frames only.
void CountFrame(const FrameDiff &d, DiffSummary &s, RunDiffCount &run, std::vector<double> &moves)
{
    if (!d.Paired()) {
        ++(d.baseline != nullptr ? s.onlyBaseline : s.onlyChanged);
        return;
    }
    ++s.paired;
    ++run.paired;
    s.differing += d.Differs() ? 1 : 0;
    run.differing += d.Differs() ? 1 : 0;
    s.outcome += d.outcome ? 1 : 0;
    s.check += d.check ? 1 : 0;
    s.offset += d.offset ? 1 : 0;
    s.validity += d.baseline->valid != d.changed->valid ? 1 : 0;
    // Unmoved pairs add a 0 here, so the percentiles describe all paired valid frames and not just
    // those whose offset changed.
    if (!std::isnan(d.moved)) {
        moves.push_back(d.moved);
    }
    if (d.outcome) {
        // A side that recorded no outcome is listed as "-".
        AddChange(s.changes, d.baseline->outcome.empty() ? "-" : d.baseline->outcome,
                  d.changed->outcome.empty() ? "-" : d.changed->outcome);
    }
}

} // namespace

std::vector<RunDiff> DiffRuns(const std::vector<FrameRow> &baseline, const std::vector<FrameRow> &changed)
{
    // `base` has to stay in scope and unchanged, because baseByName points at the row lists inside
    // it.
    const auto base = ByRun(baseline);
    std::map<std::string, const std::vector<const FrameRow *> *> baseByName;
    for (const auto &run : base) {
        baseByName[run.first] = &run.second;
    }
    // Stands in for a run the baseline lacks, so DiffRun needs no special case; with no baseline
    // rows it falls back to frame numbers.
    static const std::vector<const FrameRow *> NONE;
    std::vector<RunDiff> diffs;
    // Only runs of `changed` are visited. A run that exists only in the baseline is left out, and
    // its frames do not reach the "only in baseline" count.
    for (const auto &run : ByRun(changed)) {
        const auto found = baseByName.find(run.first);
        diffs.push_back(DiffRun(run.first, found != baseByName.end() ? *found->second : NONE, run.second));
    }
    return diffs;
}

// Collects the frame numbers `other` offers for each run and looks for at least one shared with
// each planned run. One common frame is enough. A run without one is reported at once, while
// missing run names are gathered so that a single message can list them all.
std::string PairingProblem(const std::vector<RunFrames> &runs, const std::vector<FrameRow> &other,
                           const std::string &otherName)
{
    const auto theirs = ByRun(other);
    std::map<std::string, std::vector<int>> theirFrames;
    std::vector<std::string> theirNames;
    for (const auto &run : theirs) {
        theirNames.push_back(run.first);
        // As in DiffRun, one dumped row is enough to use dump numbers, and rows without one are
        // then skipped. Each run therefore keeps at least one number, so a name absent from
        // theirFrames means that the run itself is absent.
        const bool byDump = AnyDumped(run.second);
        for (const FrameRow *r : run.second) {
            if (!byDump || r->dumpIndex >= 0) {
                theirFrames[run.first].push_back(KeyOf(*r, byDump));
            }
        }
    }
    std::vector<std::string> missing;
    for (const RunFrames &run : runs) {
        const auto found = theirFrames.find(run.run);
        if (found == theirFrames.end()) {
            missing.push_back(run.run);
            continue;
        }
        const std::vector<int> &mine = run.dumpFrames;
        // none_of is true for an empty list, so a run with no frames of its own is also refused,
        // with "none" as its range.
        if (std::none_of(mine.begin(), mine.end(), [&](int f) {
                return std::find(found->second.begin(), found->second.end(), f) != found->second.end();
            })) {
            return otherName + ": run " + run.run + " has no frame in common: frames " + RangeText(mine) + " here, " +
                   RangeText(found->second) + " there";
        }
    }
    if (missing.empty()) {
        return "";
    }
    return otherName + ": no run named " + NameList(missing) + " (it has " +
           (theirNames.empty() ? std::string("no runs") : NameList(theirNames)) + ")";
}

DiffSummary SummariseDiffs(const std::vector<RunDiff> &diffs)
{
    DiffSummary s;
    std::vector<double> moves;
    for (const RunDiff &run : diffs) {
        // Every run gets an entry, even one with no paired frame, whose two counts stay 0.
        RunDiffCount count {run.run, 0, 0};
        for (const FrameDiff &d : run.frames) {
            CountFrame(d, s, count, moves);
        }
        s.runs.push_back(count);
    }
    s.moved = PercentilesOf(moves);
    // The stable sort keeps equally frequent changes in the order they were first met, so the same
    // input prints the same list.
    std::stable_sort(s.changes.begin(), s.changes.end(),
                     [](const OutcomeChange &a, const OutcomeChange &b) { return a.frames > b.frames; });
    return s;
}

// The value and the limit are shown with four significant digits, so 12.3456 reads "12.35". The
// name is put together outside the fixed buffer, so its length does not matter there.
std::string CheckText(const RowCheck &c)
{
    char text[96];
    std::snprintf(text, sizeof(text), " %.4g %s %.4g", c.value, c.relation.c_str(), c.limit);
    return c.name + text + (c.unit.empty() ? "" : " " + c.unit);
}

std::string RefusalText(const FrameRow &row)
{
    if (row.refusal.empty()) {
        return "";
    }
    return row.refusal + (row.deciding.name.empty() ? "" : ": " + CheckText(row.deciding));
}

// A row without a recorded outcome is described by its validity, so rows of a source that lacks
// outcomes still get a readable text.
std::string DecisionText(const FrameRow &row)
{
    std::string text = row.outcome.empty() ? (row.valid ? "valid" : "not valid") : row.outcome;
    return row.refusal.empty() ? text : text + " (" + RefusalText(row) + ")";
}

std::string MoveText(double moved)
{
    return FigureText(moved, MOVE_DECIMALS);
}

std::string OffsetText(const FrameRow &row)
{
    return row.valid ? "(" + std::to_string(row.offsetX) + ", " + std::to_string(row.offsetY) + ")" : "invalid";
}

void PrintDiffSummary(std::FILE *out, const std::string &label, const std::string &baselineName, const DiffSummary &s)
{
    std::fprintf(out,
                 "%s: against %s: %s paired, %d differ (outcome %d, deciding check %d, offset %d, validity "
                 "%d), offset moves p50 %s p95 %s max %s sensor px; only in %s %d, only here %d\n",
                 label.c_str(), baselineName.c_str(), Counted(s.paired, "frame").c_str(), s.differing, s.outcome,
                 s.check, s.offset, s.validity, MoveText(s.moved.p50).c_str(), MoveText(s.moved.p95).c_str(),
                 MoveText(s.moved.max).c_str(), baselineName.c_str(), s.onlyBaseline, s.onlyChanged);
    std::string changes;
    // Builds entries such as "measured mean -> stored after refusal 3", where the last number is
    // the frame count. The line is printed with "none" when nothing changed.
    for (const OutcomeChange &c : s.changes) {
        changes += (changes.empty() ? "" : ", ") + c.from + " -> " + c.to + " " + std::to_string(c.frames);
    }
    std::fprintf(out, "%s: outcome changes %s\n", label.c_str(), changes.empty() ? "none" : changes.c_str());
}

void PrintDiffFrames(std::FILE *out, const std::vector<RunDiff> &diffs)
{
    for (const RunDiff &run : diffs) {
        for (const FrameDiff &d : run.frames) {
            if (!d.Differs()) {
                continue;
            }
            // Must be handled before the texts below, which dereference both rows. An unpaired
            // frame always passes the Differs() test above.
            if (!d.Paired()) {
                std::fprintf(out, "  %s frame %d: only %s\n", run.run.c_str(), d.frame,
                             d.baseline != nullptr ? "in the baseline" : "here");
                continue;
            }
            // At least one of the two parts is filled for a paired frame that differs, since
            // Differs() then means that one of the three flags is set.
            std::string what;
            if (d.outcome || d.check) {
                what = DecisionText(*d.baseline) + " -> " + DecisionText(*d.changed);
            }
            if (d.offset) {
                what += (what.empty() ? "offset " : "; offset ") + OffsetText(*d.baseline) + " -> " +
                        OffsetText(*d.changed);
            }
            std::fprintf(out, "  %s frame %d: %s\n", run.run.c_str(), d.frame, what.c_str());
        }
    }
}

// Carries the same figures as PrintDiffSummary and adds the counts per run. The outcome changes
// are an array, which keeps their most-frequent-first order.
JsonValue DiffJson(const std::string &baseline, const DiffSummary &s)
{
    JsonValue j = JsonValue::Object();
    j.Set("baseline", JsonValue::String(baseline));
    j.Set("frames_paired", JsonValue::Integer(s.paired));
    j.Set("frames_only_baseline", JsonValue::Integer(s.onlyBaseline));
    j.Set("frames_only_here", JsonValue::Integer(s.onlyChanged));
    j.Set("frames_differing", JsonValue::Integer(s.differing));
    j.Set("outcome_changed", JsonValue::Integer(s.outcome));
    j.Set("deciding_check_changed", JsonValue::Integer(s.check));
    j.Set("offset_changed", JsonValue::Integer(s.offset));
    j.Set("validity_changed", JsonValue::Integer(s.validity));
    j.Set("offset_move_sensor_px", PercentilesJson(s.moved));
    JsonValue changes = JsonValue::Array();
    for (const OutcomeChange &c : s.changes) {
        JsonValue change = JsonValue::Object();
        change.Set("from", JsonValue::String(c.from));
        change.Set("to", JsonValue::String(c.to));
        change.Set("frames", JsonValue::Integer(c.frames));
        changes.Add(change);
    }
    j.Set("outcome_changes", changes);
    JsonValue runs = JsonValue::Array();
    for (const RunDiffCount &r : s.runs) {
        JsonValue run = JsonValue::Object();
        run.Set("run", JsonValue::String(r.run));
        run.Set("frames_paired", JsonValue::Integer(r.paired));
        run.Set("frames_differing", JsonValue::Integer(r.differing));
        runs.Add(run);
    }
    j.Set("runs", runs);
    return j;
}

} // namespace TreskTools
