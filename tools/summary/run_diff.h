// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Frame-by-frame differences between two sets of rows of the same recordings: a what-if replay against the replay
 * with the default tuning, or a replay against another output folder or frames.csv (a simulator run, a replay, another
 * build). The baseline is the default tuning or the other run; "this" is the changed tuning or this replay.
 *
 * Runs pair by name. Frames pair by their dump frame number when both sides know it (a replay's frames always do; a
 * simulator run's when it dumped), else by frame number. Per frame it says whether the outcome, the deciding check
 * or the reported offset changed and by how much the offset moved (crop camera sensor pixels).
 */
#ifndef TOOLS_SUMMARY_RUN_DIFF_H
#define TOOLS_SUMMARY_RUN_DIFF_H

#include <cstdio>
#include <string>
#include <vector>

#include "tools/formats/frame_table.h"
#include "tools/formats/json_writer.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

/* One frame of a run on both sides; a side without it is null. */
struct FrameDiff {
    int frame = 0; /* the number it pairs by */
    const FrameRow *baseline = nullptr;
    const FrameRow *changed = nullptr;
    bool outcome = false; /* the outcome differs (or, where one side did not record it, the validity) */
    bool check = false;   /* the refusal or its deciding check differs */
    bool offset = false;  /* the validity or the reported offset differs */
    double moved = 0.0;   /* distance between the reported offsets, both valid; NaN otherwise */
    bool Paired() const { return baseline != nullptr && changed != nullptr; }
    bool Differs() const { return !Paired() || outcome || check || offset; }
};

struct RunDiff {
    std::string run;
    bool byDumpFrame = false;      /* paired by dump frame number, else by frame number */
    std::vector<FrameDiff> frames; /* in the order of the pairing number */
};

/*
 * The differences run by run, in the order of the runs of `changed`; a run of `changed` that `baseline` lacks has
 * every frame unpaired. The rows must outlive the result.
 */
std::vector<RunDiff> DiffRuns(const std::vector<FrameRow> &baseline, const std::vector<FrameRow> &changed);

/* A run and the frame numbers it pairs by, for checking a pairing before anything is replayed. */
struct RunFrames {
    std::string run;
    std::vector<int> dumpFrames;
};

/*
 * Why `other` (rows read from `otherName`) cannot be paired with the runs about to be replayed: a run it does not
 * have, or one it has without a frame in common; empty when every run pairs. The message names what did not match.
 */
std::string PairingProblem(const std::vector<RunFrames> &runs, const std::vector<FrameRow> &other,
                           const std::string &otherName);

/* Outcome of the baseline to outcome of this side, and how many frames made that change. */
struct OutcomeChange {
    std::string from;
    std::string to;
    int frames = 0;
};

struct RunDiffCount {
    std::string run;
    int paired = 0;
    int differing = 0;
};

struct DiffSummary {
    int paired = 0;
    int onlyBaseline = 0;
    int onlyChanged = 0;
    int differing = 0; /* paired frames that differ in outcome, check or offset */
    int outcome = 0;
    int check = 0;
    int offset = 0;
    int validity = 0;
    Percentiles moved;                  /* over paired frames valid on both sides */
    std::vector<OutcomeChange> changes; /* most frequent first */
    std::vector<RunDiffCount> runs;
};

DiffSummary SummariseDiffs(const std::vector<RunDiff> &diffs);

/* "agreeing entries 2 < 4", the relation that held, with the unit. */
std::string CheckText(const RowCheck &check);
/* "too few agreeing entries: agreeing entries 2 < 4"; empty for a frame that was not refused. */
std::string RefusalText(const FrameRow &row);
/* "measured mean", or "stored after refusal (too few agreeing entries: agreeing entries 2 < 4)". */
std::string DecisionText(const FrameRow &row);
/* How far an offset moved (FrameDiff::moved) as the summaries show it: "2.8"; "-" for NaN. */
std::string MoveText(double moved);
/* "(38, -22)" or "invalid". */
std::string OffsetText(const FrameRow &row);

/* Two lines starting with `label`: the counts and the offset moves, then the outcome changes. */
void PrintDiffSummary(std::FILE *out, const std::string &label, const std::string &baselineName,
                      const DiffSummary &summary);
/* One line per differing frame: "  RUN frame 7: measured mean -> stored after refusal (...); offset ... -> ...". */
void PrintDiffFrames(std::FILE *out, const std::vector<RunDiff> &diffs);

/* The summary as summary.json holds it, `baseline` naming what was compared against. */
JsonValue DiffJson(const std::string &baseline, const DiffSummary &summary);

} // namespace TreskTools

#endif // TOOLS_SUMMARY_RUN_DIFF_H
