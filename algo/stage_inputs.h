// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * What each stage reads, gathered from the algorithm object's members for the current frame.
 *
 * The stages are free functions of plain records (match/, ransac/, offset/, diag/); these adapters are the only
 * code that knows which member holds which input.
 */
#ifndef ALGO_STAGE_INPUTS_H
#define ALGO_STAGE_INPUTS_H

#include "algo/tresk_algo.h"
#include "diag/dump.h"
#include "match/match_filter.h"
#include "match/matching_pass.h"
#include "offset/crop_offset.h"
#include "offset/match_validation.h"

namespace HalCamera {

/* The filter chain's matching-image size (the crop camera's) and module layout; side by side without a record. */
FilterInputs FilterInputsOf(const TreskAlgo &algo);

/* The matching pass's crop id, calibration copy and last windows. */
PlanInputs PlanInputsOf(const TreskAlgo &algo);

/* The plausibility test's modes, counts and matching-pass facts; no points before the first frame. */
ValidationInputs ValidationInputsOf(const TreskAlgo &algo);

/* Everything a frame's offset reads besides the history, after the frame's matching pass. */
FrameOffsetInputs FrameOffsetInputsOf(const TreskAlgo &algo);

/* The library's results that the match-result text lists. */
MatchResults MatchResultsOf(const TreskAlgo &algo);

/* What one frame's dump reads, as the matching pass left it. */
FrameDump FrameDumpOf(const TreskAlgo &algo);

} // namespace HalCamera

#endif // ALGO_STAGE_INPUTS_H
