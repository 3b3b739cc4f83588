/*
 * Markdown tables of tresk_bench: estimator against the lower bound and OpenCV, centre errors, scaling in N,
 * whole frames, and the goal checks, all from the runs of one invocation.
 */
#include "table_reporter.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <ostream>

#include "bench_cases.h"
#include "pair_generator.h"

namespace TreskBench {
namespace {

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
constexpr double GOAL_CENTRE_SLACK = 1.0;    /* matching-image pixels beyond OpenCV's centre error */
constexpr double GOAL_FRAME_RATIO = 0.15;    /* whole frame / cv RANSAC on the same rows */
constexpr double GOAL_FILTER_RATIO = 0.25;   /* filter chain / estimator on the same frame */
constexpr double LINEAR_TOLERANCE = 0.25;    /* per-unit cost may vary this much over N and still be linear */
constexpr const char *SIMULATOR_PROCESS = "Frame/process/simulator/";

std::string Fixed(double value, int digits)
{
    if (value < 0.0) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", digits, value);
    return text;
}

std::string Ratio(double numerator, double denominator)
{
    return (numerator < 0.0 || denominator <= 0.0) ? "-" : Fixed(numerator / denominator, 3);
}

const char *Verdict(bool met)
{
    return met ? "met" : "NOT met";
}

std::string EstimatorName(const std::string &what, int32_t size, int32_t outlierPercent)
{
    return "Estimator/" + what + "/" + std::to_string(size) + "/" + std::to_string(outlierPercent);
}

std::string FrameName(const std::string &what, const std::string &kind, int32_t rows)
{
    return "Frame/" + what + "/" + kind + "/" + std::to_string(rows);
}

} // namespace

bool TableReporter::ReportContext(const Context &context)
{
    cpus_ = context.cpu_info.num_cpus;
    mhz_ = context.cpu_info.cycles_per_second / 1.0e6;
    return true;
}

void TableReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const std::string name = run.run_name.function_name;
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") {
                runs_[name] = run;
            }
            continue;
        }
        /* A single run stands for its case until the median of the repetitions arrives. */
        const auto stored = runs_.find(name);
        if (stored == runs_.end() || stored->second.run_type == Run::RT_Iteration) {
            runs_[name] = run;
        }
    }
}

double TableReporter::Time(const std::string &name) const
{
    const auto found = runs_.find(name);
    if (found == runs_.end() || found->second.error_occurred) {
        return -1.0;
    }
    return found->second.GetAdjustedRealTime();
}

double TableReporter::Counter(const std::string &name, const std::string &key, double missing) const
{
    const auto found = runs_.find(name);
    if (found == runs_.end()) {
        return missing;
    }
    const auto counter = found->second.counters.find(key);
    return counter == found->second.counters.end() ? missing : counter->second.value;
}

void TableReporter::PrintEstimatorTable() const
{
    std::ostream &out = GetOutputStream();
    out << "\n### Estimator: FindHomoByRansac beside the lower bound and cv::findHomography (threshold 3 px, budget "
           "200), microseconds\n\n"
        << "| N | outliers % | iterations | tresk | ns / pair / iteration | bound | tresk / bound | bound2 | tresk / "
           "bound2 | cv RANSAC | cv RHO | cv USAC_FAST | cv USAC_MAGSAC | tresk / RANSAC | tresk / RHO | tresk / "
           "MAGSAC |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (int32_t size : ESTIMATOR_SIZES) {
        for (int32_t outliers : OUTLIER_PERCENTS) {
            const double tresk = Time(EstimatorName("tresk", size, outliers));
            const double iterations = Counter(EstimatorName("tresk", size, outliers), "iters");
            const double perPair = tresk * NS_PER_US / (iterations * size);
            const double bound = Time(EstimatorName("bound", size, outliers));
            const double bound2 = Time(EstimatorName("bound2", size, outliers));
            out << "| " << size << " | " << outliers << " | " << Fixed(iterations, 0) << " | " << Fixed(tresk, 1)
                << " | " << Fixed(perPair, 2) << " | " << Fixed(bound, 1) << " | " << Ratio(tresk, bound) << " | "
                << Fixed(bound2, 1) << " | " << Ratio(tresk, bound2);
            for (const char *method : CV_METHODS) {
                out << " | " << Fixed(Time(EstimatorName(method, size, outliers)), 1);
            }
            out << " | " << Ratio(tresk, Time(EstimatorName("cv_ransac", size, outliers))) << " | "
                << Ratio(tresk, Time(EstimatorName("cv_rho", size, outliers))) << " | "
                << Ratio(tresk, Time(EstimatorName("cv_magsac", size, outliers))) << " |\n";
        }
    }
}

void TableReporter::PrintErrorTable() const
{
    std::ostream &out = GetOutputStream();
    out << "\n### Centre error: the matching-image centre projected by the result against the true homography, "
           "pixels\n\n"
        << "| N | outliers % | tresk | cv RANSAC | cv RHO | cv USAC_FAST | cv USAC_MAGSAC |\n"
        << "|---|---|---|---|---|---|---|\n";
    for (int32_t size : ESTIMATOR_SIZES) {
        for (int32_t outliers : OUTLIER_PERCENTS) {
            out << "| " << size << " | " << outliers << " | "
                << Fixed(Counter(EstimatorName("tresk", size, outliers), "centre_err"), 3);
            for (const char *method : CV_METHODS) {
                out << " | " << Fixed(Counter(EstimatorName(method, size, outliers), "centre_err"), 3);
            }
            out << " |\n";
        }
    }
}

void TableReporter::PrintPieceTable() const
{
    std::ostream &out = GetOutputStream();
    const double toNs = NS_PER_US;
    const double perPair = NS_PER_US / PIECE_PAIRS;
    const std::string hard = std::to_string(SCALING_OUTLIER_PERCENT);
    out << "\n### Pieces of one iteration (N = " << PIECE_PAIRS << ")\n\n"
        << "| sampling until a sample passes, 0 % outliers (ns) | the same, " << hard
        << " % outliers (ns) | exact fit of one sample (ns) | scoring, scalar kernel (ns / pair) | two-lane kernel "
           "| four-lane AVX2 kernel | bare loop (ns / pair) |\n"
        << "|---|---|---|---|---|---|---|\n"
        << "| " << Fixed(Time("Piece/sampling/0") * toNs, 0) << " | " << Fixed(Time("Piece/sampling/" + hard) * toNs, 0)
        << " | " << Fixed(Time("Piece/solve") * toNs, 0) << " | " << Fixed(Time("Piece/kernel/scalar") * perPair, 2)
        << " | " << Fixed(Time("Piece/kernel/paired") * perPair, 2) << " | "
        << Fixed(Time("Piece/kernel/wide") * perPair, 2) << " | " << Fixed(Time("Piece/bound") * perPair, 2) << " |\n";
}

void TableReporter::PrintScalingTable() const
{
    std::ostream &out = GetOutputStream();
    out << "\n### Scaling in N: estimator at " << SCALING_OUTLIER_PERCENT
        << " % outliers (the budget is never cut); whole worst-case frame\n\n"
        << "| N | iterations | tresk us | ns / pair / iteration | added ns per added pair and iteration | bound ns / "
           "pair / iteration | Process us (worst frame, N rows) | added ns per added row |\n"
        << "|---|---|---|---|---|---|---|---|\n";
    int32_t previous = 0;
    for (int32_t size : SCALING_SIZES) {
        const std::string tresk = EstimatorName("tresk", size, SCALING_OUTLIER_PERCENT);
        const double iterations = Counter(tresk, "iters");
        const double work = iterations * size / NS_PER_US;
        const double frame = Time(FrameName("process", "worst", size));
        std::string added = "-";
        std::string addedRow = "-";
        if (previous > 0) {
            const std::string before = EstimatorName("tresk", previous, SCALING_OUTLIER_PERCENT);
            added = Ratio(Time(tresk) - Time(before), iterations * (size - previous) / NS_PER_US);
            const double frameBefore = Time(FrameName("process", "worst", previous));
            addedRow =
                (frame < 0.0 || frameBefore < 0.0) ? "-" : Ratio(frame - frameBefore, (size - previous) / NS_PER_US);
        }
        out << "| " << size << " | " << Fixed(iterations, 0) << " | " << Fixed(Time(tresk), 1) << " | "
            << Ratio(Time(tresk), work) << " | " << added << " | "
            << Ratio(Time(EstimatorName("bound", size, SCALING_OUTLIER_PERCENT)), work) << " | " << Fixed(frame, 1)
            << " | " << addedRow << " |\n";
        previous = size;
    }
}

void TableReporter::PrintFrameTable() const
{
    std::ostream &out = GetOutputStream();
    out << "\n### Whole frame: exported Process (filter path), microseconds\n\n"
        << "| frame | rows | filtered pairs | iterations | Process | share of 33 ms | cv RANSAC on the rows | Process "
           "/ cv RANSAC | filter chain | estimator | filter / estimator | allocations per frame | bytes |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    std::vector<std::pair<std::string, int32_t>> frames;
    for (int32_t rows : FRAME_ROWS) {
        frames.emplace_back("worst", rows);
    }
    frames.emplace_back("synthetic", TYPICAL_ROWS);
    for (const auto &entry : runs_) {
        if (entry.first.rfind(SIMULATOR_PROCESS, 0) == 0) {
            frames.emplace_back("simulator", std::stoi(entry.first.substr(std::string(SIMULATOR_PROCESS).size())));
        }
    }
    for (const auto &[kind, rows] : frames) {
        const std::string process = FrameName("process", kind, rows);
        const double time = Time(process);
        const double cv = Time(FrameName("cv_ransac", kind, rows));
        const double filter = Time(FrameName("filter", kind, rows));
        const double estimator = Time(FrameName("estimator", kind, rows));
        out << "| " << kind << " | " << rows << " | " << Fixed(Counter(process, "filtered"), 0) << " | "
            << Fixed(Counter(process, "iters"), 0) << " | " << Fixed(time, 1) << " | "
            << Fixed(time / FRAME_BUDGET_US * PERCENT, 2) << " % | " << Fixed(cv, 1) << " | " << Ratio(time, cv)
            << " | " << Fixed(filter, 1) << " | " << Fixed(estimator, 1) << " | " << Ratio(filter, estimator) << " | "
            << Fixed(Counter(process, "allocs"), 0) << " | " << Fixed(Counter(process, "alloc_bytes"), 0) << " |\n";
    }
}

void TableReporter::PrintEstimatorGoals() const
{
    std::ostream &out = GetOutputStream();
    for (int32_t size : GOAL_BOUND_SIZES) {
        double worst = 0.0;
        for (int32_t outliers : OUTLIER_PERCENTS) {
            const double tresk = Time(EstimatorName("tresk", size, outliers));
            worst = std::max(worst, tresk / Time(EstimatorName("bound", size, outliers)));
        }
        out << "- estimator per iteration / lower bound at N = " << size << ": at most " << Fixed(worst, 3)
            << " over the outlier shares (goal <= " << GOAL_BOUND_RATIO << "): " << Verdict(worst <= GOAL_BOUND_RATIO)
            << "\n";
    }
    for (int32_t outliers : GOAL_OUTLIER_PERCENTS) {
        const double tresk = Time(EstimatorName("tresk", GOAL_SIZE, outliers));
        const double ransac = tresk / Time(EstimatorName("cv_ransac", GOAL_SIZE, outliers));
        const double other = std::max(tresk / Time(EstimatorName("cv_rho", GOAL_SIZE, outliers)),
                                      tresk / Time(EstimatorName("cv_magsac", GOAL_SIZE, outliers)));
        const double error = Counter(EstimatorName("tresk", GOAL_SIZE, outliers), "centre_err");
        bool close = true;
        for (const char *method : {"cv_ransac", "cv_rho", "cv_magsac"}) {
            close =
                close && error <= Counter(EstimatorName(method, GOAL_SIZE, outliers), "centre_err") + GOAL_CENTRE_SLACK;
        }
        out << "- N = " << GOAL_SIZE << ", " << outliers << " % outliers: tresk / cv RANSAC " << Fixed(ransac, 3)
            << " (goal <= " << GOAL_CV_RANSAC_RATIO << "): " << Verdict(ransac <= GOAL_CV_RANSAC_RATIO)
            << "; tresk / max(RHO, MAGSAC) " << Fixed(other, 3) << " (goal <= " << GOAL_CV_OTHER_RATIO
            << "): " << Verdict(other <= GOAL_CV_OTHER_RATIO) << "; centre error " << Fixed(error, 3)
            << " px, within 1 px of theirs: " << Verdict(close) << "\n";
    }
}

void TableReporter::PrintFrameGoals() const
{
    std::ostream &out = GetOutputStream();
    const double frame = Time(FrameName("process", "worst", GOAL_SIZE));
    const double frameRatio = frame / Time(FrameName("cv_ransac", "worst", GOAL_SIZE));
    out << "- worst-case frame (" << GOAL_SIZE << " rows): Process / cv RANSAC " << Fixed(frameRatio, 3)
        << " (goal <= " << GOAL_FRAME_RATIO << "): " << Verdict(frameRatio <= GOAL_FRAME_RATIO) << "; "
        << Fixed(frame, 1) << " us = " << Fixed(frame / FRAME_BUDGET_US * PERCENT, 2) << " % of a 33 ms frame\n";
    const double filterRatio =
        Time(FrameName("filter", "worst", GOAL_SIZE)) / Time(FrameName("estimator", "worst", GOAL_SIZE));
    out << "- filter chain / estimator on the worst-case frame: " << Fixed(filterRatio, 3)
        << " (goal <= " << GOAL_FILTER_RATIO << "): " << Verdict(filterRatio <= GOAL_FILTER_RATIO) << "\n";
    out << "- linear in N: " << MarginalSpread("estimator, added ns per added pair and iteration", true) << "; "
        << MarginalSpread("worst-case frame, added ns per added row", false) << "\n";
    out << "- heap allocations per steady-state frame: "
        << Fixed(Counter(FrameName("process", "worst", GOAL_SIZE), "allocs"), 0) << " (worst case)\n";
}

std::string TableReporter::MarginalSpread(const std::string &label, bool estimator) const
{
    std::vector<double> marginal;
    const int32_t *sizes = estimator ? SCALING_SIZES : FRAME_ROWS;
    const size_t count = estimator ? std::size(SCALING_SIZES) : std::size(FRAME_ROWS);
    for (size_t i = 1; i < count; ++i) {
        const std::string before = estimator ? EstimatorName("tresk", sizes[i - 1], SCALING_OUTLIER_PERCENT)
                                             : FrameName("process", "worst", sizes[i - 1]);
        const std::string after = estimator ? EstimatorName("tresk", sizes[i], SCALING_OUTLIER_PERCENT)
                                            : FrameName("process", "worst", sizes[i]);
        const double units = estimator ? Counter(after, "iters") : 1.0;
        marginal.push_back((Time(after) - Time(before)) * NS_PER_US / (units * (sizes[i] - sizes[i - 1])));
    }
    const auto [lowest, highest] = std::minmax_element(marginal.begin(), marginal.end());
    double mean = 0.0;
    for (double value : marginal) {
        mean += value / static_cast<double>(marginal.size());
    }
    const bool linear = *lowest >= mean * (1.0 - LINEAR_TOLERANCE) && *highest <= mean * (1.0 + LINEAR_TOLERANCE);
    return label + " " + Fixed(*lowest, 2) + " .. " + Fixed(*highest, 2) + " (within " +
           Fixed(LINEAR_TOLERANCE * PERCENT, 0) + " % of their mean: " + Verdict(linear) + ")";
}

void TableReporter::PrintGoals() const
{
    GetOutputStream() << "\n### Goals\n\n";
    PrintEstimatorGoals();
    PrintFrameGoals();
}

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
