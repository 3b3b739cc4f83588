// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The estimator beside the lower-bound loops and cv::findHomography, on the same synthetic pairs.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_cases.h"
#include "bench_pairs.h"
#include "cv_baseline.h"
#include "lower_bound.h"
#include "ransac/homography_ransac.h"
#include "testkit/synthetic_pairs.h"

namespace TreskBench {
namespace {

// Used by the replay to accept a model and by RunCv to decide whether a centre error is worth
// reporting.
constexpr int32_t MIN_INLIERS = 4; /* an accepted model has at least a sample's worth of inliers */

using BoundLoop = int32_t (*)(const double *, const HalCamera::OrbInfo &, int32_t, double);

// What the cases on one pair set share: the pairs, the same pairs as OpenCV points, the number of
// scoring passes the search makes on them, and whether the replay that counted those passes
// reproduced the estimator's model.
struct EstimatorCase {
    GeneratedPairs pairs;
    CvPoints points;
    int iterations = 0;
    bool replayAgrees = false;
};

/*
 * One pair set per size and outlier share, built once and shared by every case on it. A prefix case takes the first
 * `size` pairs of the 1600-pair set of that share, so that the sizes of the scaling table share their statistics.
 */
const EstimatorCase &CaseFor(int32_t size, int32_t outlierPercent, bool prefix = false)
{
    // The registered benchmarks keep references to these entries and run much later. A std::map
    // never moves its elements on insertion and the static lives until exit, so the references
    // hold; a vector could move them.
    static std::map<std::tuple<int32_t, int32_t, bool>, EstimatorCase> cases;
    const auto key = std::make_tuple(size, outlierPercent, prefix);
    auto found = cases.find(key);
    if (found != cases.end()) {
        return found->second;
    }
    EstimatorCase &made = cases[key];
    // The generated count enters the seed, so all prefix sizes of one share draw the same set:
    // sizes 100 and 800 at 70 % both add 1600 * 1000 + 70 = 1600070. Without a prefix, 400 pairs
    // at 30 % add 400030.
    const int32_t generated = prefix ? HalCamera::ORB_CAPACITY : size;
    made.pairs = MakePairs(size, outlierPercent, PAIR_SEED + static_cast<uint64_t>(generated * 1000 + outlierPercent),
                           generated);
    made.points = ToCvPoints(*made.pairs.orb);
    double replayed[HalCamera::HOMOGRAPHY_SIZE] = {};
    // The replay and the estimator each run once here, on equal inputs and outside any timed loop,
    // so the pass count costs the measurements nothing.
    made.iterations = ReplayIterations(*made.pairs.orb, ITERATION_BUDGET, THRESHOLD, replayed);
    double estimated[HalCamera::HOMOGRAPHY_SIZE] = {};
    unsigned char mask[HalCamera::ORB_CAPACITY] = {};
    HalCamera::FindHomoByRansac(estimated, mask, *made.pairs.orb, ITERATION_BUDGET, THRESHOLD);
    // Compares bytes, so even a last-bit difference or 0.0 against -0.0 counts as disagreement. A
    // match is the evidence that `iterations` describes the estimator's own search.
    made.replayAgrees = std::memcmp(replayed, estimated, sizeof(estimated)) == 0;
    return made;
}

// Yields names such as "Estimator/tresk/400/30": method, size, then outlier percentage.
std::string CaseName(const char *what, int32_t size, int32_t outlierPercent)
{
    return std::string("Estimator/") + what + "/" + std::to_string(size) + "/" + std::to_string(outlierPercent);
}

void RunTresk(benchmark::State &state, const EstimatorCase &c)
{
    // Without agreement the "iters" counter would describe another search, so the case reports an
    // error and returns before its timing loop.
    if (!c.replayAgrees) {
        state.SkipWithError("the iteration replay disagrees with FindHomoByRansac");
        return;
    }
    double h[HalCamera::HOMOGRAPHY_SIZE] = {};
    unsigned char mask[HalCamera::ORB_CAPACITY] = {};
    for (auto _ : state) {
        HalCamera::FindHomoByRansac(h, mask, *c.pairs.orb, ITERATION_BUDGET, THRESHOLD);
        // These two calls make the compiler treat the model and memory as used; otherwise it could
        // drop work whose result nobody reads inside the loop.
        benchmark::DoNotOptimize(h);
        benchmark::ClobberMemory();
    }
    state.counters["iters"] = c.iterations;
    // Counters are taken after the loop, from the last run. The mask starts at zero, so entries
    // the estimator leaves alone beyond the pair count add nothing.
    state.counters["inliers"] = static_cast<double>(std::count(mask, mask + HalCamera::ORB_CAPACITY, 1));
    state.counters["centre_err"] = CentreError(h);
}

/* The bare loop as many times as the estimator scored a model. */
void RunBound(benchmark::State &state, const EstimatorCase &c, BoundLoop loop)
{
    const HalCamera::OrbInfo &orb = *c.pairs.orb;
    // The loops take the squared threshold, 9.0 for 3 pixels.
    const double thresholdSquared = THRESHOLD * THRESHOLD;
    int32_t within = 0;
    for (auto _ : state) {
        // One timed iteration is a whole search's worth of passes, so its time compares directly
        // with one RunTresk iteration. Every pass uses the truth homography, so drawing and
        // fitting are left out.
        for (int i = 0; i < c.iterations; ++i) {
            within = loop(TreskTest::TRUTH_HOMOGRAPHY, orb, orb.matchNum, thresholdSquared);
            benchmark::DoNotOptimize(within);
        }
    }
    state.counters["iters"] = c.iterations;
    state.counters["inliers"] = within;
}

void RunCv(benchmark::State &state, const EstimatorCase &c, CvMethod method)
{
    double h[HalCamera::HOMOGRAPHY_SIZE] = {};
    int inliers = 0;
    for (auto _ : state) {
        inliers = FindCvHomography(c.points, method, THRESHOLD, h);
        benchmark::DoNotOptimize(h);
    }
    state.counters["inliers"] = inliers;
    // With too few inliers there may be no model to project with, as FindCvHomography then returns
    // zeros. A real distance cannot be negative, so -1 marks the missing value.
    state.counters["centre_err"] = inliers >= MIN_INLIERS ? CentreError(h) : -1.0;
}

void RegisterCase(int32_t size, int32_t outlierPercent, bool withCv)
{
    // The pair set is built and replayed now, at registration; the lambdas only run when the
    // benchmarks do. They capture `c` by reference, which is valid because CaseFor keeps the entry
    // until exit.
    const EstimatorCase &c = CaseFor(size, outlierPercent);
    benchmark::RegisterBenchmark(CaseName("tresk", size, outlierPercent).c_str(), [&c](benchmark::State &state) {
        RunTresk(state, c);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(CaseName("bound", size, outlierPercent).c_str(), [&c](benchmark::State &state) {
        RunBound(state, c, CountWithinThreshold);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(CaseName("bound_lanes", size, outlierPercent).c_str(), [&c](benchmark::State &state) {
        RunBound(state, c, CountWithinThresholdLanes);
    })->Unit(benchmark::kMicrosecond);
    if (!withCv) {
        return;
    }
    for (CvMethod method : {CvMethod::RANSAC, CvMethod::RHO, CvMethod::USAC_FAST, CvMethod::USAC_MAGSAC}) {
        // The method is captured by value, since the loop variable no longer exists when the
        // benchmark runs.
        benchmark::RegisterBenchmark(CaseName(CvMethodName(method), size, outlierPercent).c_str(),
                                     [&c, method](benchmark::State &state) { RunCv(state, c, method); })
            ->Unit(benchmark::kMicrosecond);
    }
}

/* The fixed cost of one iteration: drawing and checking samples until one passes, and its exact fit. */
void RunSampling(benchmark::State &state, const EstimatorCase &c)
{
    double model[HalCamera::HOMOGRAPHY_SIZE] = {};
    uint64_t randomState = HalCamera::RANSAC_SEED;
    for (auto _ : state) {
        // The random state carries over between timed iterations, so the result averages over many
        // different draws. A nonzero return means no model was drawn; going back to the seed
        // restarts the sequence.
        if (HalCamera::RunRANSAC(*c.pairs.orb, &randomState, model) != 0) {
            randomState = HalCamera::RANSAC_SEED;
        }
        benchmark::DoNotOptimize(model);
    }
}

/* The same without the fit: draws and checks until a sample passes. */
void RunDraws(benchmark::State &state, const EstimatorCase &c)
{
    HalCamera::modelPairs sample {};
    uint64_t randomState = HalCamera::RANSAC_SEED;
    for (auto _ : state) {
        // Same restart rule as in RunSampling, which keeps the two comparable: their difference is
        // roughly the cost of the fit.
        if (!HalCamera::DrawUsableSample(*c.pairs.orb, &randomState, sample)) {
            randomState = HalCamera::RANSAC_SEED;
        }
        benchmark::DoNotOptimize(sample);
    }
}

/*
 * Exact fits of the samples a search draws from the pairs, in turn: as many that the branch predictor cannot learn
 * their pivot rows.
 */
void RunSolve(benchmark::State &state, const EstimatorCase &c)
{
    constexpr size_t SAMPLES = 4096;
    std::vector<HalCamera::modelPairs> samples(SAMPLES);
    uint64_t randomState = HalCamera::RANSAC_SEED;
    // All samples are drawn before timing starts, so only the fits are measured. A failed draw
    // leaves nothing to fit, and the case ends with an error.
    for (HalCamera::modelPairs &sample : samples) {
        if (!HalCamera::DrawUsableSample(*c.pairs.orb, &randomState, sample)) {
            state.SkipWithError("no usable sample");
            return;
        }
    }
    double model[HalCamera::HOMOGRAPHY_SIZE] = {};
    size_t next = 0;
    for (auto _ : state) {
        HalCamera::SolveHomography(samples[next], model);
        benchmark::DoNotOptimize(model);
        // Wraps from sample 4095 back to 0, so the loop may run any number of times.
        next = (next + 1) % samples.size();
    }
}

/* The search's scoring pass with one kernel: count and verdicts of every pair, no early stop. */
void RunKernel(benchmark::State &state, const EstimatorCase &c, HalCamera::InlierKernel kernel)
{
    const HalCamera::OrbInfo &orb = *c.pairs.orb;
    const HalCamera::ScoreModel model =
        HalCamera::MakeScoreModel(TreskTest::TRUTH_HOMOGRAPHY, THRESHOLD * THRESHOLD, -1);
    // Allocated once outside the loop, so no heap work is timed.
    std::vector<uint64_t> verdicts(HalCamera::VERDICT_WORDS);
    int32_t inliers = 0;
    for (auto _ : state) {
        inliers = HalCamera::CountCandidateInliers(kernel, model, orb, orb.matchNum, verdicts.data());
        benchmark::DoNotOptimize(inliers);
        benchmark::ClobberMemory();
    }
    state.counters["inliers"] = inliers;
}

void RegisterPieces()
{
    constexpr int32_t PIECE_SIZE = 1600;
    for (int32_t outlierPercent : {0, SCALING_OUTLIER_PERCENT}) {
        // RegisterEstimatorCases has already built this 1600-pair set under the same key, so the
        // lookup reuses it.
        const EstimatorCase &c = CaseFor(PIECE_SIZE, outlierPercent);
        benchmark::RegisterBenchmark(("Piece/sampling/" + std::to_string(outlierPercent)).c_str(),
                                     [&c](benchmark::State &state) { RunSampling(state, c); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Piece/draws/" + std::to_string(outlierPercent)).c_str(),
                                     [&c](benchmark::State &state) { RunDraws(state, c); })
            ->Unit(benchmark::kMicrosecond);
    }
    const EstimatorCase &hard = CaseFor(PIECE_SIZE, SCALING_OUTLIER_PERCENT);
    const std::pair<const char *, HalCamera::InlierKernel> kernels[] = {{"scalar", HalCamera::InlierKernel::SCALAR},
                                                                        {"paired", HalCamera::InlierKernel::PAIRED},
                                                                        {"wide", HalCamera::InlierKernel::WIDE}};
    for (const auto &[name, kernel] : kernels) {
        // A kernel reported as unavailable gets no case, so RunKernel is never asked to run it.
        if (HalCamera::InlierKernelAvailable(kernel)) {
            // The init capture is needed because `kernel` is a structured binding, which C++17
            // does not let a lambda capture by plain name.
            benchmark::RegisterBenchmark((std::string("Piece/kernel/") + name).c_str(), [&hard, kernel = kernel](
                                                                                            benchmark::State &state) {
                RunKernel(state, hard, kernel);
            })->Unit(benchmark::kMicrosecond);
        }
    }
    const std::pair<const char *, BoundLoop> bounds[] = {{"Piece/bound", CountWithinThreshold},
                                                         {"Piece/bound_lanes", CountWithinThresholdLanes}};
    for (const auto &[name, loop] : bounds) {
        benchmark::RegisterBenchmark(name, [&hard, loop = loop](benchmark::State &state) {
            const HalCamera::OrbInfo &orb = *hard.pairs.orb;
            for (auto _ : state) {
                // Times a single pass, unlike RunBound, which repeats it once per scored model;
                // this makes it comparable with one RunKernel pass.
                benchmark::DoNotOptimize(loop(TreskTest::TRUTH_HOMOGRAPHY, orb, orb.matchNum, THRESHOLD * THRESHOLD));
            }
        })->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Piece/solve", [&hard](benchmark::State &state) {
        RunSolve(state, hard);
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

// Repeats draw, score and accept with the estimator's public functions and counts the passes. Draw
// order, acceptance rule and budget update must all stay in step with FindHomoByRansac, otherwise
// CaseFor finds a different model and the tresk case is skipped with an error.
int ReplayIterations(const HalCamera::OrbInfo &pairs, int budget, double threshold, double *model)
{
    // Leaves a defined all-zero model when nothing is accepted, so the byte comparison in CaseFor
    // has no stale values to read.
    std::fill_n(model, HalCamera::HOMOGRAPHY_SIZE, 0.0);
    HalCamera::OrbInfo &readOnly = const_cast<HalCamera::OrbInfo &>(pairs); /* the estimator only reads it */
    const int32_t count = HalCamera::ValidPairs(pairs);
    uint64_t randomState = HalCamera::RANSAC_SEED;
    int32_t best = 0;
    int passes = 0;
    // `budget` is this function's own copy and shrinks inside the loop, so the condition must read
    // it afresh. If the pass at i = 25 lowers it to 20, the loop ends there with 26 passes.
    for (int i = 0; i < budget; ++i) {
        double candidate[HalCamera::HOMOGRAPHY_SIZE];
        unsigned char mask[HalCamera::ORB_CAPACITY] = {};
        // A failed draw ends the search before the pass is counted, as no model was scored.
        if (HalCamera::RunRANSAC(readOnly, &randomState, candidate) != 0) {
            break;
        }
        ++passes;
        const int32_t inliers = HalCamera::CountInliers(candidate, pairs, count, threshold * threshold, mask);
        // A tie keeps the earlier model: with a best of 40, another 40 changes nothing and 41
        // replaces it. Three inliers are never accepted, even as the first result.
        if (inliers > best && inliers >= MIN_INLIERS) {
            budget = HalCamera::UpdateRansacBudget(budget, count, inliers);
            std::copy_n(candidate, HalCamera::HOMOGRAPHY_SIZE, model);
            best = inliers;
        }
    }
    return passes;
}

// Registers 3 sizes by 4 outlier shares with 7 methods each, 84 cases, then the scaling pairs and
// the single pieces. RegisterPieces comes last and reuses sets built here.
void RegisterEstimatorCases()
{
    for (int32_t size : ESTIMATOR_SIZES) {
        for (int32_t outlierPercent : OUTLIER_PERCENTS) {
            RegisterCase(size, outlierPercent, true);
        }
    }
    for (int32_t size : SCALING_SIZES) {
        // The prefix flag is part of the key, so these sets stay apart from those of the same size
        // above.
        const EstimatorCase &c = CaseFor(size, SCALING_OUTLIER_PERCENT, true);
        const std::string suffix = "/" + std::to_string(size);
        benchmark::RegisterBenchmark(("Scaling/tresk" + suffix).c_str(), [&c](benchmark::State &state) {
            RunTresk(state, c);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Scaling/bound" + suffix).c_str(), [&c](benchmark::State &state) {
            RunBound(state, c, CountWithinThreshold);
        })->Unit(benchmark::kMicrosecond);
    }
    RegisterPieces();
}

} // namespace TreskBench
