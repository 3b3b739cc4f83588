// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Summaries of per-frame rows without a truth, printed and as summary.json.
 */
#include "tools/summary/run_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "interface/tresk_algo_identity.h"
#include "interface/tresk_algo_version.h"
#include "tools/formats/count_text.h"

namespace TreskTools {
namespace {

constexpr double MEDIAN_PERCENT = 50.0;
constexpr double P95_PERCENT = 95.0;
// Serves both as the factor that turns a fraction into percent and as the percentile that yields
// the maximum.
constexpr double ALL_PERCENT = 100.0;
/* summary.json's layout, counted up when a field changes or goes; a reader checks it before it relies on a field */
constexpr long long SUMMARY_FORMAT = 2;

/* The trace's outcome names of a frame answered with the scene's stored offset (algo/frame_trace.cpp). */
const char *const HELD_OUTCOMES[] = {"stored after refusal", "stored without matching"};

// The match is on the exact text, so the names in HELD_OUTCOMES must stay equal to those the trace
// writes; a renamed outcome would silently count as not held. An empty outcome is not held.
bool IsHeld(const std::string &outcome)
{
    return std::find(std::begin(HELD_OUTCOMES), std::end(HELD_OUTCOMES), outcome) != std::end(HELD_OUTCOMES);
}

/* The rows of each run, runs in the order the rows first name them. */
std::vector<std::vector<const FrameRow *>> RowsByRun(const std::vector<FrameRow> &rows)
{
    // The pointers refer to elements of `rows`, which must outlive the result. A list is created
    // together with its first row, so none is empty, and SettlingOf relies on that.
    std::vector<std::vector<const FrameRow *>> runs;
    std::map<std::string, size_t> index;
    for (const FrameRow &row : rows) {
        const auto found = index.find(row.run);
        if (found == index.end()) {
            index[row.run] = runs.size();
            runs.push_back({&row});
        } else {
            runs[found->second].push_back(&row);
        }
    }
    return runs;
}

// Compares each axis on its own, with the band's edge included: for a band of 2, a row 2 pixels
// off in both x and y is still inside. Subtracting in long long keeps far-apart offsets from
// overflowing an int. The caller checks that `last` is valid.
bool WithinBand(const FrameRow &row, const FrameRow &last)
{
    return row.valid && std::llabs(static_cast<long long>(row.offsetX) - last.offsetX) <= SETTLING_BAND_SENSOR_PX &&
           std::llabs(static_cast<long long>(row.offsetY) - last.offsetY) <= SETTLING_BAND_SENSOR_PX;
}

// Finds from which row on a run stays near its final offset. It needs at least one row, in the
// order the frames ran. With a band of 2 and x offsets 10, 30, 38, 39, 38 at constant y, the walk
// back from the last row stops at 30, so the run settled at position 2.
RunSettling SettlingOf(const std::vector<const FrameRow *> &rows)
{
    RunSettling settling;
    settling.run = rows.front()->run;
    settling.frames = static_cast<int>(rows.size());
    const FrameRow &last = *rows.back();
    // Without a final offset there is nothing to measure against, so the run is returned with only
    // its name and frame count filled in.
    if (!last.valid) {
        return settling;
    }
    size_t first = rows.size() - 1;
    // An invalid row ends the walk just as one outside the band does. Rows before it are not
    // looked at, even if they were close to the final offset.
    while (first > 0 && WithinBand(*rows[first - 1], last)) {
        --first;
    }
    // The frame number is the row's own, while the position counts the rows before it; they differ
    // when numbering does not start at 0 or has gaps.
    settling.settled = true;
    settling.settlingFrame = rows[first]->frame;
    settling.settlingPosition = static_cast<int>(first);
    return settling;
}

/* Frame-to-frame distances of the reported offset between consecutive valid frames of one run. */
void AddJumps(const std::vector<const FrameRow *> &rows, std::vector<double> &jumps)
{
    // Works on neighbouring rows, so an invalid frame breaks the chain: valid, invalid, valid adds
    // no jump. Called once per run, which keeps the step from one run to the next out of the
    // figures.
    for (size_t i = 1; i < rows.size(); ++i) {
        const FrameRow &a = *rows[i - 1];
        const FrameRow &b = *rows[i];
        if (a.valid && b.valid) {
            jumps.push_back(
                std::hypot(static_cast<double>(b.offsetX) - a.offsetX, static_cast<double>(b.offsetY) - a.offsetY));
        }
    }
}

/* A run passed when it has a settled frame and every settled frame passed; judged when its frames carry a verdict. */
void JudgeRun(const std::vector<const FrameRow *> &rows, TruthFigures &truth)
{
    // `passed` starts true and is only cleared, so a run without settled frames would keep it; the
    // `settled > 0` test below stops such a run from passing.
    bool judged = false;
    bool passed = true;
    int settled = 0;
    for (const FrameRow *row : rows) {
        // A negative `pass` means the frame has no verdict. One frame with a verdict makes the run
        // judged, whether that frame is settled or not.
        judged = judged || row->pass >= 0;
        settled += row->settled ? 1 : 0;
        // A settled frame passes only with exactly 1, so one without a verdict also fails a judged
        // run. Verdicts 1, 1, 0 on settled frames make the run judged but not passed.
        passed = passed && (!row->settled || row->pass == 1);
    }
    truth.judgedRuns += judged ? 1 : 0;
    truth.passedRuns += (judged && passed && settled > 0) ? 1 : 0;
}

/* The settled frames' errors (those with an offset) and verdicts. */
void CountErrors(const std::vector<FrameRow> &rows, TruthFigures &truth)
{
    // Only settled frames enter. One without a valid offset or with a NaN error adds nothing to
    // the spread but still counts in the verdicts, so a frame that gave no answer can lower the
    // pass rate.
    std::vector<double> errors;
    for (const FrameRow &row : rows) {
        if (!row.settled) {
            continue;
        }
        if (row.valid && !std::isnan(row.error)) {
            errors.push_back(row.error);
        }
        truth.judgedFrames += row.pass >= 0 ? 1 : 0;
        truth.passFrames += row.pass == 1 ? 1 : 0;
    }
    truth.errorSpread = PercentilesOf(errors);
}

// Counts per pair of refusal and deciding check, so the same refusal decided by two different
// checks gives two entries. The map yields them in alphabetical order, and the stable sort keeps
// that order among equal counts.
std::vector<RefusalCount> CountRefusals(const std::vector<FrameRow> &rows)
{
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const FrameRow &row : rows) {
        if (!row.refusal.empty()) {
            ++counts[{row.refusal, row.deciding.name}];
        }
    }
    std::vector<RefusalCount> refusals;
    for (const auto &entry : counts) {
        refusals.push_back({entry.first.first, entry.first.second, entry.second});
    }
    std::stable_sort(refusals.begin(), refusals.end(),
                     [](const RefusalCount &a, const RefusalCount &b) { return a.frames > b.frames; });
    return refusals;
}

// Collects everything that needs no grouping by run. Frames with a recorded outcome get their own
// count, because the held rate is taken over them and not over all frames.
void CountFrames(const std::vector<FrameRow> &rows, TraceSummary &s, std::vector<double> &micros)
{
    for (const FrameRow &row : rows) {
        ++s.frames;
        s.valid += row.valid ? 1 : 0;
        s.held += IsHeld(row.outcome) ? 1 : 0;
        // One row with a truth is enough to turn on the truth figures for the whole set.
        s.truth.present = s.truth.present || row.hasTruth;
        if (!row.outcome.empty()) {
            ++s.outcomeFrames;
            ++s.outcomes[row.outcome];
        }
        // A negative time marks a frame without a measurement; taking it in would pull the
        // percentiles down.
        if (row.ransacMicros >= 0) {
            micros.push_back(static_cast<double>(row.ransacMicros));
        }
    }
}

// Gives "-" when there is nothing to divide by, otherwise one decimal: 3 of 8 reads "37.5 %".
// ALL_PERCENT is a double, so the division is not an integer one.
std::string Percent(int part, int whole)
{
    char text[32] = "-";
    if (whole > 0) {
        std::snprintf(text, sizeof(text), "%.1f %%", ALL_PERCENT * part / whole);
    }
    return text;
}

/* The settling frame of one run, or how many of several runs settled and after how many frames the slowest did. */
std::string SettlingText(const std::vector<RunSettling> &runs)
{
    if (runs.size() == 1) {
        return runs[0].settled ? "settling frame " + std::to_string(runs[0].settlingFrame) + " (after " +
                                     Counted(runs[0].settlingPosition, "frame") + ")"
                               : "not settled";
    }
    int settled = 0;
    // Stays at -1 until a settled run is met. Position 0 is a real result, for a run steady from
    // its first frame, and so cannot mark "none".
    int slowest = -1;
    for (const RunSettling &r : runs) {
        settled += r.settled ? 1 : 0;
        slowest = r.settled ? std::max(slowest, r.settlingPosition) : slowest;
    }
    return "settled runs " + std::to_string(settled) + " of " + std::to_string(runs.size()) +
           (slowest >= 0 ? " (the slowest after " + Counted(slowest, "frame") + ")" : "");
}

// Builds the second line of the printed summary. Missing outcomes read "not recorded" and missing
// refusals "none", since an empty refusal list is a result and not a gap in the data.
std::string CountsText(const TraceSummary &s)
{
    std::string text;
    for (const auto &entry : s.outcomes) {
        text += (text.empty() ? "" : ", ") + entry.first + " " + std::to_string(entry.second);
    }
    text = "outcomes " + (text.empty() ? std::string("not recorded") : text) + "; refusals ";
    for (size_t i = 0; i < s.refusals.size(); ++i) {
        const RefusalCount &r = s.refusals[i];
        text += (i == 0 ? "" : ", ") + r.refusal + (r.check.empty() ? "" : " (" + r.check + ")") + " " +
                std::to_string(r.frames);
    }
    return text + (s.refusals.empty() ? "none" : "");
}

// A fraction from 0 to 1, unlike the printed percentage: 3 of 8 gives 0.375. With nothing to count
// over it is null, so a reader can tell "no data" from a rate of 0.
JsonValue Rate(int part, int whole)
{
    return whole > 0 ? JsonValue::Number(static_cast<double>(part) / whole) : JsonValue();
}

JsonValue Strings(const std::vector<std::string> &texts)
{
    JsonValue list = JsonValue::Array();
    for (const std::string &text : texts) {
        list.Add(JsonValue::String(text));
    }
    return list;
}

/* A text member that may be missing: null when empty. */
JsonValue Optional(const std::string &text)
{
    return text.empty() ? JsonValue() : JsonValue::String(text);
}

// Keyed by option name. The two frame counts are left out altogether, not set to null, when
// `frames` is negative.
JsonValue AssumedJson(const std::vector<AssumedOption> &assumed)
{
    JsonValue all = JsonValue::Object();
    for (const AssumedOption &a : assumed) {
        JsonValue option = JsonValue::Object();
        option.Set("value", a.value);
        option.Set("how", JsonValue::String(a.how));
        if (a.frames >= 0) {
            option.Set("frames", JsonValue::Integer(a.frames));
            option.Set("frames_on", JsonValue::Integer(a.framesOn));
        }
        all.Set(a.name, option);
    }
    return all;
}

// Writes the members that say how the figures came about, apart from the figures themselves. A
// null tuning is replaced by the default's object, so "tuning" has the same shape either way.
void ContextJson(const SummaryContext &context, const std::string &scope, JsonValue &j)
{
    j.Set("summary_format", JsonValue::Integer(SUMMARY_FORMAT));
    j.Set("tool", JsonValue::String(context.tool));
    j.Set("version", JsonValue::String(TRESK_ALGO_VERSION_STRING));
    j.Set("identity", JsonValue::String(TreskAlgoIdentity()));
    j.Set("command_line", Strings(context.commandLine));
    j.Set("scope", JsonValue::String(scope));
    j.Set("tuning", context.tuning.IsNull() ? DefaultTuningJson() : context.tuning);
    j.Set("assumed", AssumedJson(context.assumed));
    j.Set("warnings", Strings(context.warnings));
    j.Set("shard", context.shard);
}

/* Frames before the settling frame: its one run's, or the most of several; null when a run did not settle. */
JsonValue SettlingPositionJson(const std::vector<RunSettling> &runs)
{
    // Unlike SettlingText, which names the slowest of the runs that did settle, one unsettled run
    // makes this null. Runs settling after 4 and 9 frames give 9. An empty list leaves -1 and also
    // ends as null.
    int slowest = -1;
    for (const RunSettling &r : runs) {
        if (!r.settled) {
            return JsonValue();
        }
        slowest = std::max(slowest, r.settlingPosition);
    }
    return slowest >= 0 ? JsonValue::Integer(slowest) : JsonValue();
}

JsonValue CountsJson(const TraceSummary &s)
{
    JsonValue outcomes = JsonValue::Object();
    for (const auto &entry : s.outcomes) {
        outcomes.Set(entry.first, JsonValue::Integer(entry.second));
    }
    return outcomes;
}

// An array rather than an object keyed by refusal, because one refusal can occur with several
// checks and the most-frequent-first order should survive.
JsonValue RefusalsJson(const std::vector<RefusalCount> &refusals)
{
    JsonValue list = JsonValue::Array();
    for (const RefusalCount &r : refusals) {
        JsonValue refusal = JsonValue::Object();
        refusal.Set("refusal", JsonValue::String(r.refusal));
        refusal.Set("check", r.check.empty() ? JsonValue() : JsonValue::String(r.check));
        refusal.Set("frames", JsonValue::Integer(r.frames));
        list.Add(refusal);
    }
    return list;
}

// Needs the truth's tolerance to have been set by the caller; SummariseTrace does not fill it.
JsonValue TruthJson(const TruthFigures &truth)
{
    if (!truth.present) {
        return JsonValue();
    }
    JsonValue j = JsonValue::Object();
    j.Set("settled_frames", JsonValue::Integer(truth.errors.settled));
    j.Set("with_offset", JsonValue::Integer(truth.errors.withOffset));
    // Without settled frames there is no error to report, and null keeps a default number from
    // reading as a perfect result.
    const bool any = truth.errors.settled > 0;
    j.Set("median_error_sensor_px", any ? JsonValue::Number(truth.errors.median) : JsonValue());
    j.Set("max_error_sensor_px", any ? JsonValue::Number(truth.errors.max) : JsonValue());
    j.Set("error_sensor_px", PercentilesJson(truth.errorSpread));
    j.Set("pass_frames", JsonValue::Integer(truth.passFrames));
    // The rate is over settled frames that carry a verdict, which can be fewer than
    // settled_frames.
    j.Set("pass_rate", Rate(truth.passFrames, truth.judgedFrames));
    j.Set("tolerance_sensor_px", JsonValue::Number(truth.tolerance));
    j.Set("runs_judged", JsonValue::Integer(truth.judgedRuns));
    j.Set("runs_passed", JsonValue::Integer(truth.passedRuns));
    const bool judged = truth.judgedRuns > 0;
    // PASS needs every judged run to have passed: 4 of 5 is FAIL. Without a judged run the verdict
    // is null.
    j.Set("verdict", judged ? JsonValue::String(truth.passedRuns == truth.judgedRuns ? "PASS" : "FAIL") : JsonValue());
    return j;
}

} // namespace

// Sorts its own copy and interpolates linearly between the two nearest ranks. For 10, 20, 30, 40
// and p = 95 the rank is 0.95 * 3 = 2.85, so the result is 30 + 10 * 0.85 = 38.5; the median is
// 25. `p` must lie within 0 to 100, or the indices leave the vector.
double Percentile(std::vector<double> values, double p)
{
    // Has to come first: size() - 1 is unsigned and would wrap to a huge number for an empty
    // vector.
    if (values.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::sort(values.begin(), values.end());
    const double rank = p / ALL_PERCENT * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    // At p = 100, or with a single value, `below` is already the last index; the clamp keeps
    // `above` inside, and the fraction is 0 there.
    const size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * fraction;
}

// An empty input gives a count of 0 and three NaN figures, which FigureText prints as "-".
Percentiles PercentilesOf(const std::vector<double> &values)
{
    Percentiles p;
    p.count = static_cast<int>(values.size());
    p.p50 = Percentile(values, MEDIAN_PERCENT);
    p.p95 = Percentile(values, P95_PERCENT);
    p.max = Percentile(values, ALL_PERCENT);
    return p;
}

JsonValue PercentilesJson(const Percentiles &p)
{
    JsonValue j = JsonValue::Object();
    j.Set("count", JsonValue::Integer(p.count));
    j.Set("p50", JsonValue::Number(p.p50));
    j.Set("p95", JsonValue::Number(p.p95));
    j.Set("max", JsonValue::Number(p.max));
    return j;
}

// NaN leaves the buffer at its initial "-". Otherwise the value is rounded to the given decimals,
// so 2.83 with one decimal is "2.8".
std::string FigureText(double value, int decimals)
{
    char text[32] = "-";
    if (!std::isnan(value)) {
        std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    }
    return text;
}

// Turns rows into all the figures that are later printed or written. Rows of several runs may be
// mixed, but each run's own rows must be in frame order, since settling and jumps depend on it.
// Settling, jumps and verdicts are worked out run by run; counts, refusals and timings cover all
// rows together.
TraceSummary SummariseTrace(const std::vector<FrameRow> &rows)
{
    TraceSummary s;
    std::vector<double> micros;
    // Runs before the truth figures because it sets `truth.present`, which decides whether they
    // are computed.
    CountFrames(rows, s, micros);
    s.ransacMicros = PercentilesOf(micros);
    s.refusals = CountRefusals(rows);
    std::vector<double> jumps;
    for (const std::vector<const FrameRow *> &run : RowsByRun(rows)) {
        s.runs.push_back(SettlingOf(run));
        AddJumps(run, jumps);
        JudgeRun(run, s.truth);
    }
    s.jumps = PercentilesOf(jumps);
    if (s.truth.present) {
        s.truth.errors = Summarise(rows);
        CountErrors(rows, s.truth);
    }
    return s;
}

// The valid share is over all frames but the held share only over frames with a recorded outcome,
// so the held share reads "-" for rows without outcomes. RANSAC times are shown in whole
// microseconds.
void PrintTraceSummary(std::FILE *out, const std::string &label, const TraceSummary &s)
{
    std::fprintf(out,
                 "%s: %s, valid %s, held %s, %s, offset jumps p50 %s p95 %s sensor px, RANSAC p50 %s p95 %s "
                 "max %s us\n",
                 label.c_str(), Counted(s.frames, "frame").c_str(), Percent(s.valid, s.frames).c_str(),
                 Percent(s.held, s.outcomeFrames).c_str(), SettlingText(s.runs).c_str(),
                 FigureText(s.jumps.p50, 1).c_str(), FigureText(s.jumps.p95, 1).c_str(),
                 FigureText(s.ransacMicros.p50, 0).c_str(), FigureText(s.ransacMicros.p95, 0).c_str(),
                 FigureText(s.ransacMicros.max, 0).c_str());
    std::fprintf(out, "%s: %s\n", label.c_str(), CountsText(s).c_str());
}

// The context alone, without any figures; SummaryJson starts from it and adds them.
JsonValue SummaryContextJson(const SummaryContext &context, const std::string &scope)
{
    JsonValue j = JsonValue::Object();
    ContextJson(context, scope, j);
    return j;
}

JsonValue SummaryJson(const SummaryContext &context, const std::string &scope, const std::vector<FrameRow> &rows)
{
    JsonValue j = SummaryContextJson(context, scope);
    AddFiguresAndRuns(rows, context.runs, j);
    return j;
}

// The same figures as in SummaryJson without the context, for a caller that places them inside
// another object.
JsonValue FiguresJson(const std::vector<FrameRow> &rows, const std::vector<RunInfo> &runs)
{
    JsonValue j = JsonValue::Object();
    AddFiguresAndRuns(rows, runs, j);
    return j;
}

// An empty settings list stands for "nothing changed from the default", so readers find an object
// here and not null.
JsonValue DefaultTuningJson()
{
    JsonValue tuning = JsonValue::Object();
    tuning.Set("settings", JsonValue::Array());
    return tuning;
}

namespace {

// Used for the whole set and again for each run, so both levels of the file carry the same members
// and a new figure added here appears in both.
void AddFigures(const TraceSummary &s, JsonValue &j)
{
    j.Set("frames", JsonValue::Integer(s.frames));
    j.Set("valid_frames", JsonValue::Integer(s.valid));
    j.Set("valid_rate", Rate(s.valid, s.frames));
    j.Set("held_frames", JsonValue::Integer(s.held));
    j.Set("held_rate", Rate(s.held, s.outcomeFrames));
    j.Set("outcomes", CountsJson(s));
    j.Set("refusals", RefusalsJson(s.refusals));
    j.Set("settling_band_sensor_px", JsonValue::Integer(SETTLING_BAND_SENSOR_PX));
    // A frame number means something only within its own run, so it is given for a single settled
    // run. The position next to it counts frames and can be compared across several.
    const bool one = s.runs.size() == 1 && s.runs[0].settled;
    j.Set("settling_frame", one ? JsonValue::Integer(s.runs[0].settlingFrame) : JsonValue());
    j.Set("settling_position", SettlingPositionJson(s.runs));
    j.Set("offset_jump_sensor_px", PercentilesJson(s.jumps));
    j.Set("ransac_time_us", PercentilesJson(s.ransacMicros));
    j.Set("truth", TruthJson(s.truth));
}

// Returns the first entry with that name, or null when the run is not listed. The pointer refers
// into `runs`, so it holds only while that vector is unchanged.
const RunInfo *InfoOf(const std::vector<RunInfo> &runs, const std::string &run)
{
    for (const RunInfo &info : runs) {
        if (info.run == run) {
            return &info;
        }
    }
    return nullptr;
}

/* One run: which recording it is, then its own figures. */
JsonValue RunJson(const std::string &run, const RunInfo *info, const std::vector<FrameRow> &rows)
{
    JsonValue j = JsonValue::Object();
    j.Set("run", JsonValue::String(run));
    j.Set("camera_pair", info != nullptr ? Optional(info->cameraPair) : JsonValue());
    j.Set("source_folder", info != nullptr ? Optional(info->sourceFolder) : JsonValue());
    j.Set("start_time", info != nullptr ? Optional(info->startTime) : JsonValue());
    j.Set("title", info != nullptr ? Optional(info->title) : JsonValue());
    // Summarised afresh from this run's rows, because medians and other percentiles cannot be
    // split out of the overall figures.
    TraceSummary s = SummariseTrace(rows);
    // HUGE_VAL stands for "no tolerance known" when the run has no entry.
    s.truth.tolerance = info != nullptr ? info->tolerance : HUGE_VAL;
    AddFigures(s, j);
    return j;
}

} // namespace

// Writes the figures over all rows and then a "runs" array with the figures of each run. A set
// with a single run therefore has them twice, at the top and in its one entry, and readers need no
// special case.
void AddFiguresAndRuns(const std::vector<FrameRow> &rows, const std::vector<RunInfo> &runs, JsonValue &j)
{
    std::vector<std::pair<std::string, std::vector<FrameRow>>> byRun; /* in the order the rows first name them */
    std::map<std::string, size_t> index;
    for (const FrameRow &row : rows) {
        // The emplace either inserts the name with the next free position or finds the one it
        // already has. For runs A, B, A the positions are 0, 1 and again 0, and only the first two
        // add an entry.
        const auto found = index.emplace(row.run, byRun.size());
        if (found.second) {
            byRun.push_back({row.run, {}});
        }
        byRun[found.first->second].second.push_back(row);
    }
    TraceSummary s = SummariseTrace(rows);
    // Runs can differ in tolerance, so the top level states one only when there is a single run
    // with an entry; otherwise it stays HUGE_VAL.
    s.truth.tolerance = byRun.size() == 1 && InfoOf(runs, byRun[0].first) != nullptr
                            ? InfoOf(runs, byRun[0].first)->tolerance
                            : HUGE_VAL;
    AddFigures(s, j);
    JsonValue list = JsonValue::Array();
    for (const auto &run : byRun) {
        list.Add(RunJson(run.first, InfoOf(runs, run.first), run.second));
    }
    j.Set("runs", list);
}

// Joins the directory and file name with a slash and hands back WriteJsonFile's result and error
// text, so the caller must check the return value.
bool WriteSummaryJson(const std::string &dir, const SummaryContext &context, const std::string &scope,
                      const std::vector<FrameRow> &rows, std::string &error)
{
    return WriteJsonFile(dir + "/summary.json", SummaryJson(context, scope, rows), error);
}

// Includes argv[0], so the recorded command line starts with the program as it was called. The
// strings are copies and do not depend on argv afterwards.
std::vector<std::string> CommandLineOf(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace TreskTools
