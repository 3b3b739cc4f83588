// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * tresk-replay: runs a folder tree of the library's dump files through Process again, with a matcher that plays
 * back the recorded rows and matrices, and prints the simulator's table, summaries and reports for it.
 *
 * The tree is split into runs from the file names (recording_split.h); each run is replayed as one Start ... Stop
 * in a process of its own (replay_job.h), several at a time, and this process prints their output in run order
 * (run_collector.h), so the output is the same for any number of jobs, then the summaries over all runs.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/visible_text.h"
#include "tools/formats/count_text.h"
#include "tools/formats/dump_reader.h"
#include "tools/formats/frames_csv.h"
#include "tools/formats/json_writer.h"
#include "tools/formats/recording_split.h"
#include "tools/output/output_dir.h"
#include "tools/output/stop_signals.h"
#include "tools/replay/assumed_options.h"
#include "tools/replay/replay_check.h"
#include "tools/replay/replay_differences.h"
#include "tools/replay/replay_job.h"
#include "tools/replay/replay_merge.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/run_collector.h"
#include "tools/replay/summary_reader.h"
#include "tools/replay/sweep_output.h"
#include "tools/replay/sweep_run.h"
#include "tools/replay/tuning_options.h"
#include "tools/replay/worker_pool.h"
#include "tools/report/html_report.h"
#include "tools/summary/run_diff.h"
#include "tools/summary/run_summary.h"
#include "tuning/tuning_file.h"

using namespace TreskTools;

namespace {

constexpr int OUT_DEPTH = 2; /* OUT/<run>/frames: the folders below OUT that hold the replay's files */

/* The runs below DIR; false, with the message printed, when DIR is not a folder of dump files. */
bool FindRuns(const std::string &dir, const ReplayOptions &opt, RecordingTree &tree)
{
    const DirListing listing = ListDumpDirectory(dir);
    if (listing.state != DirState::DUMP_FILES && listing.state != DirState::NO_DUMP_FILES) {
        std::fprintf(stderr, "tresk-replay: %s\n", DirProblem(dir, listing).c_str());
        return false;
    }
    tree = FindRecordings(dir, opt.sessionGapMs);
    if (tree.runs.empty()) {
        std::fprintf(stderr, "tresk-replay: %s\n", DirProblem(dir, listing).c_str());
        return false;
    }
    return true;
}

/*
 * A warning for each run that repeats another's session (a folder copied twice): both are replayed and counted. Of
 * a share, those whose later run it replays, so that the shares together warn as one replay of the whole tree.
 */
std::vector<std::string> SessionWarnings(const RecordingTree &tree, const std::vector<size_t> &share)
{
    std::vector<std::string> warnings;
    for (const SameSession &same : SameSessions(tree)) {
        if (std::find(share.begin(), share.end(), same.second) == share.end()) {
            continue;
        }
        const RecordedRun &a = tree.runs[same.first];
        const RecordedRun &b = tree.runs[same.second];
        warnings.push_back(TreskCli::Visible(a.name) + " and " + TreskCli::Visible(b.name) +
                           " hold the same session (" + PairName(a.cropId, a.refId) + ", " +
                           Counted(a.frames.size(), "frame") + " from " +
                           (a.frames.empty() ? std::string("-") : ClockText(a.frames.front().stamp)) +
                           "): each is replayed and counted");
    }
    return warnings;
}

/* What this replay replays: the tree, or the share --shard names; its "shard" member; the session warnings. */
struct Plan {
    RecordingTree tree;
    JsonValue shard;
    std::string share; /* "share 2 of 3: 4 of 12 runs, ..."; empty without --shard */
    std::vector<std::string> warnings;
};

Plan PlanOf(const ReplayOptions &opt, const RecordingTree &whole)
{
    Plan plan;
    std::vector<size_t> share;
    for (size_t i = 0; i < whole.runs.size(); ++i) {
        share.push_back(i);
    }
    plan.tree.problems = whole.problems;
    if (opt.shard.index > 0) {
        share = ShareOfRuns(whole, opt.shard);
        plan.shard = ShardJson(opt.shard, whole, share);
        size_t frames = 0;
        size_t all = 0;
        for (size_t i = 0; i < whole.runs.size(); ++i) {
            all += whole.runs[i].frames.size();
            frames += std::find(share.begin(), share.end(), i) != share.end() ? whole.runs[i].frames.size() : 0;
        }
        plan.share = "share " + std::to_string(opt.shard.index) + " of " + std::to_string(opt.shard.count) + ": " +
                     std::to_string(share.size()) + " of " + Counted(whole.runs.size(), "run") + ", " +
                     std::to_string(frames) + " of " + Counted(all, "frame");
    }
    for (size_t i : share) {
        plan.tree.runs.push_back(whole.runs[i]);
    }
    plan.warnings = SessionWarnings(whole, share);
    return plan;
}

std::vector<RunFrames> FramesOfRuns(const RecordingTree &tree)
{
    std::vector<RunFrames> runs;
    for (const RecordedRun &run : tree.runs) {
        RunFrames r {run.name, {}};
        for (const DumpFrameFiles &f : run.frames) {
            r.dumpFrames.push_back(f.counter);
        }
        runs.push_back(r);
    }
    return runs;
}

/* OTHER's frames.csv: OTHER itself, or OTHER/frames.csv when it is a folder. */
std::string OtherCsv(const std::string &other)
{
    const DirListing listing = ListDumpDirectory(other);
    return listing.state == DirState::MISSING || listing.state == DirState::NOT_DIRECTORY ? other
                                                                                          : other + "/frames.csv";
}

/* Who wrote the CSV of --compare-with, from the summary.json beside it (null members without one). */
JsonValue BaselineSource(const std::string &csv)
{
    const size_t slash = csv.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : csv.substr(0, slash);
    SummaryFile summary;
    std::string ignored;
    const bool read = ReadSummaryFile(folder + "/summary.json", summary, ignored);
    return SourceJson(folder, read ? &summary : nullptr);
}

/* False, with the message printed, when the baseline's runs are not the runs about to be replayed. */
bool Paired(const std::vector<RunFrames> &runs, const std::vector<FrameRow> &baseline, const std::string &name)
{
    const std::string problem = PairingProblem(runs, baseline, name);
    if (!problem.empty()) {
        std::fprintf(stderr, "tresk-replay: %s: not the runs replayed, refused\n", problem.c_str());
    }
    return problem.empty();
}

/*
 * The CSVs of --compare and --compare-with, read and paired with the runs before any is replayed: an exit code
 * (3 unreadable, 2 not the same runs), or EXIT_OK.
 */
int LoadBaselines(const ReplayOptions &opt, const RecordingTree &tree, Comparison &comparison, OtherRuns &other)
{
    std::string error;
    if (!opt.compare.empty() && !comparison.Load(opt.compare, error)) {
        std::fprintf(stderr, "tresk-replay: %s\n", error.c_str());
        return TreskCli::EXIT_UNREADABLE;
    }
    if (!opt.compareWith.empty()) {
        other.name = OtherCsv(opt.compareWith);
        if (!ReadCsv(other.name, other.rows, error)) {
            std::fprintf(stderr, "tresk-replay: --compare-with: %s\n", error.c_str());
            return TreskCli::EXIT_UNREADABLE;
        }
        other.baseline = BaselineSource(other.name);
    }
    const std::vector<RunFrames> runs = FramesOfRuns(tree);
    const bool paired = (opt.compare.empty() || Paired(runs, comparison.Rows(), opt.compare)) &&
                        (other.name.empty() || Paired(runs, other.rows, other.name));
    return paired ? TreskCli::EXIT_OK : TreskCli::EXIT_USAGE;
}

/*
 * What tresk-replay writes into OUT: frames.csv, index.html, summary.json, one PNG per run, and its files in each
 * run's folder; a sweep's three files. Checked before any frame is replayed; the exit code when OUT is not usable,
 * else EXIT_OK.
 */
int PrepareOut(const ReplayOptions &opt)
{
    const OwnedFiles owned = {[](const std::string &name) {
                                  return name == "frames.csv" || name == "frames-default.csv" || name == "index.html" ||
                                         name == "summary.json" ||
                                         std::find(std::begin(SWEEP_FILES), std::end(SWEEP_FILES), name) !=
                                             std::end(SWEEP_FILES) ||
                                         (StartsWith(name, "replay-") && EndsWith(name, ".png"));
                              },
                              IsReplayRunFile};
    std::string error;
    int cleared = 0;
    const OutputDirState state = PrepareOutputDir(opt.outDir, opt.force, owned, cleared, error);
    if (state == OutputDirState::READY) {
        return TreskCli::EXIT_OK;
    }
    std::fprintf(stderr, "tresk-replay: %s\n", error.c_str());
    return state == OutputDirState::NOT_EMPTY ? TreskCli::EXIT_USAGE : TreskCli::EXIT_UNWRITABLE;
}

/* The files that could not be read or replayed, each once, and the folders that could not be read. */
void PrintRecap(const std::vector<std::string> &unreadable, const RecordingTree &tree)
{
    std::vector<std::string> all = tree.problems;
    all.insert(all.end(), unreadable.begin(), unreadable.end());
    if (all.empty()) {
        return;
    }
    std::fprintf(stderr, "\ntresk-replay: %s could not be read or replayed (the rest was):\n",
                 Counted(all.size(), "file or folder", "files or folders").c_str());
    for (const std::string &u : all) {
        std::fprintf(stderr, "  %s\n", TreskCli::Visible(u).c_str());
    }
}

/*
 * The summaries over all runs, printed and in OUT/summary.json, and OUT/frames.csv; false when one is not written.
 * `warnings`: the replay's own, before the runs'.
 */
bool WriteOverall(const ReplayOptions &opt, const Gathered &g, const OtherRuns *other, const Plan &plan)
{
    const std::vector<std::string> &warnings = plan.warnings;
    std::printf("\n");
    PrintTraceSummary(stdout, "all runs", SummariseTrace(g.all));
    SummaryContext context = ReplaySummaryContext(opt, g.assumed, g.runs, warnings);
    context.shard = plan.shard;
    context.warnings.insert(context.warnings.end(), g.warnings.begin(), g.warnings.end());
    JsonValue json = SummaryJson(context, "all runs", g.all);
    if (opt.WhatIf()) {
        PrintTraceSummary(stdout, "all runs, default tuning", SummariseTrace(g.allDefault));
        json.Set("what_if", WhatIfJson(opt, g.all, g.allDefault, g.runs, "all runs", true));
    }
    if (other != nullptr) {
        json.Set("comparison", ComparisonJson(*other, g.all, g.runs, "all runs", true));
    }
    std::string error;
    bool written = NoteWrite(ReplayTool().name, WriteJsonFile(opt.outDir + "/summary.json", json, error), error);
    for (const auto &csv :
         {std::make_pair("frames.csv", &g.all), std::make_pair("frames-default.csv", &g.allDefault)}) {
        if (opt.WhatIf() || csv.second == &g.all) {
            written = NoteWrite(ReplayTool().name, WriteCsv(opt.outDir + "/" + csv.first, *csv.second, error), error) &&
                      written;
        }
    }
    return written;
}

/* Unreadable input first, then unwritten reports, then the verdict. */
int ExitCode(const Gathered &g, bool treeComplete, bool agrees)
{
    if (!g.complete || !treeComplete) {
        return TreskCli::EXIT_UNREADABLE;
    }
    if (!g.reported) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    return (agrees && g.pass) ? TreskCli::EXIT_OK : TreskCli::EXIT_OUT_OF_TOLERANCE;
}

/* Every run replayed in its own process, at most --jobs at a time; their output and reports gathered. */
bool ReplayRuns(const ReplayOptions &opt, const RecordingTree &tree, const OtherRuns *other, RunCollector &collector)
{
    JobCallbacks callbacks;
    callbacks.run = [&](size_t job, JobChannel &channel) { return ReplayJob(opt, tree.runs[job], other, channel); };
    callbacks.progress = [&](size_t job, size_t frames) { collector.Progress(job, frames); };
    callbacks.done = [&](size_t job, JobOutput &output) { collector.Done(job, output); };
    callbacks.stop = []() { return StopSignal() != 0; };
    std::string error;
    if (!RunJobs(tree.runs.size(), opt.jobs, callbacks, error) && StopSignal() == 0) {
        std::fprintf(stderr, "tresk-replay: %s\n", error.c_str());
        return false;
    }
    return true;
}

/* A stopped replay: its workers have ended; OUT says why it is incomplete, and the tool ends by the signal. */
[[noreturn]] void EndStopped(const ReplayOptions &opt)
{
    const int sig = StopSignal();
    RemoveTemporaryFiles(opt.outDir, OUT_DEPTH);
    std::string error;
    (void)NoteWrite(
        ReplayTool().name,
        MarkIncomplete(opt.outDir,
                       "the replay writing into it was stopped by " + SignalText(sig) + " before it finished", error),
        error);
    std::fprintf(stderr, "\n%s: stopped by %s: %s is incomplete\n", ReplayTool().name, SignalText(sig).c_str(),
                 opt.outDir.c_str());
    EndBySignal(sig);
}

int Replay(const ReplayOptions &opt, const Plan &plan, Comparison &comparison, const OtherRuns *other)
{
    const RecordingTree &tree = plan.tree;
    if (!plan.share.empty()) {
        std::printf("%s: %s\n", ReplayTool().name, plan.share.c_str());
    }
    for (const std::string &w : plan.warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", ReplayTool().name, w.c_str());
    }
    HtmlReports reports(opt.outDir, "tresk-replay runs", opt.stamp);
    RunCollector collector(opt, tree, comparison, other, reports);
    const bool ran = ReplayRuns(opt, tree, other, collector);
    if (StopSignal() != 0) {
        EndStopped(opt);
    }
    Gathered &g = collector.Result();
    g.complete = g.complete && ran;
    std::vector<std::string> unreadable = tree.problems;
    unreadable.insert(unreadable.end(), g.unreadable.begin(), g.unreadable.end());
    reports.SetUnreadable(unreadable);
    reports.AddWarnings(plan.warnings);
    std::string error;
    g.reported = (opt.summaryOnly || NoteWrite(ReplayTool().name, reports.WriteIndex(error), error)) && g.reported;
    g.reported = WriteOverall(opt, g, other, plan) && g.reported;
    const bool agrees = !comparison.Active() || comparison.Finish();
    PrintRecap(g.unreadable, tree);
    if (StopSignal() != 0) {
        EndStopped(opt);
    }
    ClearIncomplete(opt.outDir);
    return ExitCode(g, tree.problems.empty(), agrees);
}

/* Every run at every point of the sweep, from memory; its figures printed and written beside the runs. */
int Sweep(const ReplayOptions &opt, const Plan &plan)
{
    const RecordingTree &tree = plan.tree;
    for (const std::string &w : plan.warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", ReplayTool().name, w.c_str());
    }
    std::printf("sweep: %zu points and the default tuning over %zu runs, --jobs %zu\n", opt.sweep.Points(),
                tree.runs.size(), opt.jobs);
    SweepRows rows;
    std::string error;
    const bool ran = ReplaySweep(opt, tree, rows, error);
    if (StopSignal() != 0) {
        EndStopped(opt);
    }
    if (!ran) {
        std::fprintf(stderr, "tresk-replay: %s\n", error.c_str());
    }
    const bool written = WriteSweepOutput(opt, tree, rows, plan.warnings);
    PrintRecap(rows.unreadable, tree);
    ClearIncomplete(opt.outDir);
    if (!ran || !rows.complete || !tree.problems.empty()) {
        return TreskCli::EXIT_UNREADABLE;
    }
    return written ? TreskCli::EXIT_OK : TreskCli::EXIT_UNWRITABLE;
}

/*
 * --write-tuning FILE: the what-if's tuning, named as its tuning file is, with the --set values (and a sweep point's)
 * commented.
 */
bool WriteReplayTuning(const ReplayOptions &opt)
{
    TreskTuning::TuningToWrite what;
    what.heading = "Written by tresk-replay --write-tuning";
    if (!opt.tuningSource.path.empty()) {
        what.heading += " from " + SourceText(opt.tuningSource);
    }
    what.name = opt.tuningSource.name;
    what.tuning = opt.tuning;
    for (const std::string &text : opt.sets) {
        what.comments.push_back({text.substr(0, text.find('=')), "--set"});
    }
    if (opt.sweepPoint > 0) {
        for (const TuningChange &c : PointSettings(opt.sweep, opt.sweepPoint)) {
            what.comments.push_back({c.name, "--sweep point " + std::to_string(opt.sweepPoint)});
        }
    }
    std::string error;
    if (!TreskTuning::WriteTuningFile(opt.writeTuning, what, error)) {
        std::fprintf(stderr, "tresk-replay: --write-tuning %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(ReplayTool(), argc, argv, args);
    if (!parsed.run) {
        return parsed.exitCode;
    }
    if (args.Has("list-settings")) {
        if (args.OptionCount() > 1 || !args.Positional().empty()) {
            std::fprintf(stderr, "%s: --list-settings takes no other argument\n", ReplayTool().name);
            return TreskCli::EXIT_USAGE;
        }
        std::fputs(SettingsListText().c_str(), stdout);
        return TreskCli::EXIT_OK;
    }
    if (args.Has("merge")) {
        return MergeOutputs(args, argc, argv);
    }
    ReplayOptions opt;
    const int optionState = ReadReplayOptions(args, opt);
    if (optionState != TreskCli::EXIT_OK) {
        return optionState;
    }
    if (!opt.writeTuning.empty() && !WriteReplayTuning(opt)) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    if (args.Positional().empty()) {
        return TreskCli::EXIT_OK;
    }
    opt.commandLine = CommandLineOf(argc, argv);
    opt.stamp = ToolStampOf(argc, argv);
    RecordingTree tree;
    if (!FindRuns(args.Positional()[0], opt, tree)) {
        return TreskCli::EXIT_UNREADABLE;
    }
    const std::string frameProblem = FrameAddressProblem(opt.frameText, opt.pngFrame, tree);
    if (!frameProblem.empty()) {
        std::fprintf(stderr, "%s: %s\n", ReplayTool().name, frameProblem.c_str());
        return TreskCli::EXIT_USAGE;
    }
    const Plan plan = PlanOf(opt, tree);
    Comparison comparison;
    OtherRuns other;
    const int baselines = LoadBaselines(opt, plan.tree, comparison, other);
    if (baselines != TreskCli::EXIT_OK) {
        return baselines;
    }
    const int outState = PrepareOut(opt);
    if (outState != TreskCli::EXIT_OK) {
        return outState;
    }
    CatchStopSignals();
    std::string error;
    if (!NoteWrite(ReplayTool().name,
                   MarkIncomplete(opt.outDir, "a replay is writing into it, or was stopped before it finished", error),
                   error)) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    if (opt.Sweeping()) {
        return Sweep(opt, plan);
    }
    return Replay(opt, plan, comparison, opt.compareWith.empty() ? nullptr : &other);
}
