// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The runs' output and reports, gathered in run order.
 */
#include "tools/replay/run_collector.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "tools/replay/replay_job.h"

namespace TreskTools {
namespace {

/* Frames of every run, twice over for a what-if (the default tuning as well). */
size_t TotalFrames(const ReplayOptions &opt, const RecordingTree &tree)
{
    size_t frames = 0;
    for (const RecordedRun &run : tree.runs) {
        // A what-if over 100 recorded frames counts as 200.
        frames += run.frames.size() * (opt.WhatIf() ? 2 : 1);
    }
    return frames;
}

} // namespace

// The outputs and frame counts have one slot per run, and a job's number is its run's position in
// the tree.
RunCollector::RunCollector(const ReplayOptions &opt, const RecordingTree &tree, Comparison &comparison,
                           const OtherRuns *other, HtmlReports &reports)
    : opt_(opt), tree_(tree), comparison_(comparison), other_(other), reports_(reports), outputs_(tree.runs.size()),
      progress_("tresk-replay", tree.runs.size(), TotalFrames(opt, tree)), frames_(tree.runs.size(), 0)
{
}

// The count is the job's total so far, not an addition, so it replaces the old one and the sum is
// taken anew.
void RunCollector::Progress(size_t job, size_t frames)
{
    frames_[job] = frames;
    size_t done = 0;
    for (size_t f : frames_) {
        done += f;
    }
    progress_.Update(next_, done);
}

// Jobs may finish in any order, but are printed in run order. If job 1 ends first it waits; when
// job 0 ends, both are printed and next_ becomes 2.
void RunCollector::Done(size_t job, JobOutput &output)
{
    outputs_[job] = std::move(output);
    waiting_.insert(job);
    while (waiting_.count(next_) != 0) {
        waiting_.erase(next_);
        Print(next_, outputs_[next_]);
        // Frees the text and result once they have been used.
        outputs_[next_] = JobOutput();
        ++next_;
    }
    // Draws the progress line again, which Print hid, with the new number of printed runs.
    Progress(job, frames_[job]);
}

void RunCollector::Print(size_t job, JobOutput &output)
{
    progress_.Hide();
    std::fputs(output.out.c_str(), stdout);
    (void)std::fflush(stdout);
    std::fputs(output.err.c_str(), stderr);
    RunReport report;
    std::string error;
    const std::string &name = tree_.runs[job].name;
    // A failed process still goes on to Gather with a nearly empty report, so its run stays in the
    // lists and the whole is marked incomplete.
    if (!output.failure.empty() || output.exitCode != TreskCli::EXIT_OK) {
        report.unreadable.push_back(
            name + ": the replay's process " +
            (output.failure.empty() ? "exited with " + std::to_string(output.exitCode) : output.failure));
        report.complete = false;
    } else if (!DecodeRunReport(output.result, report, error)) {
        report.unreadable.push_back(name + ": " + error);
        report.complete = false;
    }
    Gather(job, report);
}

void RunCollector::Gather(size_t job, const RunReport &r)
{
    Gathered &g = gathered_;
    for (const FrameRow &row : r.rows) {
        if (comparison_.Active()) {
            comparison_.Check(row);
        }
    }
    g.all.insert(g.all.end(), r.rows.begin(), r.rows.end());
    g.allDefault.insert(g.allDefault.end(), r.defaultRows.begin(), r.defaultRows.end());
    // A file named by several runs is listed once, at its first place.
    for (const std::string &u : r.unreadable) {
        if (std::find(g.unreadable.begin(), g.unreadable.end(), u) == g.unreadable.end()) {
            g.unreadable.push_back(u);
        }
    }
    g.warnings.insert(g.warnings.end(), r.warnings.begin(), r.warnings.end());
    g.runs.push_back(RunInfoOf(tree_.runs[job], r.title, r.tolerance));
    g.assumed.Add(r.assumed);
    // One false from any run stays false for the whole replay.
    g.complete = g.complete && r.complete;
    g.pass = g.pass && r.pass;
    g.reported = g.reported && r.reported;
    reports_.AddEntry(PageOf(tree_.runs[job], r, BaselinesOf(opt_, r.defaultRows, other_)));
}

} // namespace TreskTools
