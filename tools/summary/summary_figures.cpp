// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The table of a summary's figures, and the points no other beats.
 */
#include "tools/summary/summary_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TreskTools {
namespace {

// Reads single numbers out of a TraceSummary through one constant table, where each entry pairs a
// key and its display texts with a function that computes the value. The ratio, percentile and
// settling helpers give NaN when they have nothing to work from, so a missing figure stays
// distinct from a measured zero. Lookups hand out references and pointers into that table. The
// dominance test works apart from it on plain cost and gain vectors, and reads NaN as unknown.
constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

double Share(int part, int whole)
{
    return whole > 0 ? static_cast<double>(part) / whole : NONE;
}

/* Frames before the slowest run settled; NaN when a run did not settle. */
double SlowestSettling(const TraceSummary &s)
{
    // With runs it must start at 0.0: std::max keeps a NaN first argument, so starting from NaN
    // would hide every position.
    double slowest = s.runs.empty() ? NONE : 0.0;
    for (const RunSettling &r : s.runs) {
        if (!r.settled) {
            // One unsettled run decides the figure: positions 3 and 7 give 7, but a third run that
            // never settled makes it NaN.
            return NONE;
        }
        slowest = std::max(slowest, static_cast<double>(r.settlingPosition));
    }
    return slowest;
}

double SettledRuns(const TraceSummary &s)
{
    return static_cast<double>(
        std::count_if(s.runs.begin(), s.runs.end(), [](const RunSettling &r) { return r.settled; }));
}

double RefusedFrames(const TraceSummary &s)
{
    int frames = 0;
    for (const RefusalCount &r : s.refusals) {
        frames += r.frames;
    }
    return frames;
}

/* A percentile's figure, NaN without values. */
double Figure(const Percentiles &p, double Percentiles::*which)
{
    return p.count > 0 ? p.*which : NONE;
}

// The held rate divides by outcomeFrames, not frames: 20 held among 80 recorded outcomes of 100
// frames is 0.25.
const std::vector<SummaryFigure> FIGURES = {
    {"frames", "frames", "", false, [](const TraceSummary &s) { return static_cast<double>(s.frames); }},
    {"valid_rate", "valid rate", "share of the frames", false,
     [](const TraceSummary &s) { return Share(s.valid, s.frames); }},
    {"held_rate", "held rate", "share of the frames", false,
     [](const TraceSummary &s) { return Share(s.held, s.outcomeFrames); }},
    {"refused_frames", "refused frames", "frames", false, RefusedFrames},
    {"offset_jump_sensor_px_p50", "offset jump p50", "sensor px", false,
     [](const TraceSummary &s) { return Figure(s.jumps, &Percentiles::p50); }},
    {"offset_jump_sensor_px_p95", "offset jump p95", "sensor px", false,
     [](const TraceSummary &s) { return Figure(s.jumps, &Percentiles::p95); }},
    {"settling_position", "settling, slowest run", "frames after the run's start", false, SlowestSettling},
    {"settled_runs", "settled runs", "runs", false, SettledRuns},
    {"ransac_time_us_p95", "RANSAC time p95", "us", false,
     [](const TraceSummary &s) { return Figure(s.ransacMicros, &Percentiles::p95); }},
    {"error_sensor_px_p50", "error p50", "sensor px", true,
     [](const TraceSummary &s) { return Figure(s.truth.errorSpread, &Percentiles::p50); }},
    {"error_sensor_px_p95", "error p95", "sensor px", true,
     [](const TraceSummary &s) { return Figure(s.truth.errorSpread, &Percentiles::p95); }},
    {"pass_rate", "pass rate", "share of the settled frames", true,
     [](const TraceSummary &s) { return Share(s.truth.passFrames, s.truth.judgedFrames); }},
};

} // namespace

const std::vector<SummaryFigure> &SummaryFigures()
{
    return FIGURES;
}

const SummaryFigure *FindSummaryFigure(const std::string &key)
{
    for (const SummaryFigure &f : FIGURES) {
        if (key == f.key) {
            return &f;
        }
    }
    return nullptr;
}

const char *TradeOffCost(bool truth)
{
    // Both strings must stay equal to keys in FIGURES, or FindSummaryFigure returns null for them.
    return truth ? "error_sensor_px_p95" : "offset_jump_sensor_px_p95";
}

std::vector<bool> NonDominated(const std::vector<double> &cost, const std::vector<double> &gain)
{
    // Entries beyond the shorter vector are ignored, and the result has the shorter length.
    const size_t n = std::min(cost.size(), gain.size());
    const auto known = [&](size_t i) { return !std::isnan(cost[i]) && !std::isnan(gain[i]); };
    std::vector<bool> front(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (!known(i)) {
            continue;
        }
        bool beaten = false;
        for (size_t j = 0; j < n && !beaten; ++j) {
            // The strict part keeps equal points from beating each other, so duplicates are both
            // marked. Of (2, 0.9), (3, 0.9) and (1, 0.5), the first beats the second on cost,
            // while the third stays for its lower cost.
            beaten = j != i && known(j) && cost[j] <= cost[i] && gain[j] >= gain[i] &&
                     (cost[j] < cost[i] || gain[j] > gain[i]);
        }
        front[i] = !beaten;
    }
    return front;
}

} // namespace TreskTools
