/*
 * The work no homography RANSAC over N pairs can avoid: project every first point through one model (one division
 * per point) and count the pairs within the threshold. Built with exactly the library's compile flags.
 */
#ifndef BENCH_LOWER_BOUND_H
#define BENCH_LOWER_BOUND_H

#include <cstdint>

#include "match/orb_info.h"

namespace TreskBench {

/* Pairs below `count` that `model` (9 doubles, h8 taken as 1) reprojects within sqrt(thresholdSquared) pixels. */
int32_t CountWithinThreshold(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                             double thresholdSquared);

/* The same loop in blocks of two pairs, the form the library's flags can turn into two-lane vector code. */
int32_t CountWithinThresholdPaired(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                                   double thresholdSquared);

} // namespace TreskBench

#endif // BENCH_LOWER_BOUND_H
