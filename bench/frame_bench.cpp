// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Whole frames through the exported Process, and the two halves of its RANSAC stage (filter chain, estimator) on
 * the same frame, beside cv::findHomography on the same rows.
 */
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "algo/tresk_algo.h"
#include "alloc_counter.h"
#include "bench_cases.h"
#include "bench_pairs.h"
#include "cv_baseline.h"
#include "interface/tresk_algo_api.h"
#include "ransac/homography_ransac.h"
#include "sim_frame.h"

namespace TreskBench {
namespace {

constexpr int32_t STRICT_MIN_PAIRS = 100; /* filtered pairs from which the stage uses the strict threshold */
constexpr double LENIENT_THRESHOLD = 4.0; /* pixels */
constexpr int WARM_FRAMES = 3;            /* frames before the allocations of one are counted */

// A host frame with everything derived from it that the timed functions need. `in` points at the
// object `frame` owns, so it lives exactly as long as `frame` keeps it. PrimeCase fills all
// members but `frame`.
struct FrameCase {
    HostFrame frame;
    HalCamera::FovParamIn *in = nullptr;
    std::unique_ptr<HalCamera::TreskAlgo> algo; /* a private object that has run this frame once */
    std::unique_ptr<HalCamera::OrbInfo> filterOut;
    std::vector<double> distances; /* the stage's distance list: one per row, in row order */
    CvPoints points;               /* the rows in pixels */
    double threshold = THRESHOLD;
    int iterations = 0;
};

TreskMatcher ReportingMatcher()
{
    /* The rows are already in the record; the host matcher only reports success. */
    return [](HalCamera::FovParamIn *) { return 0; };
}

// Expects `frame` to be in place. The order matters: Process must run before the rest, because
// mMatcherOrb and mFilteredOrb hold this frame's pairs only afterwards, and the distances, points,
// threshold and replay are all taken from them.
void PrimeCase(FrameCase &c)
{
    c.in = c.frame.in.get();
    c.algo = std::make_unique<HalCamera::TreskAlgo>();
    (void)c.algo->InitAlgo();
    HalCamera::FovParamOut out {};
    (void)c.algo->Process(*c.in, ReportingMatcher(), out);
    c.filterOut = std::make_unique<HalCamera::OrbInfo>();
    const HalCamera::OrbInfo &converted = c.algo->mMatcherOrb;
    // Entry k belongs to row k; the converted record's count sets how many rows are taken.
    for (int32_t k = 0; k < converted.matchNum; ++k) {
        c.distances.push_back(static_cast<double>(c.in->kpPairs[k].distance));
    }
    c.points = ToCvPoints(converted);
    // The same choice as the stage makes: 100 filtered pairs give 3 pixels, 99 give 4.
    // RunEstimator and the replay below must both use it, or "iters" would not describe the timed
    // search.
    c.threshold = c.algo->mFilteredOrb.matchNum >= STRICT_MIN_PAIRS ? THRESHOLD : LENIENT_THRESHOLD;
    double model[HalCamera::HOMOGRAPHY_SIZE] = {};
    c.iterations = ReplayIterations(c.algo->mFilteredOrb, ITERATION_BUDGET, c.threshold, model);
}

/* The frames by kind: "worst" with `rows` rows, "synthetic" (ordinary synthetic rows), "simulator" (real image). */
FrameCase *CaseFor(const std::string &kind, int32_t rows)
{
    // Static, and a std::map keeps its elements in place, so the pointers handed out stay good
    // while the registered benchmarks run.
    static std::map<std::pair<std::string, int32_t>, FrameCase> cases;
    auto found = cases.find({kind, rows});
    if (found != cases.end()) {
        return &found->second;
    }
    HostFrame frame;
    if (kind == "simulator") {
        // Null tells RegisterFrame that there is no simulator frame to time; nothing is stored in
        // that case.
        if (!MakeSimulatorFrame(frame)) {
            return nullptr;
        }
    } else {
        // `rows` sizes only the worst-case frame; the ordinary one has TYPICAL_ROWS rows whatever
        // is asked.
        frame.in = MakeFrame(kind == "worst" ? MakeWorstCaseRows(rows) : MakeTypicalRows());
    }
    // The key reads the row count through `frame.in`, so this must come before the move below
    // empties it.
    FrameCase &made = cases[{kind, static_cast<int32_t>(frame.in->matchedKpsNum)}];
    made.frame = std::move(frame);
    PrimeCase(made);
    return &made;
}

// For example "Frame/process/worst/800".
std::string CaseName(const char *what, const std::string &kind, int32_t rows)
{
    return std::string("Frame/") + what + "/" + kind + "/" + std::to_string(rows);
}

/* Heap allocations of one exported Process call in steady state. */
AllocStats CountProcessAllocations(FrameCase &c)
{
    HalCamera::FovParamOut out {};
    // What the exported Process allocates on its first calls is left out this way, so the count
    // shows what each further frame costs.
    for (int i = 0; i < WARM_FRAMES; ++i) {
        (void)Process(*c.in, ReportingMatcher(), out);
    }
    const TreskMatcher matcher = ReportingMatcher();
    TreskMatcher copy = matcher; /* the host's by-value argument, made before the count starts */
    // The environment is read and tracing switched on before the scope opens, so neither falls
    // within the counted span. Setting TRESK_BENCH_TRACE_ALLOCS to anything, even an empty value,
    // turns tracing on.
    const bool trace = std::getenv("TRESK_BENCH_TRACE_ALLOCS") != nullptr;
    TraceAllocations(trace);
    AllocScope scope;
    (void)Process(*c.in, std::move(copy), out);
    // Taken straight after the call, so that switching tracing off is not counted.
    const AllocStats stats = scope.Stats();
    TraceAllocations(false);
    return stats;
}

// Allocations are counted first, in a separate call, which also warms up the object behind Process
// before timing. The timed loop passes `matcher` by name, so each iteration includes copying it,
// as a host's call would.
void RunProcess(benchmark::State &state, FrameCase &c)
{
    const AllocStats allocs = CountProcessAllocations(c);
    const TreskMatcher matcher = ReportingMatcher();
    HalCamera::FovParamOut out {};
    for (auto _ : state) {
        (void)Process(*c.in, matcher, out);
        benchmark::DoNotOptimize(out);
    }
    // Process works on this global object, not on the private `c.algo`. Every process case shares
    // it, so its results have to be read here, while they still belong to this frame. "iters"
    // comes from the replay on the private object.
    HalCamera::TreskAlgo &algo = *HalCamera::gTreskAlgo;
    state.counters["allocs"] = static_cast<double>(allocs.count);
    state.counters["alloc_bytes"] = static_cast<double>(allocs.bytes);
    state.counters["filtered"] = algo.mFilteredOrb.matchNum;
    state.counters["ransaced"] = algo.mRansacedOrb.matchNum;
    state.counters["iters"] = c.iterations;
    state.counters["centre_err"] = CentreError(algo.mHomoMat);
    state.counters["valid"] = out.valid;
}

void RunFilter(benchmark::State &state, FrameCase &c)
{
    for (auto _ : state) {
        // The output goes to `filterOut` rather than to mFilteredOrb, which RunEstimator takes as
        // its input.
        c.algo->FilterOrb(c.algo->mMatcherOrb, *c.filterOut, c.distances);
        benchmark::DoNotOptimize(c.filterOut->matchNum);
    }
    state.counters["filtered"] = c.filterOut->matchNum;
}

void RunEstimator(benchmark::State &state, FrameCase &c)
{
    double h[HalCamera::HOMOGRAPHY_SIZE] = {};
    unsigned char mask[HalCamera::ORB_CAPACITY] = {};
    for (auto _ : state) {
        HalCamera::FindHomoByRansac(h, mask, c.algo->mFilteredOrb, ITERATION_BUDGET, c.threshold);
        benchmark::DoNotOptimize(h);
        benchmark::ClobberMemory();
    }
    state.counters["iters"] = c.iterations;
    state.counters["centre_err"] = CentreError(h);
}

// Works on all converted rows, without the filter chain, and always at 3 pixels, even where
// `c.threshold` is 4. The points were converted in PrimeCase, so conversion is not timed.
void RunCvFrame(benchmark::State &state, FrameCase &c)
{
    double h[HalCamera::HOMOGRAPHY_SIZE] = {};
    for (auto _ : state) {
        (void)FindCvHomography(c.points, CvMethod::RANSAC, THRESHOLD, h);
        benchmark::DoNotOptimize(h);
    }
    state.counters["centre_err"] = CentreError(h);
}

void RegisterFrame(const std::string &kind, int32_t rows)
{
    FrameCase *found = CaseFor(kind, rows);
    if (found == nullptr) {
        return;
    }
    FrameCase &c = *found;
    // From here on the real row count is used, so the simulator frame, requested with 0, is named
    // by the rows it has.
    rows = static_cast<int32_t>(c.in->matchedKpsNum);
    benchmark::RegisterBenchmark(CaseName("process", kind, rows).c_str(), [&c](benchmark::State &state) {
        RunProcess(state, c);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(CaseName("filter", kind, rows).c_str(), [&c](benchmark::State &state) {
        RunFilter(state, c);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(CaseName("estimator", kind, rows).c_str(), [&c](benchmark::State &state) {
        RunEstimator(state, c);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(CaseName("cv_ransac", kind, rows).c_str(), [&c](benchmark::State &state) {
        RunCvFrame(state, c);
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

// The worst-case sizes all exceed the 151 rows the filter chain needs. For the simulator, 0 is
// just a lookup argument, as the image decides the count.
void RegisterFrameCases()
{
    for (int32_t rows : FRAME_ROWS) {
        RegisterFrame("worst", rows);
    }
    RegisterFrame("synthetic", TYPICAL_ROWS);
    RegisterFrame("simulator", 0);
}

} // namespace TreskBench
