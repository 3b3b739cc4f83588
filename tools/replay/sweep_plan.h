// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A sweep of tresk-replay over tuning values: --sweep NAME=FROM:TO:STEP steps one setting of the tuning record from
 * FROM to TO (a curve of points); a second --sweep makes a grid of every pair of values. Each point is the replay's
 * tuning (the defaults with the fixed --set changes) with the swept names set to the point's values.
 *
 * Points are numbered from 1; point 0 is the baseline, every swept name at its default. In a grid the first name
 * varies slowest: point 1 is (first, first), point 2 (first, second value of the second name), and so on.
 */
#ifndef TOOLS_REPLAY_SWEEP_PLAN_H
#define TOOLS_REPLAY_SWEEP_PLAN_H

#include <cstddef>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "base/tuning_settings.h"
#include "tools/replay/tuning_options.h"

namespace TreskTools {

constexpr size_t MAX_SWEEP_NAMES = 2;      /* one name: a curve; two: a grid */
constexpr size_t MAX_SWEEP_POINTS = 10000; /* points of a sweep, the grid's product included */

/* One swept name and its values, in the field's own type (a float field holds FROM as a float). */
struct SweepAxis {
    const HalCamera::TuningSetting *setting = nullptr;
    std::string given;          /* "NAME=FROM:TO:STEP" as the command line gave it */
    std::vector<double> values; /* FROM, FROM + STEP, ... up to TO, rounded to the decimals the texts were given in */
};

struct SweepPlan {
    std::vector<SweepAxis> axes;
    HalCamera::Tuning base = HalCamera::DEFAULT_TUNING; /* the tuning every point starts from */
    std::vector<TuningChange> fixed;                    /* the --set changes in `base` */

    bool Active() const { return !axes.empty(); }
    size_t Points() const;
};

/*
 * The plan of the --sweep texts over `base` with its changes `fixed`; false with `error` saying what is wrong and
 * what is accepted: "offset.agree_count=1:9:1: TO 9 is out of range (accepted: an integer from 1 to 6, entries)".
 */
bool ReadSweep(const std::vector<std::string> &texts, const HalCamera::Tuning &base,
               const std::vector<TuningChange> &fixed, SweepPlan &plan, std::string &error);

/* The index into each axis's values of point `k` (1 to Points()). */
std::vector<size_t> PointIndices(const SweepPlan &plan, size_t k);

/* Point `k`'s tuning: `base` with the swept names set to the point's values; k = 0 gives the baseline. */
HalCamera::Tuning PointTuning(const SweepPlan &plan, size_t k);

/* The swept names' values of point `k` (k = 0: their defaults), each with its default and unit. */
std::vector<TuningChange> PointSettings(const SweepPlan &plan, size_t k);

} // namespace TreskTools

#endif // TOOLS_REPLAY_SWEEP_PLAN_H
