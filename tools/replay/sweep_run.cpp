// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The sweep's jobs and what the parent gathers of them.
 */
#include "tools/replay/sweep_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cli/command_line.h"
#include "tools/output/progress_line.h"
#include "tools/output/stop_signals.h"
#include "tools/replay/replay_job.h"
#include "tools/replay/run_report.h"
#include "tools/replay/sweep_plan.h"
#include "tools/replay/worker_pool.h"

namespace TreskTools {
namespace {

/* A job's result, tuning after tuning: the tuning's index, then the run's report with it. */
constexpr const char *TUNING_ITEM = "tuning";
constexpr const char *REPORT_ITEM = "report";
constexpr int DECIMAL_BASE = 10;

/* In the child: the run read once, each of the job's tunings replayed from memory; its rows handed back. */
int SweepJob(const ReplayOptions &opt, const RecordedRun &run, size_t first, size_t end, JobChannel &channel)
{
    const LoadedRun loaded = LoadRun(run);
    std::string argsError;
    std::string argsWarning;
    // Read once per job but copied into the report of each of its tunings, so the parent sees the
    // same message several times: Take() drops repeated unreadable entries and takes warnings from
    // tuning 0 alone.
    const RunTruth truth = TruthOfRun(run, opt.hasTruth ? &opt.truth : nullptr, argsError, argsWarning);
    FrameRunner runner(opt.logLevel);
    WindowFunction windows;
    size_t done = 0;
    for (size_t t = first; t < end; ++t) {
        const HalCamera::Tuning tuning = PointTuning(opt.sweep, t);
        PassSetup setup {opt.record, opt.switches, &tuning, nullptr, -1, false, {}};
        // The count runs on across the job's tunings instead of restarting, because the collector
        // treats each number as the job's total so far.
        setup.frameDone = [&channel, &done]() { channel.Progress(++done); };
        PassResult pass = ReplayPass(run, loaded, setup, truth, runner, windows);
        RunReport report;
        if (!argsError.empty()) {
            report.unreadable.push_back(argsError);
        }
        report.unreadable.insert(report.unreadable.end(), pass.errors.begin(), pass.errors.end());
        if (!pass.started) {
            report.unreadable.push_back(run.name + ": Start failed");
        }
        // Worked out only after the truth, pass and start errors are all in: any one of them makes
        // the report incomplete.
        report.complete = report.unreadable.empty();
        report.assumed = pass.assumed;
        // Needs the row count, so it must come before the rows are moved into the report below.
        report.title = RunTitle(run, pass.rows.size());
        report.tolerance = truth.tolerance;
        if (!argsWarning.empty()) {
            report.warnings.push_back(argsWarning);
        }
        report.rows = std::move(pass.rows);
        /* handed over tuning by tuning, so that the job never holds the text of more than one */
        std::string result;
        PutItem(result, TUNING_ITEM, std::to_string(t));
        PutItem(result, REPORT_ITEM, EncodeRunReport(report));
        channel.Result(result);
    }
    channel.Progress(done, true);
    return TreskCli::EXIT_OK;
}

size_t FramesOf(const RecordingTree &tree)
{
    size_t frames = 0;
    for (const RecordedRun &run : tree.runs) {
        frames += run.frames.size();
    }
    return frames;
}

/* The parent's side: the jobs' rows by tuning and run, their problems by run, the progress line. */
class SweepCollector {
public:
    // Keeps references to `tree` and `jobs`, so both must outlive the collector. Members are
    // initialised in declaration order: `framesPerTuning_` has to stay declared above `progress_`,
    // whose total is computed from it.
    SweepCollector(const RecordingTree &tree, const SweepJobs &jobs)
        : tree_(tree), jobs_(jobs), rows_(jobs.tunings, std::vector<std::vector<FrameRow>>(jobs.runs)),
          problems_(jobs.runs), infos_(jobs.runs), done_(jobs.Count(), 0), framesPerTuning_(FramesOf(tree)),
          progress_("tresk-replay", jobs.tunings, framesPerTuning_ * jobs.tunings, "points")
    {
    }

    void Progress(size_t job, size_t frames);
    void Done(size_t job, const JobOutput &output);
    void Finish(SweepRows &result);

private:
    bool Take(size_t run, const std::string &text, std::string &error);

    const RecordingTree &tree_;
    const SweepJobs &jobs_;
    std::vector<std::vector<std::vector<FrameRow>>> rows_; /* [tuning][run] */
    std::vector<std::vector<std::string>> problems_;       /* [run] */
    std::vector<RunInfo> infos_;                           /* [run] */
    std::vector<std::string> warnings_;
    std::vector<size_t> done_; /* frames replayed, per job */
    size_t framesPerTuning_;
    FrameAssumptions assumed_;
    // Starts true and is only ever cleared, by a failed job, a result that can't be read or an
    // incomplete report.
    bool complete_ = true;
    BatchProgress progress_;
};

void SweepCollector::Progress(size_t job, size_t frames)
{
    // Replaces the job's earlier count, since `frames` is a running total; adding it would count
    // frames twice.
    done_[job] = frames;
    size_t done = 0;
    for (size_t d : done_) {
        done += d;
    }
    // Points are counted as whole tunings' worth of frames, not as particular tunings finished:
    // with 120 frames per tuning, 300 frames done show as 2 points. A tree without frames shows 0
    // instead of dividing by zero.
    progress_.Update(framesPerTuning_ > 0 ? done / framesPerTuning_ : 0, done);
}

void SweepCollector::Done(size_t job, const JobOutput &output)
{
    // Takes the progress line away first, so that the echoed text doesn't run into it.
    progress_.Hide();
    std::fputs(output.err.c_str(), stderr); /* the library's lines that --log-level echoes */
    const size_t run = jobs_.Run(job);
    std::string error;
    if (!output.failure.empty() || output.exitCode != TreskCli::EXIT_OK) {
        error = "the sweep's process " +
                (output.failure.empty() ? "exited with " + std::to_string(output.exitCode) : output.failure);
    } else {
        (void)Take(run, output.result, error);
    }
    if (!error.empty()) {
        problems_[run].push_back(tree_.runs[run].name + ": " + error);
        complete_ = false;
    }
}

/* The reports of one job's result text; false with `error` when it is not one. */
bool SweepCollector::Take(size_t run, const std::string &text, std::string &error)
{
    std::string key;
    std::string value;
    // No step in the loop header: TakeItem() moves `at` past each item it reads.
    for (size_t at = 0; at < text.size();) {
        if (!TakeItem(text, at, key, value) || key != TUNING_ITEM) {
            error = "the sweep's result is not whole at byte " + std::to_string(at);
            return false;
        }
        const size_t tuning = std::strtoull(value.c_str(), nullptr, DECIMAL_BASE);
        RunReport report;
        // The order matters: the index is checked before it is used on `rows_`, and the report is
        // decoded only once its key is right. Only decoding sets an error of its own; the other
        // cases get the byte position below.
        if (tuning >= jobs_.tunings || !TakeItem(text, at, key, value) || key != REPORT_ITEM ||
            !DecodeRunReport(value, report, error)) {
            error = error.empty() ? "the sweep's result is not whole at byte " + std::to_string(at) : error;
            return false;
        }
        // Shares of a run don't overlap, so each job fills cells of its own and the order in which
        // jobs end doesn't affect the rows.
        rows_[tuning][run] = std::move(report.rows);
        for (const std::string &u : report.unreadable) {
            if (std::find(problems_[run].begin(), problems_[run].end(), u) == problems_[run].end()) {
                problems_[run].push_back(u);
            }
        }
        complete_ = complete_ && report.complete;
        // Exactly one share of each run holds tuning 0, so assumptions, run info and warnings are
        // gathered once per run, however many shares it has.
        if (tuning == 0) {
            assumed_.Add(report.assumed);
            infos_[run] = RunInfoOf(tree_.runs[run], report.title, report.tolerance);
            warnings_.insert(warnings_.end(), report.warnings.begin(), report.warnings.end());
        }
    }
    return true;
}

// Moves the rows out of the collector, so it is to be called once, after the last job. Rows are
// joined in run order within each tuning, and `frameReplays` counts rows, so a frame that gave
// none isn't in it.
void SweepCollector::Finish(SweepRows &result)
{
    progress_.Hide();
    result = SweepRows();
    for (std::vector<std::vector<FrameRow>> &byRun : rows_) {
        std::vector<FrameRow> all;
        for (std::vector<FrameRow> &rows : byRun) {
            result.frameReplays += rows.size();
            all.insert(all.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        }
        result.rows.push_back(std::move(all));
    }
    for (const std::vector<std::string> &problems : problems_) {
        result.unreadable.insert(result.unreadable.end(), problems.begin(), problems.end());
    }
    result.assumed = assumed_;
    result.runs = infos_;
    result.warnings = warnings_;
    result.complete = complete_;
}

} // namespace

SweepJobs::SweepJobs(size_t runCount, size_t tuningCount, size_t parallel) : runs(runCount), tunings(tuningCount)
{
    // Rounds `parallel` / `runs` up: 8 processes for 3 runs give (8 + 2) / 3 = 3 shares, 9 jobs;
    // for 10 runs, 17 / 10 = 1 share. Zero `parallel` counts as 1, and zero runs skip the
    // division.
    const size_t wanted = runs > 0 ? (std::max<size_t>(parallel, 1) + runs - 1) / runs : 1;
    // No more shares than tunings, so that no job is left with an empty range.
    shares = std::max<size_t>(1, std::min(wanted, tunings));
}

// Jobs of one run are adjacent, so the remainder is the share within the run. Multiplying before
// dividing spreads the leftover tunings: 11 tunings in 3 shares start at 0, 3 and 7.
size_t SweepJobs::First(size_t job) const
{
    const size_t share = job % shares;
    return share * tunings / shares;
}

// Same formula as First() for the next share, so ranges meet without gap or overlap and the last
// ends at `tunings`: 11 in 3 shares gives ends 3, 7 and 11.
size_t SweepJobs::End(size_t job) const
{
    const size_t share = job % shares;
    return (share + 1) * tunings / shares;
}

bool ReplaySweep(const ReplayOptions &opt, const RecordingTree &tree, SweepRows &result, std::string &error)
{
    // One more than the points, for the baseline at index 0.
    const SweepJobs jobs(tree.runs.size(), opt.sweep.Points() + 1, opt.jobs);
    SweepCollector collector(tree, jobs);
    JobCallbacks callbacks;
    // Runs in the child process, so what it finds reaches the collector only through `channel`;
    // the other callbacks work on the parent's collector.
    callbacks.run = [&](size_t job, JobChannel &channel) {
        return SweepJob(opt, tree.runs[jobs.Run(job)], jobs.First(job), jobs.End(job), channel);
    };
    callbacks.progress = [&collector](size_t job, size_t frames) { collector.Progress(job, frames); };
    callbacks.done = [&collector](size_t job, JobOutput &output) { collector.Done(job, output); };
    callbacks.stop = []() { return StopSignal() != 0; };
    const auto start = std::chrono::steady_clock::now();
    const bool ran = RunJobs(jobs.Count(), opt.jobs, callbacks, error);
    // Done even when RunJobs() fails, so `result` still holds what the finished jobs gave, marked
    // incomplete below.
    collector.Finish(result);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.complete = result.complete && ran;
    return ran;
}

} // namespace TreskTools
