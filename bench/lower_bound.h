// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The work no homography RANSAC over N pairs can avoid: project every first point through one model (one division
 * per point) and count the pairs within the threshold. Built with exactly the library's compile flags.
 */
#ifndef BENCH_LOWER_BOUND_H
#define BENCH_LOWER_BOUND_H

#include <cstdint>

#include "pairs/orb_info.h"

namespace TreskBench {

/* Pairs below `count` that `model` (9 doubles, h8 taken as 1) reprojects within sqrt(thresholdSquared) pixels. */
int32_t CountWithinThreshold(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                             double thresholdSquared);

/*
 * The same loop in vector lanes the way the estimator's scoring pass is built: four lanes with AVX2 where the
 * processor has it (chosen at run time), two lanes otherwise. The floor for vector code of this instruction set.
 */
int32_t CountWithinThresholdLanes(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                                  double thresholdSquared);

} // namespace TreskBench

#endif // BENCH_LOWER_BOUND_H
