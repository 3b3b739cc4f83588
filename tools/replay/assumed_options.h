// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * What a replay sets on its frames because the dumps do not record it: each option's value and how it came about
 * (given, its default, or inferred frame by frame), as summary.json lists them; and the rest of what its summaries
 * say about their inputs.
 */
#ifndef TOOLS_REPLAY_ASSUMED_OPTIONS_H
#define TOOLS_REPLAY_ASSUMED_OPTIONS_H

#include <vector>

#include "tools/replay/replay_frames.h"
#include "tools/replay/replay_options.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

/*
 * A 0 or 1 set frame by frame, `on` of `frames` frames set to 1: the value when it is the same on every frame, else
 * how it was spread ("1 on 3 of 8 frames, 0 on the others"), with both counts.
 */
AssumedOption PerFrameOption(const std::string &name, int on, int frames, const std::string &how);

/* What the replay assumed for `frames` frames, for summary.json. */
std::vector<AssumedOption> AssumedOptions(const ReplayOptions &opt, const FrameAssumptions &assumed);

/* Who wrote a replay's summary and with which inputs: the tool, its command line and tuning, what it assumed. */
SummaryContext ReplaySummaryContext(const ReplayOptions &opt, const FrameAssumptions &assumed,
                                    const std::vector<RunInfo> &runs, const std::vector<std::string> &warnings);

} // namespace TreskTools

#endif // TOOLS_REPLAY_ASSUMED_OPTIONS_H
