// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * One run of tresk-replay, as a job of its own process: its frames replayed (twice for a what-if: with the default
 * and with the changed tuning), its table and summaries printed, its folder written (report.html, summary.json,
 * frames.csv) and its PNG, and what the parent needs for the summaries over all runs handed back as a report.
 */
#ifndef TOOLS_REPLAY_REPLAY_JOB_H
#define TOOLS_REPLAY_REPLAY_JOB_H

#include <string>

#include "tools/formats/recording_split.h"
#include "tools/replay/replay_differences.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/run_report.h"
#include "tools/replay/worker_pool.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

/* The job of run `run`, in its own process: its return value is the process's exit code (0). */
int ReplayJob(const ReplayOptions &opt, const RecordedRun &run, const OtherRuns *other, JobChannel &channel);

/* The run's entry of the pages: its report and what it is set beside. */
HtmlRun PageOf(const RecordedRun &run, const RunReport &report, std::vector<HtmlBaseline> baselines);

/* "replay of DIR (main-tele from 101502118): 31 frames": what ran, in one line. */
std::string RunTitle(const RecordedRun &run, size_t frames);

/* Which recording `run` is, for summary.json: camera pair, folder, start time, with the title and tolerance given. */
RunInfo RunInfoOf(const RecordedRun &run, const std::string &title, double tolerance);

/* The files of OUT/<run>/ that the replay writes, by their path below it, for --force. */
bool IsReplayRunFile(const std::string &name);

} // namespace TreskTools

#endif // TOOLS_REPLAY_REPLAY_JOB_H
