// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The benchmark cases of tresk_bench and what they share. Every case is registered under a name of the form
 * "Group/what/case..." that the table reporter reads back; times are in microseconds.
 */
#ifndef BENCH_BENCH_CASES_H
#define BENCH_BENCH_CASES_H

#include <cstdint>

#include "pairs/orb_info.h"

namespace TreskBench {

constexpr int ITERATION_BUDGET = 200; /* the RANSAC stage's budget */
constexpr double THRESHOLD = 3.0;     /* pixels; the stage's strict threshold */
constexpr int32_t ESTIMATOR_SIZES[] = {100, 400, 1600};
constexpr int32_t OUTLIER_PERCENTS[] = {0, 30, 50, 70};
/* Scaling in N at a share whose budget never shrinks, so every size runs the whole budget. */
constexpr int32_t SCALING_SIZES[] = {100, 200, 400, 800, 1600};
constexpr int32_t SCALING_OUTLIER_PERCENT = 70;
constexpr int32_t FRAME_ROWS[] = {200, 400, 800, 1600};
constexpr double FRAME_BUDGET_US = 33000.0; /* one preview frame at 30 fps, microseconds */

/*
 * Replays the search loop of FindHomoByRansac through its public steps and returns the number of scoring passes
 * (iterations that drew a model). The replay's final model goes to `model` (9 doubles, zero when none was
 * accepted), so a caller can check that the replay agrees with the estimator bit for bit.
 */
int ReplayIterations(const HalCamera::OrbInfo &pairs, int budget, double threshold, double *model);

void RegisterEstimatorCases();
void RegisterFrameCases();

} // namespace TreskBench

#endif // BENCH_BENCH_CASES_H
