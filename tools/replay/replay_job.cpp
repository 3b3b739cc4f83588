// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * One run's replay in its own process, and the report it hands back.
 */
#include "tools/replay/replay_job.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "cli/command_line.h"
#include "cli/visible_text.h"
#include "tools/formats/count_text.h"
#include "tools/formats/frames_csv.h"
#include "tools/formats/json_writer.h"
#include "tools/output/output_dir.h"
#include "tools/replay/assumed_options.h"
#include "tools/replay/run_report.h"
#include "tools/report/html_report.h"
#include "tools/report/report_image.h"
#include "tools/sim/opencv_setup.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {
namespace {

/* The heading of a run, what is not a frame in its folder, and the frame numbers missing between two frames. */
void PrintHeading(const RecordedRun &run)
{
    // Both values handed to %s are temporary strings; they live until the end of the printf
    // statement, so taking c_str() here is enough.
    std::printf("\n== replay %s: %s, %s", run.name.c_str(), Counted(run.frames.size(), "frame").c_str(),
                PairName(run.cropId, run.refId).c_str());
    // A run that begins with its folder gets a bare line break. RunStartText is still evaluated
    // then, but printf ignores arguments its format does not use.
    std::printf(run.start == RunStart::FOLDER ? "\n" : "; a new run: %s\n", RunStartText(run.start));
    if (!run.ignored.empty()) {
        std::string names;
        for (const std::string &name : run.ignored) {
            // The separator goes in front of each name but the first, so the list has no trailing
            // comma. Names come from the recording's folder and go through Visible before they
            // reach the terminal.
            names += (names.empty() ? "" : ", ") + TreskCli::Visible(name);
        }
        std::printf("%s: ignored (not dump files): %s\n", run.name.c_str(), names.c_str());
    }
    for (const CounterGap &g : CounterGaps(run.frames)) {
        // The numbers given are the missing ones, not the neighbours. With before 4 and after 6
        // exactly one is missing, giving "frame 5"; with before 4 and after 9 it reads "frames 5
        // to 8".
        const std::string missing =
            g.after == g.before + 2 ? "frame " + std::to_string(g.before + 1)
                                    : "frames " + std::to_string(g.before + 1) + " to " + std::to_string(g.after - 1);
        std::printf("%s: gap: no %s between frames %lld and %lld\n", run.name.c_str(), missing.c_str(),
                    static_cast<long long>(g.before), static_cast<long long>(g.after));
    }
}

/* What a job keeps while it replays. */
struct JobState {
    // ReplayJob fills this struct by position, so a member added, removed or moved here needs the
    // same change in that initialiser. The references and pointers are borrowed: what they refer
    // to must outlive the state.
    const ReplayOptions &opt;
    const RecordedRun &run;
    JobChannel &channel;
    FrameRunner runner;
    WindowFunction windows;
    FrameFileWriter *files;  /* the main pass's drill-down files, OUT/<run>/frames; null for --summary-only */
    const LoadedRun *loaded; /* --summary-only: the run read once, every pass replayed from memory; else null */
    const OtherRuns *other;
    // Empty until ReplayJob has called TruthOfRun, which has to happen before the first pass, as
    // each pass hands it to ReplayPass.
    RunTruth truth;
    // Counts over both passes of a what-if and is not reset between them, so the progress sent to
    // the parent does not jump back.
    size_t framesDone = 0;
    RunReport report;
    PassResult main;
    // Stays as constructed without a what-if: no rows, no errors, and started true, so code that
    // looks at both passes needs no special case for it.
    PassResult byDefault;
};

// One pass over the run with the given tuning. Only the main pass gets the drill-down writer and
// prints the table; the default pass of a what-if leaves both out, so neither the files nor the
// table rows come twice.
PassResult Pass(JobState &s, const HalCamera::Tuning *tuning, bool main)
{
    PassSetup setup {s.opt.record,
                     s.opt.switches,
                     tuning,
                     main ? s.files : nullptr,
                     PngFrameOf(s.opt.pngFrame, s.run),
                     main && !s.opt.quiet,
                     {}};
    // Set after the aggregate is built. The lambda holds a reference to the job's state, which
    // outlives the pass because ReplayPass returns before `setup` goes out of scope.
    setup.frameDone = [&s]() { s.channel.Progress(++s.framesDone); };
    // The in-memory ReplayPass requires `setup.files` to be null. That holds because ReplayJob
    // sets `loaded` only for --summary-only, the same case in which it creates no FrameFileWriter.
    if (s.loaded != nullptr) {
        return ReplayPass(s.run, *s.loaded, setup, s.truth, s.runner, s.windows);
    }
    return ReplayPass(s.run, setup, s.truth, s.runner, s.windows);
}

/* Both passes of a what-if (the default tuning first), or the one pass; the frames left out, each named once. */
void ReplayRun(JobState &s)
{
    if (s.opt.WhatIf()) {
        s.byDefault = Pass(s, &HalCamera::DEFAULT_TUNING, false);
    }
    if (!s.opt.quiet) {
        // Printed after the default pass and directly before the main one, so that the header
        // stands above the rows it belongs to.
        PrintTableHeader(stdout);
    }
    s.main = Pass(s, &s.opt.tuning, true);
    s.channel.Progress(s.framesDone, true);
    RunReport &r = s.report;
    // A what-if needs both passes to have started, since its differences set the rows of one
    // against those of the other.
    r.complete = s.main.started && (!s.opt.WhatIf() || s.byDefault.started);
    if (!r.complete) {
        std::fprintf(stderr, "%s: Start failed\n", s.run.name.c_str());
    }
    // Starts with what is already in the report, such as a RUN.args that could not be read. A
    // frame that fails in both passes gives the same text twice and is listed once;
    // insert().second is false for the repeat.
    std::set<std::string> seen(r.unreadable.begin(), r.unreadable.end());
    for (const PassResult *pass : {&s.byDefault, &s.main}) {
        for (const std::string &e : pass->errors) {
            if (seen.insert(e).second) {
                r.unreadable.push_back(e);
            }
        }
    }
    // Every entry in the list makes the run incomplete, including one put there before the replay
    // began.
    r.complete = r.complete && r.unreadable.empty();
    if (!r.unreadable.empty()) {
        std::printf("%s: %s left out, %d of them unreadable (named at the end)\n", s.run.name.c_str(),
                    Counted(s.run.frames.size() - s.main.rows.size(), "frame").c_str(), s.main.unreadable);
    }
    // Copied, not moved: WritePng still reads s.main.rows afterwards, both to draw the PNG and to
    // tell a run without rows from a frame that is missing.
    r.rows = s.main.rows;
    r.defaultRows = s.byDefault.rows;
    r.assumed = s.main.assumed;
}

/* The run's summaries; a what-if's and a comparison's differences, each as summary.json's member. */
void SummariseRun(JobState &s, const OtherRuns *other, const std::vector<RunInfo> &runs, JsonValue &json)
{
    const ReplayOptions &opt = s.opt;
    const std::string &name = s.run.name;
    RunReport &r = s.report;
    // Without a truth there is nothing to measure the rows against, so r.pass keeps the value it
    // had and only the trace summary is printed.
    if (s.truth.hasTruth) {
        const RunSummary summary = Summarise(r.rows);
        PrintSummary(stdout, name, summary, s.truth.tolerance);
        // An infinite tolerance means no verdict and counts as a pass. With a finite one at least
        // one settled frame is needed, so a run that never settles fails although no error exceeds
        // the limit. A maximum equal to the tolerance passes.
        r.pass = std::isinf(s.truth.tolerance) || (summary.settled > 0 && summary.max <= s.truth.tolerance);
    }
    PrintTraceSummary(stdout, name, SummariseTrace(r.rows));
    if (opt.WhatIf()) {
        PrintTraceSummary(stdout, name + ", default tuning", SummariseTrace(r.defaultRows));
        json.Set("what_if", WhatIfJson(opt, r.rows, r.defaultRows, runs, name, opt.quiet));
    }
    if (other != nullptr) {
        json.Set("comparison", ComparisonJson(*other, r.rows, runs, name, opt.quiet));
    }
}

/* The run's PNG beside its folder; false when it could not be written. */
bool WritePng(JobState &s)
{
    const std::string &name = s.run.name;
    // The snapshot is only present when the pass had files and reached the frame to draw, so a
    // null pointer stands for "nothing to draw" below.
    const FrameSnapshot *snapshot = s.main.picked.present ? &s.main.picked : nullptr;
    if (snapshot == nullptr && !s.main.rows.empty()) {
        /* the frame named exists, but its files could not be read: the run's recap names them */
        std::fprintf(stderr, "tresk-replay: --frame %s: frame %d of %s could not be replayed: no PNG\n",
                     s.opt.frameText.c_str(), s.opt.pngFrame.frame, name.c_str());
        // Not a write failure, so it returns true: the false of this function ends up in the
        // report's `reported`.
        return true;
    }
    const std::string png = s.opt.outDir + "/replay-" + name + ".png";
    std::string error;
    // A run without any rows has no snapshot either; the short circuit then skips the PNG silently
    // and returns true.
    return snapshot == nullptr ||
           NoteWrite(ReplayTool().name,
                     WriteReport(png, "replay of " + name, *snapshot, {{name, SeriesColour(0), s.main.rows}}, error),
                     error);
}

bool WriteRunCsv(const std::string &path, const std::vector<FrameRow> &rows)
{
    std::string error;
    return NoteWrite(ReplayTool().name, WriteCsv(path, rows, error), error);
}

/*
 * The run's folder: report.html, summary.json, frames.csv (and frames-default.csv of a what-if), and its PNG; with
 * --summary-only summary.json and the CSV files alone.
 */
void WriteRunFiles(JobState &s, JsonValue &json)
{
    const std::string dir = s.opt.outDir + "/" + s.run.name;
    bool written = true;
    std::string error;
    if (s.files != nullptr) {
        // The main pass has already written the drill-down files through the same `s.files`; the
        // page added below is given that writer too.
        written = WritePng(s);
        HtmlReports reports(s.opt.outDir, "tresk-replay runs", s.opt.stamp);
        const bool page =
            reports.Add(PageOf(s.run, s.report, BaselinesOf(s.opt, s.report.defaultRows, s.other)), *s.files, error);
        written = NoteWrite(ReplayTool().name, page, error) && written;
    }
    (void)MakeDirs(dir); /* when it cannot be made, writing into it says why */
    // The write stands on the left of && on purpose: with `written` first, one earlier failure
    // would keep the remaining files from being written at all. The result still turns false and
    // stays false.
    written = WriteRunCsv(dir + "/frames.csv", s.report.rows) && written;
    if (s.opt.WhatIf()) {
        written = WriteRunCsv(dir + "/frames-default.csv", s.report.defaultRows) && written;
    }
    written = NoteWrite(ReplayTool().name, WriteJsonFile(dir + "/summary.json", json, error), error) && written;
    // Has to be set before ReplayJob encodes the report, or the parent would not learn how the
    // writing went.
    s.report.reported = written;
}

} // namespace

// Sets up the state, replays, summarises, writes the files and sends the report, in that order.
// Failures travel in the report (`complete`, `unreadable`, `reported`), not in the return value.
int ReplayJob(const ReplayOptions &opt, const RecordedRun &run, const OtherRuns *other, JobChannel &channel)
{
    std::unique_ptr<FrameFileWriter> files;
    LoadedRun loaded;
    if (opt.summaryOnly) {
        loaded = LoadRun(run); /* draws nothing: OpenCV stays unused, and its thread pool unstarted */
    } else {
        SetUpOpenCv(opt.logLevel == 'D');
        files.reset(new FrameFileWriter(opt.outDir + "/" + run.name));
    }
    JobState s {opt,
                run,
                channel,
                FrameRunner(opt.logLevel),
                WindowFunction(),
                files.get(),
                opt.summaryOnly ? &loaded : nullptr,
                other,
                RunTruth(),
                0,
                {},
                {},
                {}};
    std::string argsError;
    std::string argsWarning;
    s.truth = TruthOfRun(run, opt.hasTruth ? &opt.truth : nullptr, argsError, argsWarning);
    if (!argsError.empty()) {
        // Goes into the list before ReplayRun, which marks the run as not complete when it finds
        // the list filled. The frames are replayed all the same.
        s.report.unreadable.push_back(argsError);
    }
    if (!argsWarning.empty()) {
        std::fprintf(stderr, "%s: warning: %s\n", ReplayTool().name, argsWarning.c_str());
        s.report.warnings.push_back(argsWarning);
    }
    s.report.tolerance = s.truth.tolerance;
    PrintHeading(run);
    ReplayRun(s);
    // Needs the finished rows: the title counts the frames replayed, not those recorded.
    s.report.title = RunTitle(run, s.report.rows.size());
    const SummaryContext context = ReplaySummaryContext(
        opt, s.report.assumed, {RunInfoOf(run, s.report.title, s.truth.tolerance)}, s.report.warnings);
    JsonValue json = SummaryJson(context, "run", s.report.rows);
    // Adds the what-if and comparison members to `json`, so it must run before WriteRunFiles puts
    // summary.json on disk.
    SummariseRun(s, other, context.runs, json);
    WriteRunFiles(s, json);
    (void)std::fflush(nullptr);
    // Last of all, once the files are written and the output streams flushed, so the report
    // describes finished work.
    channel.Result(EncodeRunReport(s.report));
    return TreskCli::EXIT_OK;
}

HtmlRun PageOf(const RecordedRun &run, const RunReport &report, std::vector<HtmlBaseline> baselines)
{
    HtmlRun page;
    page.name = run.name;
    page.title = report.title;
    page.tolerance = report.tolerance;
    page.rows = report.rows;
    // `baselines` is taken by value and moved on, which spares a second copy of its rows; the
    // report stays untouched.
    page.baselines = std::move(baselines);
    page.unreadable = report.unreadable;
    page.warnings = report.warnings;
    page.cameraPair = PairName(run.cropId, run.refId);
    page.sourceFolder = run.dir;
    return page;
}

std::string RunTitle(const RecordedRun &run, size_t frames)
{
    std::string title = "replay of " + run.dir;
    // The camera pair and first stamp are added only when the folder does not identify the run by
    // itself: when the run starts for another reason than its folder, or carries another name.
    if (run.start != RunStart::FOLDER || run.name != run.folder) {
        title += " (" + PairName(run.cropId, run.refId) + " from " +
                 (run.frames.empty() ? std::string("-") : run.frames.front().stamp) + ")";
    }
    return title + ": " + Counted(frames, "frame");
}

RunInfo RunInfoOf(const RecordedRun &run, const std::string &title, double tolerance)
{
    RunInfo info;
    info.run = run.name;
    info.cameraPair = PairName(run.cropId, run.refId);
    info.sourceFolder = run.dir;
    info.startTime = run.frames.empty() ? "" : ClockText(run.frames.front().stamp);
    info.title = title;
    info.tolerance = tolerance;
    return info;
}

bool IsReplayRunFile(const std::string &name)
{
    // A file newly written into the run's folder has to be named here or in IsReplayRunFile's
    // helper IsRunReportFile, or --force will not know it as the replay's own.
    return IsRunReportFile(name) || name == "summary.json" || name == "frames.csv" || name == "frames-default.csv";
}

} // namespace TreskTools
