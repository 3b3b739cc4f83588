// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * tresk-replay's command line: its options and their defaults, read into the settings every run's job replays with.
 */
#ifndef TOOLS_REPLAY_REPLAY_OPTIONS_H
#define TOOLS_REPLAY_REPLAY_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "cli/command_line.h"
#include "tools/formats/recording_split.h"
#include "tools/replay/frame_address.h"
#include "tools/replay/replay_frames.h"
#include "tools/replay/replay_shard.h"
#include "tools/replay/sweep_plan.h"
#include "tools/replay/tuning_options.h"
#include "tools/report/html_report.h"
#include "tools/runner/frame_runner.h"

namespace TreskTools {

struct ReplayOptions {
    RecordOptions record;
    Switches switches;
    bool hasTruth = false; /* --truth given: it overrides RUN.args */
    RunTruth truth;
    std::string outDir = "out/replay";
    bool force = false;
    std::string compare;     /* --compare CSV: the simulator's frames.csv */
    std::string compareWith; /* --compare-with OTHER as given */
    char logLevel = 'E';
    bool quiet = false;
    bool summaryOnly = false;    /* --summary-only: each run read once and replayed from memory, no pictures or pages */
    std::string frameText;       /* --frame as given */
    FrameAddress pngFrame;       /* the frame the PNG reports draw; none: each run's middle frame */
    HalCamera::Tuning tuning {}; /* the tuning of the replay: DEFAULT_TUNING, --tuning's values, --set */
    std::vector<TuningChange> changes; /* --tuning's names, then --set; empty: no what-if */
    TuningSource tuningSource;         /* the tuning file of --tuning (or the build's, --shipped-tuning) */
    std::vector<std::string> sets;     /* the --set texts as given */
    std::string writeTuning;           /* --write-tuning FILE; empty: none */
    SweepPlan sweep;                   /* --sweep over `tuning`; not active without */
    size_t sweepPoint = 0;             /* --sweep-point K: the what-if of point K replaces the sweep; 0: none */
    size_t jobs = 1;
    int64_t sessionGapMs = DEFAULT_SESSION_GAP_MS;
    std::vector<std::string> given; /* the options on the command line, for what summary.json says was assumed */
    std::vector<std::string> commandLine;
    ToolStamp stamp; /* the version and command line the pages show */
    Shard shard;     /* --shard K/N; index 0: the whole tree */

    bool WhatIf() const { return !changes.empty(); }
    bool Sweeping() const { return sweep.Active() && sweepPoint == 0; }
};

/* The options, usage text and exit codes of tresk-replay. */
const TreskCli::ToolInfo &ReplayTool();

/*
 * The options of a parsed command line; the exit code of an error the parser cannot see (a missing DIR, a --set or a
 * tuning file refused: EXIT_USAGE; a tuning file that cannot be read: EXIT_UNREADABLE), with its message printed,
 * or EXIT_OK.
 */
int ReadReplayOptions(const TreskCli::ParsedArgs &args, ReplayOptions &opt);

} // namespace TreskTools

#endif // TOOLS_REPLAY_REPLAY_OPTIONS_H
