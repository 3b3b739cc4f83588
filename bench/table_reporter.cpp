// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Markdown tables of tresk_bench: estimator against the lower bound and OpenCV, centre errors, scaling in N,
 * whole frames, and the goal checks, all from the runs of one invocation.
 */
#include "table_reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <sstream>

#include "bench_cases.h"
#include "bench_pairs.h"

namespace TreskBench {
namespace {

// Turns the repeated timings of one benchmark run into Markdown tables and goal verdicts. Cases
// are looked up by name: Time and Counter give a case's single values, while repetitions_ holds
// the time of each repetition, from which TimeSpread and RatioSpread build a median with its
// range. SpreadText prints such a range and SpreadVerdict judges it, so a goal can be met, missed
// or lost in noise. Finalize prints the tables first and then PrintGoals, which gathers the lines
// of five goal printers. Cases that were not run drop their rows or lines, so runs_ and
// repetitions_ must be filled beforehand.
constexpr const char *CV_METHODS[] = {"cv_ransac", "cv_rho", "cv_usac_fast", "cv_magsac"};
constexpr double NS_PER_US = 1000.0;
constexpr double PIECE_PAIRS = 1600.0; /* pairs of the piece cases */
constexpr double PERCENT = 100.0;
constexpr int32_t GOAL_SIZE = 1600; /* pairs or rows of the OpenCV and whole-frame goals */
constexpr int32_t GOAL_BOUND_SIZES[] = {400, 1600};
constexpr int32_t GOAL_OUTLIER_PERCENTS[] = {50, 70};
constexpr double GOAL_BOUND_RATIO = 1.3;     /* estimator / lower bound, per iteration */
constexpr double GOAL_CV_RANSAC_RATIO = 0.1; /* estimator / cv RANSAC */
constexpr double GOAL_CV_OTHER_RATIO = 0.25; /* estimator / RHO and MAGSAC */
constexpr double FAILED_CENTRE_ERROR = 10.0; /* pixels: a baseline this far off found no model of the pairs */
constexpr double GOAL_CENTRE_SLACK = 1.0;    /* matching-image pixels beyond OpenCV's centre error */
constexpr double GOAL_FRAME_RATIO = 0.15;    /* whole frame / cv RANSAC on the same rows */
constexpr double GOAL_FILTER_RATIO = 0.25;   /* filter chain / estimator on the same frame */
// A fraction, as FitLine returns it; LinearFit multiplies it by 100 just for the printed text.
constexpr double LINEAR_TOLERANCE = 0.1;     /* largest deviation of a time from the line a + b N fitted to all sizes */
// Has to equal what FrameName("process", "simulator", rows) produces up to the row count, final
// slash included, because the rest of the name is parsed as a number.
constexpr const char *SIMULATOR_PROCESS = "Frame/process/simulator/";
constexpr double GOAL_SAMPLING_NS = 200.0;       /* sampling until a sample passes, 70 % outliers */
constexpr double GOAL_FIT_NS = 100.0;            /* exact fit of one sample */
constexpr double GOAL_WIDE_RATIO = 1.2;          /* four-lane kernel / bare vector loop, per pair */
constexpr double GOAL_PAIRED_RATIO = 0.6;        /* two-lane kernel / scalar kernel, per pair */
constexpr double GOAL_VECTOR_BOUND_RATIO = 1.15; /* estimator / vector bound at N = 1600 */
constexpr int32_t GOAL_CV_SIZES[] = {400, 1600}; /* sizes at which the estimator must beat OpenCV */
constexpr double GOAL_ORDINARY_US = 20.0;        /* Process on an ordinary frame */
constexpr double GOAL_WORST_US = 150.0;          /* Process on the worst-case frame */
/* RHO at this outlier share is no goal: the estimator runs its whole budget there at its floor (benchmarks_intro.md).
 */
constexpr const char *RHO_METHOD = "cv_rho";
// Compared for equality with a case's outlier share: at 50 % RHO keeps its goal, at 70 % it is
// left out of the verdicts and reported by PrintRhoFloor instead.
constexpr int32_t RHO_FLOOR_OUTLIER_PERCENT = 70;

// Tells a measured spread from the default one that TimeSpread and RatioSpread return for a
// missing case. The upper end needs no test, since SpreadOf sorts its values and high is then at
// least low. It is handed to std::all_of by name, so it has to stay a single function without
// overloads.
bool Known(const Spread &s)
{
    return s.median >= 0.0 && s.low >= 0.0;
}

/* "0.807 (0.750-0.860)": the median and the range of the repetitions; one repetition has no range. */
std::string SpreadText(const Spread &s, int digits)
{
    if (!Known(s)) {
        return "-";
    }
    const std::string median = Fixed(s.median, digits);
    // The ends are compared before rounding, so repetitions of 0.8071 and 0.8072 still print a
    // range, as "0.807 (0.807-0.807)".
    return s.low == s.high ? median : median + " (" + Fixed(s.low, digits) + "-" + Fixed(s.high, digits) + ")";
}

/* For a goal value <= goal: met when every repetition meets it, NOT met when none does, else within noise. */
const char *SpreadVerdict(const Spread &s, double goal)
{
    if (!Known(s)) {
        return "not measured";
    }
    // With a goal of 1.3, a range of 1.1 to 1.2 is met, 1.25 to 1.35 is within noise and 1.31 to
    // 1.4 is NOT met. A value equal to the goal counts as meeting it.
    if (s.high <= goal) {
        return "met";
    }
    return s.low > goal ? "NOT met" : "within noise";
}

/* The largest of several spreads at each end, for a goal on the worst of several cases. */
Spread Largest(const std::vector<Spread> &spreads)
{
    // Each field is maximised on its own, so the result may mix cases: (median 1.2, 1.1 to 1.3)
    // and (1.15, 1.12 to 1.4) give 1.2, 1.12 to 1.4. A missing case would vanish behind the
    // measured ones, which is why callers first check that all spreads are known.
    Spread largest;
    for (const Spread &s : spreads) {
        largest.median = std::max(largest.median, s.median);
        largest.low = std::max(largest.low, s.low);
        largest.high = std::max(largest.high, s.high);
    }
    return largest;
}

/* The least-squares line t = a + b N through the points, and the largest relative deviation of a point from it. */
struct LineFit {
    double offset;
    double slope;
    double worstDeviation;
};

LineFit FitLine(const std::vector<double> &xs, const std::vector<double> &ys)
{
    const double n = static_cast<double>(xs.size());
    double sx = 0.0;
    double sy = 0.0;
    double sxx = 0.0;
    double sxy = 0.0;
    for (size_t i = 0; i < xs.size(); ++i) {
        sx += xs[i];
        sy += ys[i];
        sxx += xs[i] * xs[i];
        sxy += xs[i] * ys[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    double worst = 0.0;
    for (size_t i = 0; i < xs.size(); ++i) {
        // Relative to the measured time and not in microseconds, so that a misfit at a small N
        // weighs as much as one at a large N.
        worst = std::max(worst, std::fabs(ys[i] - (offset + slope * xs[i])) / ys[i]);
    }
    return {offset, slope, worst};
}

/* Median, smallest and largest of a list of values (not empty). */
Spread SpreadOf(std::vector<double> values)
{
    // The list is taken by value, so sorting leaves the caller's repetitions in their order, which
    // RatioSpread and LinearFit depend on to match them by index.
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count has no middle value, so the two around the middle are averaged: 3, 5, 7, 20
    // gives 6, while 3, 5, 20 gives 5.
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    return {median, values.front(), values.back()};
}

// Builds, for example, "Estimator/tresk/1600/70". The text is the lookup key, so it has to match
// the name under which the case ran; any difference reads as a case that was not measured.
std::string EstimatorName(const std::string &what, int32_t size, int32_t outlierPercent)
{
    return "Estimator/" + what + "/" + std::to_string(size) + "/" + std::to_string(outlierPercent);
}

// Builds, for example, "Frame/process/worst/1600". PrintFrameTable and PrintFrameSpeedGoals also
// take such names apart again, so a change of layout has to reach their prefixes too.
std::string FrameName(const std::string &what, const std::string &kind, int32_t rows)
{
    return "Frame/" + what + "/" + kind + "/" + std::to_string(rows);
}

/* The cases of one estimator row: tresk, the two lower bounds when `withBounds`, and the OpenCV methods. */
std::vector<std::string> EstimatorNames(int32_t size, int32_t outlierPercent, bool withBounds)
{
    // The list serves to decide whether a row is worth printing: one measured case is enough. The
    // error table has no bound columns and passes false, so a run of the bounds alone adds no row
    // there.
    std::vector<std::string> names = {EstimatorName("tresk", size, outlierPercent)};
    if (withBounds) {
        names.push_back(EstimatorName("bound", size, outlierPercent));
        names.push_back(EstimatorName("bound_lanes", size, outlierPercent));
    }
    for (const char *method : CV_METHODS) {
        names.push_back(EstimatorName(method, size, outlierPercent));
    }
    return names;
}

/* The heading (title and header lines) and the rows; nothing at all when no row was measured. */
void PrintTable(std::ostream &out, const std::string &heading, const std::vector<std::string> &rows)
{
    // Callers collect their rows first and hand over the heading as text, because they can't know
    // before the loops end whether a single row exists. Each row brings its own line end.
    if (rows.empty()) {
        return;
    }
    out << heading;
    for (const std::string &row : rows) {
        out << row;
    }
}

} // namespace

// Scales each repetition before taking the spread, so that the range is in the same unit as the
// median: with a scale of 1000, 0.02 us becomes 20 ns. A missing case gives the default Spread,
// which Known rejects.
Spread TableReporter::TimeSpread(const std::string &name, double scale) const
{
    const auto found = repetitions_.find(name);
    // The empty list is turned away here because SpreadOf reads its first and last element.
    if (Time(name) <= 0.0 || found == repetitions_.end() || found->second.empty()) {
        return {};
    }
    std::vector<double> scaled;
    for (double time : found->second) {
        scaled.push_back(time * scale);
    }
    return SpreadOf(scaled);
}

Spread TableReporter::RatioSpread(const std::string &numerator, const std::string &denominator) const
{
    const auto top = repetitions_.find(numerator);
    const auto bottom = repetitions_.find(denominator);
    if (Time(numerator) <= 0.0 || Time(denominator) <= 0.0 || top == repetitions_.end() ||
        bottom == repetitions_.end()) {
        return {};
    }
    std::vector<double> ratios;
    // With unequal numbers of repetitions the surplus ones have no partner and are left out.
    for (size_t i = 0; i < std::min(top->second.size(), bottom->second.size()); ++i) {
        ratios.push_back(top->second[i] / bottom->second[i]);
    }
    return ratios.empty() ? Spread {} : SpreadOf(ratios);
}

std::string TableReporter::RatioCell(const std::string &numerator, const std::string &denominator) const
{
    return SpreadText(RatioSpread(numerator, denominator), 3);
}

// One row for each pair of size and outlier share that has a measured case. Plain cells show
// median times, and the ratio cells carry a range because they go through RatioSpread.
void TableReporter::PrintEstimatorTable() const
{
    std::ostringstream heading;
    heading
        << "\n### Estimator: FindHomoByRansac beside the lower bound and cv::findHomography (threshold 3 px, budget "
           "200), microseconds\n\n"
        << "| N | outliers % | iterations | tresk | ns / pair / iteration | bound | tresk / bound | vector bound | "
           "tresk / "
           "vector bound | cv RANSAC | cv RHO | cv USAC_FAST | cv USAC_MAGSAC | tresk / RANSAC | tresk / RHO | tresk / "
           "MAGSAC |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    std::vector<std::string> rows;
    for (int32_t size : ESTIMATOR_SIZES) {
        for (int32_t outliers : OUTLIER_PERCENTS) {
            if (!AnyMeasured(EstimatorNames(size, outliers, true))) {
                continue;
            }
            std::ostringstream out;
            const double tresk = Time(EstimatorName("tresk", size, outliers));
            const double iterations = Counter(EstimatorName("tresk", size, outliers), "iters");
            // Microseconds to nanoseconds, then shared among all pair visits: 320 us for 200
            // iterations over 1600 pairs is 320000 ns over 320000 visits, or 1 ns.
            const double perPair = tresk * NS_PER_US / (iterations * size);
            const double bound = Time(EstimatorName("bound", size, outliers));
            const double vectorBound = Time(EstimatorName("bound_lanes", size, outliers));
            const std::string treskName = EstimatorName("tresk", size, outliers);
            out << "| " << size << " | " << outliers << " | " << Fixed(iterations, 0) << " | " << Fixed(tresk, 1)
                << " | " << Fixed(perPair, 2) << " | " << Fixed(bound, 1) << " | "
                << RatioCell(treskName, EstimatorName("bound", size, outliers)) << " | " << Fixed(vectorBound, 1)
                << " | " << RatioCell(treskName, EstimatorName("bound_lanes", size, outliers));
            // The header names the OpenCV columns in the order of CV_METHODS, so reordering or
            // extending that array means changing the headings here and in PrintErrorTable.
            for (const char *method : CV_METHODS) {
                out << " | " << Fixed(Time(EstimatorName(method, size, outliers)), 1);
            }
            // USAC_FAST shows its time above but has no ratio column.
            out << " | " << RatioCell(treskName, EstimatorName("cv_ransac", size, outliers)) << " | "
                << RatioCell(treskName, EstimatorName("cv_rho", size, outliers)) << " | "
                << RatioCell(treskName, EstimatorName("cv_magsac", size, outliers)) << " |\n";
            rows.push_back(out.str());
        }
    }
    PrintTable(GetOutputStream(), heading.str(), rows);
}

// Takes the "centre_err" counter of each case instead of its time, so the cells are single values
// without a range.
void TableReporter::PrintErrorTable() const
{
    std::ostringstream heading;
    heading << "\n### Centre error: the matching-image centre projected by the result against the true homography, "
               "pixels\n\n"
            << "| N | outliers % | tresk | cv RANSAC | cv RHO | cv USAC_FAST | cv USAC_MAGSAC |\n"
            << "|---|---|---|---|---|---|---|\n";
    std::vector<std::string> rows;
    for (int32_t size : ESTIMATOR_SIZES) {
        for (int32_t outliers : OUTLIER_PERCENTS) {
            if (!AnyMeasured(EstimatorNames(size, outliers, false))) {
                continue;
            }
            std::ostringstream out;
            out << "| " << size << " | " << outliers << " | "
                << Fixed(Counter(EstimatorName("tresk", size, outliers), "centre_err"), 3);
            for (const char *method : CV_METHODS) {
                out << " | " << Fixed(Counter(EstimatorName(method, size, outliers), "centre_err"), 3);
            }
            out << " |\n";
            rows.push_back(out.str());
        }
    }
    PrintTable(GetOutputStream(), heading.str(), rows);
}

// Writes straight to the output, without collecting rows, because each of its two tables has
// exactly one. They are guarded separately: a run of the kernels alone prints the second table and
// not the first.
void TableReporter::PrintPieceTable() const
{
    std::ostream &out = GetOutputStream();
    // Part of the case names as well as of the printed headings, so both follow when the constant
    // changes.
    const std::string hard = std::to_string(SCALING_OUTLIER_PERCENT);
    if (AnyMeasured(
            {"Piece/draws/0", "Piece/draws/" + hard, "Piece/sampling/0", "Piece/sampling/" + hard, "Piece/solve"})) {
        // Mind the names: the "draws" cases fill the columns for sampling alone, and the
        // "sampling" cases fill those that include the exact fit.
        out << "\n### Fixed cost of an iteration (N = " << PIECE_PAIRS << "), nanoseconds\n\n"
            << "| sampling until a sample passes, 0 % outliers | the same, " << hard
            << " % outliers | sampling and exact fit (RunRANSAC), 0 % | the same, " << hard
            << " % | exact fit of one sample (" << hard << " % outliers) |\n"
            << "|---|---|---|---|---|\n"
            << "| " << Fixed(Time("Piece/draws/0") * NS_PER_US, 0) << " | "
            << Fixed(Time("Piece/draws/" + hard) * NS_PER_US, 0) << " | "
            << Fixed(Time("Piece/sampling/0") * NS_PER_US, 0) << " | "
            << Fixed(Time("Piece/sampling/" + hard) * NS_PER_US, 0) << " | "
            << Fixed(Time("Piece/solve") * NS_PER_US, 0) << " |\n";
    }
    if (!AnyMeasured(
            {"Piece/kernel/scalar", "Piece/kernel/paired", "Piece/kernel/wide", "Piece/bound", "Piece/bound_lanes"})) {
        return;
    }
    // Takes the microseconds of a whole pass to nanoseconds per pair: 1000 / 1600 is 0.625, so a
    // pass of 0.8 us is 0.5 ns per pair. It holds only while the piece cases run on that number of
    // pairs.
    const double perPair = NS_PER_US / PIECE_PAIRS;
    out << "\n### Scoring pass per pair (N = " << PIECE_PAIRS << ", " << hard
        << " % outliers; the search's pass: count and verdicts, no early stop), nanoseconds\n\n"
        << "| scalar kernel | two-lane kernel | four-lane AVX2 kernel | bare loop, scalar | bare loop, vector | "
           "two-lane / scalar kernel | four-lane kernel / bare vector loop |\n"
        << "|---|---|---|---|---|---|---|\n"
        << "| " << Fixed(Time("Piece/kernel/scalar") * perPair, 2) << " | "
        << Fixed(Time("Piece/kernel/paired") * perPair, 2) << " | " << Fixed(Time("Piece/kernel/wide") * perPair, 2)
        << " | " << Fixed(Time("Piece/bound") * perPair, 2) << " | " << Fixed(Time("Piece/bound_lanes") * perPair, 2)
        << " | " << RatioCell("Piece/kernel/paired", "Piece/kernel/scalar") << " | "
        << RatioCell("Piece/kernel/wide", "Piece/bound_lanes") << " |\n";
}

// Puts two series side by side for each size, the estimator with its bound and the whole
// worst-case frame; a size is printed when at least one of the three cases ran.
void TableReporter::PrintScalingTable() const
{
    std::ostringstream heading;
    heading << "\n### Scaling in N: the first N pairs of the 1600-pair set with " << SCALING_OUTLIER_PERCENT
            << " % outliers (the budget is never cut); whole worst-case frame on its first N rows\n\n"
            << "| N | iterations | tresk us | tresk ns / pair / iteration | bound ns / pair / iteration | Process us | "
               "Process ns / row |\n"
            << "|---|---|---|---|---|---|---|\n";
    std::vector<std::string> rows;
    for (int32_t size : SCALING_SIZES) {
        const std::string tresk = "Scaling/tresk/" + std::to_string(size);
        const std::string bound = "Scaling/bound/" + std::to_string(size);
        if (!AnyMeasured({tresk, bound, FrameName("process", "worst", size)})) {
            continue;
        }
        std::ostringstream out;
        const double iterations = Counter(tresk, "iters");
        // Already divided by 1000, so that microseconds over work come out in nanoseconds per pair
        // and iteration: 200 iterations of 400 pairs make 80, and 120 us over 80 is 1.5 ns. The
        // bound's time is divided by the same figure, taken from the estimator's iterations, which
        // keeps the two columns comparable.
        const double work = iterations * size / NS_PER_US;
        const double frame = Time(FrameName("process", "worst", size));
        out << "| " << size << " | " << Fixed(iterations, 0) << " | " << Fixed(Time(tresk), 1) << " | "
            << Ratio(Time(tresk), work) << " | " << Ratio(Time(bound), work) << " | " << Fixed(frame, 1) << " | "
            << Ratio(frame * NS_PER_US, size) << " |\n";
        rows.push_back(out.str());
    }
    PrintTable(GetOutputStream(), heading.str(), rows);
}

// First lists the frames as pairs of kind and row count, then builds the four case names of each
// frame from its pair. Iterations, filtered pairs and allocations are counters of the process
// case.
void TableReporter::PrintFrameTable() const
{
    std::ostringstream heading;
    heading
        << "\n### Whole frame: exported Process (filter path), microseconds\n\n"
        << "| frame | rows | filtered pairs | iterations | Process | share of 33 ms | cv RANSAC on the rows | Process "
           "/ cv RANSAC | filter chain | estimator | filter / estimator | allocations per frame | bytes |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    std::vector<std::pair<std::string, int32_t>> frames;
    for (int32_t rows : FRAME_ROWS) {
        frames.emplace_back("worst", rows);
    }
    frames.emplace_back("synthetic", TYPICAL_ROWS);
    // The simulator's row count is not a constant here but part of the case name, so it is read
    // back from the measured runs: "Frame/process/simulator/812" gives 812, from which FrameName
    // rebuilds the same key. Searching backwards from position 0 makes rfind a prefix test.
    for (const auto &entry : runs_) {
        if (entry.first.rfind(SIMULATOR_PROCESS, 0) == 0) {
            frames.emplace_back("simulator", std::stoi(entry.first.substr(std::string(SIMULATOR_PROCESS).size())));
        }
    }
    std::vector<std::string> lines;
    for (const auto &[kind, rows] : frames) {
        const std::string process = FrameName("process", kind, rows);
        if (!AnyMeasured({process, FrameName("cv_ransac", kind, rows), FrameName("filter", kind, rows),
                          FrameName("estimator", kind, rows)})) {
            continue;
        }
        std::ostringstream out;
        const double time = Time(process);
        const double cv = Time(FrameName("cv_ransac", kind, rows));
        const double filter = Time(FrameName("filter", kind, rows));
        const double estimator = Time(FrameName("estimator", kind, rows));
        out << "| " << kind << " | " << rows << " | " << Fixed(Counter(process, "filtered"), 0) << " | "
            << Fixed(Counter(process, "iters"), 0) << " | " << Fixed(time, 1) << " | "
            << Fixed(time / FRAME_BUDGET_US * PERCENT, 2) << " % | " << Fixed(cv, 1) << " | "
            << RatioCell(process, FrameName("cv_ransac", kind, rows)) << " | " << Fixed(filter, 1) << " | "
            << Fixed(estimator, 1) << " | "
            << RatioCell(FrameName("filter", kind, rows), FrameName("estimator", kind, rows)) << " | "
            << Fixed(Counter(process, "allocs"), 0) << " | " << Fixed(Counter(process, "alloc_bytes"), 0) << " |\n";
        lines.push_back(out.str());
    }
    PrintTable(GetOutputStream(), heading.str(), lines);
}

// Covers the goals against the scalar bound at two sizes, then one long line per outlier share
// against OpenCV. That line is put together in steps, and its line end comes with the centre
// error.
void TableReporter::PrintEstimatorGoals(std::ostream &out) const
{
    for (int32_t size : GOAL_BOUND_SIZES) {
        std::vector<Spread> ratios;
        for (int32_t outliers : OUTLIER_PERCENTS) {
            ratios.push_back(
                RatioSpread(EstimatorName("tresk", size, outliers), EstimatorName("bound", size, outliers)));
        }
        // A size is judged only when all its outlier shares were measured, because the line claims
        // the worst of them.
        if (!std::all_of(ratios.begin(), ratios.end(), Known)) {
            continue;
        }
        const Spread worst = Largest(ratios);
        out << "- estimator per iteration / lower bound at N = " << size << ": at most " << SpreadText(worst, 3)
            << " over the outlier shares (goal <= " << GOAL_BOUND_RATIO
            << "): " << SpreadVerdict(worst, GOAL_BOUND_RATIO) << "\n";
    }
    for (int32_t outliers : GOAL_OUTLIER_PERCENTS) {
        const std::string tresk = EstimatorName("tresk", GOAL_SIZE, outliers);
        if (!AllMeasured({tresk, EstimatorName("cv_ransac", GOAL_SIZE, outliers),
                          EstimatorName("cv_rho", GOAL_SIZE, outliers),
                          EstimatorName("cv_magsac", GOAL_SIZE, outliers)})) {
            continue;
        }
        const Spread ransac = RatioSpread(tresk, EstimatorName("cv_ransac", GOAL_SIZE, outliers));
        out << "- N = " << GOAL_SIZE << ", " << outliers << " % outliers: tresk / cv RANSAC " << SpreadText(ransac, 3)
            << " (goal <= " << GOAL_CV_RANSAC_RATIO << "): " << SpreadVerdict(ransac, GOAL_CV_RANSAC_RATIO);
        for (const char *method : {"cv_rho", "cv_magsac"}) {
            const std::string other = EstimatorName(method, GOAL_SIZE, outliers);
            const Spread ratio = RatioSpread(tresk, other);
            out << "; tresk / " << method << " " << SpreadText(ratio, 3);
            // The method is turned into a std::string so that the text is compared and not two
            // pointers. The continue leaves just this method's verdict out; the ratio itself is
            // already printed.
            if (std::string(method) == RHO_METHOD && outliers == RHO_FLOOR_OUTLIER_PERCENT) {
                out << " (no goal: the estimator's floor, see the RHO line)";
                continue;
            }
            out << " (goal <= " << GOAL_CV_OTHER_RATIO << "): ";
            // A baseline that found no model may have been quick for that reason, so its time is
            // no measure to be judged against.
            if (Counter(other, "centre_err") > FAILED_CENTRE_ERROR) {
                out << "no comparison, " << method << " failed (centre error " << Fixed(Counter(other, "centre_err"), 1)
                    << " px)";
            } else {
                out << SpreadVerdict(ratio, GOAL_CV_OTHER_RATIO);
            }
        }
        const double error = Counter(tresk, "centre_err");
        // The smallest of the three errors decides: with baselines at 0.3, 0.5 and 0.2 px the
        // estimator may be off by up to 1.2 px.
        bool close = true;
        for (const char *method : {"cv_ransac", "cv_rho", "cv_magsac"}) {
            close =
                close && error <= Counter(EstimatorName(method, GOAL_SIZE, outliers), "centre_err") + GOAL_CENTRE_SLACK;
        }
        out << "; centre error " << Fixed(error, 3) << " px, within 1 px of theirs: " << Verdict(close) << "\n";
    }
}

// Each line has its own condition, so a partial run still reports the goals it can judge.
void TableReporter::PrintFrameGoals(std::ostream &out) const
{
    const std::string process = FrameName("process", "worst", GOAL_SIZE);
    if (AllMeasured({process, FrameName("cv_ransac", "worst", GOAL_SIZE)})) {
        const Spread ratio = RatioSpread(process, FrameName("cv_ransac", "worst", GOAL_SIZE));
        out << "- worst-case frame (" << GOAL_SIZE << " rows): Process / cv RANSAC " << SpreadText(ratio, 3)
            << " (goal <= " << GOAL_FRAME_RATIO << "): " << SpreadVerdict(ratio, GOAL_FRAME_RATIO) << "; "
            << Fixed(Time(process), 1) << " us = " << Fixed(Time(process) / FRAME_BUDGET_US * PERCENT, 2)
            << " % of a 33 ms frame\n";
    }
    const Spread filter =
        RatioSpread(FrameName("filter", "worst", GOAL_SIZE), FrameName("estimator", "worst", GOAL_SIZE));
    if (Known(filter)) {
        out << "- filter chain / estimator on the worst-case frame: " << SpreadText(filter, 3)
            << " (goal <= " << GOAL_FILTER_RATIO << "): " << SpreadVerdict(filter, GOAL_FILTER_RATIO) << "\n";
    }
    // The names are built in the order of the size arrays passed below, because LinearFit pairs
    // the two lists by index.
    std::vector<std::string> estimatorNames;
    std::vector<std::string> frameNames;
    for (int32_t size : SCALING_SIZES) {
        estimatorNames.push_back("Scaling/tresk/" + std::to_string(size));
    }
    for (int32_t rows : FRAME_ROWS) {
        frameNames.push_back(FrameName("process", "worst", rows));
    }
    std::vector<std::string> fits;
    // Both fits are computed before the loop starts, and one without enough points comes back as
    // an empty string and is dropped.
    for (const std::string &fit : {LinearFit("estimator", estimatorNames,
                                             std::vector<int32_t>(std::begin(SCALING_SIZES), std::end(SCALING_SIZES))),
                                   LinearFit("worst-case frame", frameNames,
                                             std::vector<int32_t>(std::begin(FRAME_ROWS), std::end(FRAME_ROWS)))}) {
        if (!fit.empty()) {
            fits.push_back(fit);
        }
    }
    for (size_t i = 0; i < fits.size(); ++i) {
        // Joins the fits into one line: the first gets the title, later ones a semicolon, and the
        // last the line end. A single fit gets both title and line end.
        out << (i == 0 ? "- linear in N: " : "; ") << fits[i] << (i + 1 == fits.size() ? "\n" : "");
    }
    if (AllMeasured({process})) {
        out << "- heap allocations per steady-state frame: " << Fixed(Counter(process, "allocs"), 0)
            << " (worst case)\n";
    }
}

// Expects names and sizes of equal length, matched by index, and returns an empty string when
// fewer than two cases were measured. The printed line comes from the medians, while the verdict
// comes from the deviations of the single repetitions.
std::string TableReporter::LinearFit(const std::string &label, const std::vector<std::string> &names,
                                     const std::vector<int32_t> &sizes) const
{
    /* The line through the medians, and the largest deviation of the line through each repetition's times. */
    std::vector<double> xs;
    std::vector<double> ys;
    // Points into repetitions_ instead of copying the times; this holds because nothing here
    // changes that map. The three lists grow together, so an unmeasured size is missing from all
    // of them and the indices still agree.
    std::vector<const std::vector<double> *> repetitions;
    for (size_t i = 0; i < names.size(); ++i) {
        const auto found = repetitions_.find(names[i]);
        if (Time(names[i]) > 0.0 && found != repetitions_.end()) {
            xs.push_back(static_cast<double>(sizes[i]));
            ys.push_back(Time(names[i]));
            repetitions.push_back(&found->second);
        }
    }
    // One point does not determine a line, and FitLine would divide by zero. The check also makes
    // front() below valid.
    if (xs.size() < 2) {
        return "";
    }
    const LineFit median = FitLine(xs, ys);
    std::vector<double> deviations;
    // Cut to the shortest case, since repetition r is used only if each size has one.
    size_t count = repetitions.front()->size();
    for (const std::vector<double> *times : repetitions) {
        count = std::min(count, times->size());
    }
    // Takes repetition r of each size as one set of points and fits a line of its own to it, so
    // the deviation gets a range like any other measured value.
    for (size_t r = 0; r < count; ++r) {
        std::vector<double> times;
        for (const std::vector<double> *caseTimes : repetitions) {
            times.push_back((*caseTimes)[r]);
        }
        deviations.push_back(FitLine(xs, times).worstDeviation);
    }
    const Spread worst = deviations.empty() ? Spread {} : SpreadOf(deviations);
    // For the text only: a deviation of 0.042 prints as 4.2 %, while the verdict compares 0.042
    // with 0.1.
    const Spread percent {worst.median * PERCENT, worst.low * PERCENT, worst.high * PERCENT};
    // The offset stays in microseconds and the slope is shown in nanoseconds: 0.07 us per pair
    // prints as 70.0 ns x N.
    return label + " " + Fixed(median.offset, 1) + " us + " + Fixed(median.slope * NS_PER_US, 1) +
           " ns x N, largest deviation " + SpreadText(percent, 1) + " % (within " +
           Fixed(LINEAR_TOLERANCE * PERCENT, 0) + " %: " + SpreadVerdict(worst, LINEAR_TOLERANCE) + ")";
}

// Absolute goals in nanoseconds come first, then two ratios between kernels. A case that was not
// measured takes away its own line and no other.
void TableReporter::PrintPieceGoals(std::ostream &out) const
{
    const std::string hard = std::to_string(SCALING_OUTLIER_PERCENT);
    const Spread draws = TimeSpread("Piece/draws/" + hard, NS_PER_US);
    const Spread sampling = TimeSpread("Piece/sampling/" + hard, NS_PER_US);
    if (Known(draws)) {
        out << "- sampling until a sample passes, " << hard << " % outliers: " << SpreadText(draws, 0)
            << " ns (goal <= " << Fixed(GOAL_SAMPLING_NS, 0) << "): " << SpreadVerdict(draws, GOAL_SAMPLING_NS);
        // Stands inside the sampling line, so it appears only together with it. It is held to the
        // same limit although it includes the exact fit as well.
        if (Known(sampling)) {
            out << "; with its exact fit (RunRANSAC) " << SpreadText(sampling, 0)
                << " ns: " << SpreadVerdict(sampling, GOAL_SAMPLING_NS);
        }
        out << "\n";
    }
    const Spread solve = TimeSpread("Piece/solve", NS_PER_US);
    if (Known(solve)) {
        out << "- exact fit of one sample: " << SpreadText(solve, 0) << " ns (goal <= " << Fixed(GOAL_FIT_NS, 0)
            << "): " << SpreadVerdict(solve, GOAL_FIT_NS) << "\n";
    }
    const Spread wide = RatioSpread("Piece/kernel/wide", "Piece/bound_lanes");
    if (Known(wide)) {
        out << "- four-lane kernel / bare vector loop: " << SpreadText(wide, 3) << " (goal <= " << GOAL_WIDE_RATIO
            << "): " << SpreadVerdict(wide, GOAL_WIDE_RATIO) << "\n";
    }
    const Spread paired = RatioSpread("Piece/kernel/paired", "Piece/kernel/scalar");
    if (Known(paired)) {
        out << "- two-lane kernel / scalar kernel (the two-lane kernel chosen explicitly): " << SpreadText(paired, 3)
            << " (goal <= " << GOAL_PAIRED_RATIO << "): " << SpreadVerdict(paired, GOAL_PAIRED_RATIO) << "\n";
    }
}

// Judges the vector bound here and leaves the comparison with OpenCV and the RHO report to two
// helpers, which decide for themselves whether they have anything to print.
void TableReporter::PrintEstimatorSpeedGoals(std::ostream &out) const
{
    std::vector<Spread> bounds;
    for (int32_t outliers : OUTLIER_PERCENTS) {
        bounds.push_back(RatioSpread(EstimatorName("tresk", GOAL_SIZE, outliers),
                                     EstimatorName("bound_lanes", GOAL_SIZE, outliers)));
    }
    // As with the scalar bound, one missing outlier share drops the line, since the worst case
    // could be the missing one.
    if (std::all_of(bounds.begin(), bounds.end(), Known)) {
        const Spread worst = Largest(bounds);
        out << "- estimator / vector bound at N = " << GOAL_SIZE << ": at most " << SpreadText(worst, 3)
            << " over the outlier shares (goal <= " << GOAL_VECTOR_BOUND_RATIO
            << "): " << SpreadVerdict(worst, GOAL_VECTOR_BOUND_RATIO) << "\n";
    }
    PrintOpenCvSpeedGoal(out);
    PrintRhoFloor(out);
}

// Folds all comparisons of size, outlier share and method into one verdict, and lists by name
// those in which the estimator is not clearly ahead.
void TableReporter::PrintOpenCvSpeedGoal(std::ostream &out) const
{
    std::vector<std::string> notAhead;
    bool any = false;
    bool behind = false;
    for (int32_t size : GOAL_CV_SIZES) {
        for (int32_t outliers : OUTLIER_PERCENTS) {
            for (const char *method : CV_METHODS) {
                const std::string other = EstimatorName(method, size, outliers);
                const Spread ratio = RatioSpread(EstimatorName("tresk", size, outliers), other);
                const bool rhoFloor = std::string(method) == RHO_METHOD && outliers == RHO_FLOOR_OUTLIER_PERCENT;
                // Left out of the verdict altogether: unmeasured pairs, RHO at its floor share,
                // and methods whose centre error shows that they found no model. If nothing
                // remains, no line is printed.
                if (!Known(ratio) || rhoFloor || Counter(other, "centre_err") > FAILED_CENTRE_ERROR) {
                    continue;
                }
                any = true;
                // The slowest repetition decides whether a comparison is listed, the fastest
                // whether it is lost: 0.9 to 1.1 is listed as noise, 1.05 to 1.2 sets behind.
                // Equal times count as not ahead.
                if (ratio.high >= 1.0) {
                    behind = behind || ratio.low >= 1.0;
                    notAhead.push_back(std::to_string(size) + "/" + std::to_string(outliers) + " % " + method + " " +
                                       SpreadText(ratio, 3));
                }
            }
        }
    }
    if (!any) {
        return;
    }
    out << "- estimator faster than every OpenCV method that finds the model (centre error within "
        << Fixed(FAILED_CENTRE_ERROR, 0) << " px), N = 400 and 1600, every outlier share (RHO at "
        << RHO_FLOOR_OUTLIER_PERCENT << " % below), in every repetition: ";
    if (notAhead.empty()) {
        out << "met\n";
        return;
    }
    // A single comparison lost in all repetitions makes the whole line NOT met, even if the other
    // entries are only within noise.
    out << (behind ? "NOT met" : "within noise") << ", tresk / theirs:";
    for (const std::string &entry : notAhead) {
        out << " " << entry;
    }
    out << "\n";
}

// Reports where the estimator stands against RHO without a verdict, and explains its time through
// the distance to the vector bound and the fixed cost of its iterations.
void TableReporter::PrintRhoFloor(std::ostream &out) const
{
    const std::string fixedCost = "Piece/sampling/" + std::to_string(RHO_FLOOR_OUTLIER_PERCENT);
    std::string line;
    for (int32_t size : GOAL_CV_SIZES) {
        const std::string tresk = EstimatorName("tresk", size, RHO_FLOOR_OUTLIER_PERCENT);
        const Spread rho = RatioSpread(tresk, EstimatorName(RHO_METHOD, size, RHO_FLOOR_OUTLIER_PERCENT));
        const Spread scoring = RatioSpread(tresk, EstimatorName("bound_lanes", size, RHO_FLOOR_OUTLIER_PERCENT));
        // Both ratios go into the same sentence, so a size lacking either of them is skipped.
        if (!Known(rho) || !Known(scoring)) {
            continue;
        }
        // The same reading of the range as in PrintOpenCvSpeedGoal: 0.8 to 0.95 is ahead, 1.0 to
        // 1.2 is behind, 0.9 to 1.1 is within noise.
        const char *standing = rho.high < 1.0 ? "ahead" : (rho.low >= 1.0 ? "behind" : "within noise");
        line += (line.empty() ? "" : "; ") + std::string("N = ") + std::to_string(size) + " tresk / RHO " +
                SpreadText(rho, 3) + " " + standing + ", tresk / vector bound " + SpreadText(scoring, 3);
        if (Time(fixedCost) > 0.0) {
            // The piece case is the time of one iteration's sampling and fit, in microseconds, so
            // the product needs no conversion: 200 iterations at 0.15 us are 30 us.
            const double fixed = Counter(tresk, "iters") * Time(fixedCost);
            line += ", the iterations' fixed cost " + Fixed(fixed, 1) + " us of " + Fixed(Time(tresk), 1) + " us";
        }
    }
    if (!line.empty()) {
        out << "- RHO at " << RHO_FLOOR_OUTLIER_PERCENT
            << " % outliers, no goal (the estimator's floor: the whole budget, each iteration's fixed cost and a "
               "scoring pass near the vector bound; see the introduction): "
            << line << "\n";
    }
}

void TableReporter::PrintFrameSpeedGoals(std::ostream &out) const
{
    std::vector<std::string> ordinary;
    // Goes through the measured runs because the simulator's name contains a row count not known
    // here. The synthetic frame is matched by its full name, the simulator's by prefix.
    for (const auto &entry : runs_) {
        const bool synthetic = entry.first == FrameName("process", "synthetic", TYPICAL_ROWS);
        if (synthetic || entry.first.rfind(SIMULATOR_PROCESS, 0) == 0) {
            ordinary.push_back(entry.first);
        }
    }
    if (!ordinary.empty()) {
        out << "- ordinary frames (goal <= " << Fixed(GOAL_ORDINARY_US, 0) << " us):";
        for (const std::string &name : ordinary) {
            const Spread time = TimeSpread(name, 1.0);
            // Drops the common prefix, so "Frame/process/simulator/812" is printed as
            // "simulator/812 rows".
            out << " " << name.substr(std::string("Frame/process/").size()) << " rows " << SpreadText(time, 1) << " us "
                << SpreadVerdict(time, GOAL_ORDINARY_US) << ";";
        }
        out << "\n";
    }
    // An absolute limit for the same frame that PrintFrameGoals judges relative to OpenCV; the
    // scale of 1.0 keeps microseconds.
    const Spread worst = TimeSpread(FrameName("process", "worst", GOAL_SIZE), 1.0);
    if (Known(worst)) {
        out << "- worst-case frame (" << GOAL_SIZE << " rows): " << SpreadText(worst, 1)
            << " us (goal <= " << Fixed(GOAL_WORST_US, 0) << "): " << SpreadVerdict(worst, GOAL_WORST_US) << "\n";
    }
}

void TableReporter::PrintGoals() const
{
    // The goal printers write to a buffer so that the heading appears only when at least one of
    // them had something to say.
    std::ostringstream lines;
    PrintEstimatorGoals(lines);
    PrintFrameGoals(lines);
    PrintPieceGoals(lines);
    PrintEstimatorSpeedGoals(lines);
    PrintFrameSpeedGoals(lines);
    if (!lines.str().empty()) {
        GetOutputStream() << "\n### Goals\n\n" << lines.str();
    }
}

// The machine line is printed even when no table follows. The tables come before the goals, so
// that the figures behind each verdict stand above it.
void TableReporter::Finalize()
{
    std::ostream &out = GetOutputStream();
    out << "Machine: " << cpus_ << " CPUs at " << Fixed(mhz_, 0) << " MHz; times are medians of the repetitions.\n";
    PrintEstimatorTable();
    PrintErrorTable();
    PrintPieceTable();
    PrintScalingTable();
    PrintFrameTable();
    PrintGoals();
    out.flush();
}

} // namespace TreskBench
