// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * What a replay sets on its frames because the dumps do not record it: each option's value and how it came about
 * (given, its default, or inferred frame by frame), as summary.json lists them.
 */
#ifndef TOOLS_REPLAY_ASSUMED_OPTIONS_H
#define TOOLS_REPLAY_ASSUMED_OPTIONS_H

#include <vector>

#include "tools/replay/replay_frames.h"
#include "tools/replay/replay_options.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

/* What the replay assumed for `frames` frames, for summary.json. */
std::vector<AssumedOption> AssumedOptions(const ReplayOptions &opt, const FrameAssumptions &assumed);

} // namespace TreskTools

#endif // TOOLS_REPLAY_ASSUMED_OPTIONS_H
