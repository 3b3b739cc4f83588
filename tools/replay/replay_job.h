/*
 * One run of tresk-replay, as a job of its own process: its frames replayed (twice for a what-if: with the default
 * and with the changed tuning), its table and summaries printed, its folder written (report.html, summary.json,
 * frames.csv) and its PNG, and what the parent needs for the summaries over all runs handed back as a report.
 */
#ifndef TOOLS_REPLAY_REPLAY_JOB_H
#define TOOLS_REPLAY_REPLAY_JOB_H

#include <string>
#include <vector>

#include "base/tuning.h"
#include "tools/formats/frame_table.h"
#include "tools/formats/json_writer.h"
#include "tools/formats/recording_split.h"
#include "tools/replay/replay_frames.h"
#include "tools/replay/tuning_options.h"
#include "tools/replay/worker_pool.h"
#include "tools/report/html_report.h"
#include "tools/runner/frame_runner.h"
#include "tools/summary/run_summary.h"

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
    int pngFrame = -1;                 /* the frame number the PNG report draws; -1: the middle frame */
    HalCamera::Tuning tuning {};       /* the tuning of the replay: DEFAULT_TUNING changed by --set */
    std::vector<TuningChange> changes; /* --set, in order; empty: no what-if */
    size_t jobs = 1;
    int64_t sessionGapMs = DEFAULT_SESSION_GAP_MS;
    std::vector<std::string> given; /* the options on the command line, for what summary.json says was assumed */
    std::vector<std::string> commandLine;
    ToolStamp stamp; /* the version and command line the pages show */

    bool WhatIf() const { return !changes.empty(); }
};

/* What the replay assumed for `frames` frames, for summary.json. */
std::vector<AssumedOption> AssumedOptions(const ReplayOptions &opt, const FrameAssumptions &assumed);

/* What one run's job hands back to the parent. */
struct RunReport {
    std::string title;
    double tolerance = HUGE_VAL;
    bool complete = true;                /* every frame read and rebuilt, Start succeeded */
    bool pass = true;                    /* within the combination's tolerance, when one is known */
    bool reported = true;                /* the PNG, the page, frames.csv and summary.json were written */
    bool frameMissing = false;           /* --frame names a frame the run does not have */
    std::vector<std::string> unreadable; /* each file that could not be read or replayed, with the reason */
    FrameAssumptions assumed;
    std::vector<FrameRow> rows;        /* with the replay's tuning */
    std::vector<FrameRow> defaultRows; /* a what-if's rows with the default tuning; empty otherwise */
};

std::string EncodeRunReport(const RunReport &report);
bool DecodeRunReport(const std::string &text, RunReport &report, std::string &error);

/* What the other side of --compare-with is: its name in messages and its rows. */
struct OtherRuns {
    std::string name; /* the frames.csv read */
    std::vector<FrameRow> rows;
};

/*
 * A what-if's differences from the default tuning and a comparison's from the other runs: printed under `label`
 * (each differing frame too, unless `quiet`) and returned as summary.json's "what_if" and "comparison".
 */
JsonValue WhatIfJson(const ReplayOptions &opt, const std::vector<FrameRow> &rows,
                     const std::vector<FrameRow> &defaultRows, const std::string &label, bool quiet);
JsonValue ComparisonJson(const OtherRuns &other, const std::vector<FrameRow> &rows, const std::string &label,
                         bool quiet);

/* What a run's page sets it beside: the default tuning of a what-if, the other output of --compare-with. */
std::vector<HtmlBaseline> BaselinesOf(const ReplayOptions &opt, const std::vector<FrameRow> &defaultRows,
                                      const OtherRuns *other);

/* The job of run `run`, in its own process: its return value is the process's exit code (0). */
int ReplayJob(const ReplayOptions &opt, const RecordedRun &run, const OtherRuns *other, JobChannel &channel);

/* The files of OUT/<run>/ that the replay writes, by their path below it, for --force. */
bool IsReplayRunFile(const std::string &name);

} // namespace TreskTools

#endif // TOOLS_REPLAY_REPLAY_JOB_H
