// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * tresk-sim: the library on the desk. Two simulated cameras look at a photograph; the reference camera's optical
 * centre is displaced by a known misalignment; every frame of a zoom sweep goes through Start, Process and Stop
 * with an OpenCV host matcher, and the reported crop offset is compared with the misalignment.
 */

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "cli/command_line.h"
#include "tools/formats/atomic_file.h"
#include "tools/formats/dump_reader.h"
#include "tools/formats/frame_table.h"
#include "tools/formats/frames_csv.h"
#include "tools/output/output_dir.h"
#include "tools/output/progress_line.h"
#include "tools/report/html_frame_files.h"
#include "tools/report/html_report.h"
#include "tools/report/report_image.h"
#include "tools/runner/frame_runner.h"
#include "tools/sim/host_matcher.h"
#include "tools/sim/opencv_setup.h"
#include "tools/sim/sim_camera.h"
#include "tools/sim/sim_host_frame.h"
#include "tools/sim/sim_options.h"
#include "tools/summary/run_summary.h"

using namespace TreskTools;

namespace {

constexpr const char *TOOL_NAME = "tresk-sim"; /* the start of its messages */
constexpr int PADDED_STRIDE_EVERY = 3;         /* every third frame has padded rows */
/* In every eight frames, one where the reference camera and one where the crop camera has its own 4:3 preview. */
constexpr int OWN_PREVIEW_EVERY = 8;
constexpr int REF_OWN_PREVIEW_FRAME = 3;
constexpr int CROP_OWN_PREVIEW_FRAME = 6;

struct RunResult {
    std::vector<FrameRow> rows;
    FrameSnapshot picked; /* the frame the PNG report draws; not present when the run did not reach it */
    bool written = true;  /* RUN.args was written (or not asked for) */
};

/* What all runs together gave. */
struct SimOutcome {
    bool pass = true;          /* every run within its tolerance */
    bool written = true;       /* every report, RUN.args and frames.csv was written */
    std::vector<RunInfo> runs; /* which run each was, for summary.json */
};

std::string RunName(const Combination &comb, const Scene &scene, int soft)
{
    return std::string(comb.name) + "-" + scene.name + "-soft" + std::to_string(soft);
}

Switches RunSwitches(const SimOptions &opt, const std::string &run)
{
    Switches sw;
    if (!opt.dumpDir.empty()) {
        sw.dump = 1;
        sw.dumpDir = opt.dumpDir + "/" + run;
    }
    return sw;
}

/* Options that make tresk-replay rebuild this run's frames as the simulator built them; false when not written. */
bool WriteReplayArgs(const SimOptions &opt, const std::string &run, const Combination &comb)
{
    if (opt.dumpDir.empty()) {
        return true;
    }
    const std::string text = "--truth " + std::to_string(static_cast<int>(comb.misalignX)) + "," +
                             std::to_string(static_cast<int>(comb.misalignY)) + "\n--combo " + comb.name + "\n";
    std::string error;
    return NoteWrite(TOOL_NAME, WriteFileAtomically(opt.dumpDir + "/" + run + ".args", text, error), error);
}

/*
 * Frame `i` of a sweep of `frames`: the zoom moves evenly through the switch range; the first half switches from
 * the crop camera, the second from the reference camera; some frames have padded rows or an own 4:3 preview.
 */
SimFrameSettings SweepFrame(const Combination &comb, int i, int frames, int soft)
{
    const float t = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 0.0f;
    SimFrameSettings settings;
    settings.zoom = comb.startZoom + (comb.endZoom - comb.startZoom) * t;
    settings.frameIndex = i;
    settings.stride = (i % PADDED_STRIDE_EVERY == 1) ? DMAP_PADDED_STRIDE : DMAP_WIDTH;
    settings.cropIsCur = 2 * i < frames;
    settings.cropOwnPreview = i % OWN_PREVIEW_EVERY == CROP_OWN_PREVIEW_FRAME;
    settings.refOwnPreview = i % OWN_PREVIEW_EVERY == REF_OWN_PREVIEW_FRAME;
    settings.softOrbEnable = static_cast<uint8_t>(soft);
    return settings;
}

/* The sweep's frame the PNG report draws: --frame, or the middle one. */
int PngFrame(const SimOptions &opt)
{
    return opt.pngFrame >= 0 ? opt.pngFrame : opt.frames / 2;
}

/* One run; each frame's drill-down files go to `files` as soon as it has run, and only the PNG's snapshot stays. */
RunResult SimulateRun(const SimOptions &opt, const Scene &scene, const Combination &comb, int soft, FrameRunner &runner,
                      WindowFunction &windows, FrameFileWriter &files)
{
    RunResult result;
    const std::string run = RunName(comb, scene, soft);
    OrbHostMatcher matcher;
    const auto callback = matcher.Callback();
    if (!runner.Begin(RunSwitches(opt, run))) {
        std::fprintf(stderr, "%s: Start failed\n", run.c_str());
        return result;
    }
    ProgressLine progress(opt.quiet, run);
    for (int i = 0; i < opt.frames; ++i) {
        SimFrame f;
        BuildSimFrame(scene.grey, comb, SweepFrame(comb, i, opt.frames, soft), windows, f);
        const FrameGeometry &g = f.geometry;
        FrameSnapshot snap;
        FrameRow row = runner.Run(*f.in, callback, &snap);
        row.run = run;
        row.frame = i;
        row.position = i;
        row.hasTruth = true;
        row.truthX = g.truthX;
        row.truthY = g.truthY;
        ScoreRow(row, comb.tolerance);
        if (!opt.quiet) {
            PrintTableRow(stdout, row);
        }
        result.rows.push_back(row);
        snap.row = row;
        files.Write(row.frame, snap);
        if (i == PngFrame(opt)) {
            result.picked = std::move(snap);
        }
        progress.Update(static_cast<size_t>(i) + 1, static_cast<size_t>(opt.frames));
    }
    runner.End();
    result.written = WriteReplayArgs(opt, run, comb);
    return result;
}

/*
 * What tresk-sim writes: frames.csv, report PNGs and index.html in OUT, and report.html in each run's folder of OUT;
 * RUN.args and RUN/ of dump files in DUMP. Both are checked before any frame runs; the exit code when one is not
 * usable, else EXIT_OK.
 */
int PrepareOutputs(const SimOptions &opt)
{
    const OwnedFiles outFiles = {
        [](const std::string &name) {
            return name == "frames.csv" || name == "index.html" || name == "summary.json" ||
                   (StartsWith(name, "report-") && EndsWith(name, ".png"));
        },
        [](const std::string &name) { return IsRunReportFile(name) || name == "summary.json"; }};
    const OwnedFiles dumpFiles = {
        [](const std::string &name) { return EndsWith(name, "-soft0.args") || EndsWith(name, "-soft1.args"); },
        [](const std::string &name) {
            DumpName ignored;
            return ParseDumpName(name, ignored);
        }};
    std::string error;
    int cleared = 0;
    const std::vector<std::string> madeForOut = MissingDirs(opt.outDir);
    OutputDirState state = PrepareOutputDir(opt.outDir, opt.force, outFiles, cleared, error);
    if (state == OutputDirState::READY && !opt.dumpDir.empty()) {
        state = PrepareOutputDir(opt.dumpDir, opt.force, dumpFiles, cleared, error);
    }
    if (state == OutputDirState::READY) {
        return TreskCli::EXIT_OK;
    }
    RemoveEmptyDirs(madeForOut);
    std::fprintf(stderr, "tresk-sim: %s\n", error.c_str());
    return state == OutputDirState::NOT_EMPTY ? TreskCli::EXIT_USAGE : TreskCli::EXIT_UNWRITABLE;
}

std::string RunTitle(const Combination &comb, const Scene &scene, int soft)
{
    return std::string(comb.name) + " on " + scene.name + ", softOrbEnable " + std::to_string(soft) + ": crop camera " +
           comb.cropCam.name + ", reference " + comb.refCam.name + ", misalignment (" +
           std::to_string(static_cast<int>(comb.misalignX)) + ", " + std::to_string(static_cast<int>(comb.misalignY)) +
           ") crop sensor px";
}

/* All runs of one combination on one scene, their summaries and the report. */
void SimulateCombination(const SimOptions &opt, const Scene &scene, const Combination &comb, FrameRunner &runner,
                         WindowFunction &windows, std::vector<FrameRow> &all, HtmlReports &reports, SimOutcome &outcome)
{
    std::vector<PlotSeries> series;
    FrameSnapshot snapshot;
    for (int soft : opt.softModes) {
        const std::string run = RunName(comb, scene, soft);
        std::printf("\n== %s: crop camera %s, reference %s, misalignment (%.0f, %.0f) sensor px, softOrbEnable %d\n",
                    run.c_str(), comb.cropCam.name, comb.refCam.name, comb.misalignX, comb.misalignY, soft);
        if (!opt.quiet) {
            PrintTableHeader(stdout);
        }
        FrameFileWriter files(opt.outDir + "/" + run);
        RunResult r = SimulateRun(opt, scene, comb, soft, runner, windows, files);
        const RunSummary s = Summarise(r.rows);
        PrintSummary(stdout, run, s, comb.tolerance);
        TraceSummary trace = SummariseTrace(r.rows);
        trace.truth.tolerance = comb.tolerance;
        PrintTraceSummary(stdout, run, trace);
        outcome.pass = outcome.pass && s.settled > 0 && s.max <= comb.tolerance;
        outcome.written = outcome.written && r.written;
        if (r.picked.present && (!snapshot.present || soft == 1)) {
            snapshot = std::move(r.picked);
        }
        std::string error;
        HtmlRun page;
        page.name = run;
        page.title = RunTitle(comb, scene, soft);
        page.tolerance = comb.tolerance;
        page.rows = r.rows;
        page.cameraPair = comb.name;
        page.sourceFolder = scene.name;
        outcome.written = NoteWrite(TOOL_NAME, reports.Add(page, files, error), error) && outcome.written;
        const std::string dir = opt.outDir + "/" + run;
        (void)MakeDirs(dir); /* when it cannot be made, writing into it says why */
        SummaryContext context = opt.summary;
        context.runs = {
            {run, comb.name, opt.dumpDir.empty() ? "" : RunSwitches(opt, run).dumpDir, "", page.title, comb.tolerance}};
        outcome.runs.push_back(context.runs.front());
        outcome.written =
            NoteWrite(TOOL_NAME, WriteSummaryJson(dir, context, "run", r.rows, error), error) && outcome.written;
        series.push_back({"softOrbEnable " + std::to_string(soft), SeriesColour(series.size()), r.rows});
        all.insert(all.end(), r.rows.begin(), r.rows.end());
    }
    const std::string png = opt.outDir + "/report-" + comb.name + "-" + scene.name + ".png";
    const std::string title = std::string(comb.name) + " on " + scene.name + ": misalignment (" +
                              std::to_string(static_cast<int>(comb.misalignX)) + ", " +
                              std::to_string(static_cast<int>(comb.misalignY)) + ") crop sensor px";
    std::string error;
    outcome.written = NoteWrite(TOOL_NAME, WriteReport(png, title, snapshot, series, error), error) && outcome.written;
}

/* One line per combination over all its runs (scenes and softOrbEnable values). */
void PrintCombinationSummaries(const SimOptions &opt, const std::vector<FrameRow> &all)
{
    std::printf("\n");
    for (const Combination *comb : opt.combos) {
        std::vector<FrameRow> rows;
        for (const FrameRow &row : all) {
            if (row.run.rfind(std::string(comb->name) + "-", 0) == 0) {
                rows.push_back(row);
            }
        }
        PrintSummary(stdout, std::string(comb->name) + " (all runs)", Summarise(rows), comb->tolerance);
    }
}

} // namespace

int main(int argc, char **argv)
{
    SimOptions opt;
    int exitCode = TreskCli::EXIT_OK;
    if (!ParseSimOptions(argc, argv, opt, exitCode)) {
        return exitCode;
    }
    SetUpOpenCv(opt.logLevel == 'D');
    if (!LoadScenes(opt)) {
        return TreskCli::EXIT_UNREADABLE;
    }
    exitCode = PrepareOutputs(opt);
    if (exitCode != TreskCli::EXIT_OK) {
        return exitCode;
    }
    FrameRunner runner(opt.logLevel); /* first: its log sink also takes the window function's lines */
    WindowFunction windows;
    std::vector<FrameRow> all;
    HtmlReports reports(opt.outDir, "tresk-sim runs", ToolStampOf(argc, argv));
    SimOutcome outcome;
    for (const Scene &scene : opt.scenes) {
        for (const Combination *comb : opt.combos) {
            SimulateCombination(opt, scene, *comb, runner, windows, all, reports, outcome);
        }
    }
    std::string error;
    outcome.written = NoteWrite(TOOL_NAME, reports.WriteIndex(error), error) && outcome.written;
    PrintCombinationSummaries(opt, all);
    const TraceSummary overall = SummariseTrace(all);
    PrintTraceSummary(stdout, "all runs", overall);
    SummaryContext context = opt.summary;
    context.runs = outcome.runs;
    outcome.written =
        NoteWrite(TOOL_NAME, WriteSummaryJson(opt.outDir, context, "all runs", all, error), error) && outcome.written;
    outcome.written = NoteWrite(TOOL_NAME, WriteCsv(opt.outDir + "/frames.csv", all, error), error) && outcome.written;
    std::printf("\n");
    if (!outcome.written) {
        std::printf("a report or frames.csv could not be written\n");
    } else if (!outcome.pass) {
        std::printf("a run has an error beyond its tolerance or no settled frame\n");
    }
    /* The last line says where the output is, wherever the tool was started from. */
    std::printf("reports (index.html), frames.csv in %s/\n", AbsolutePath(opt.outDir).c_str());
    if (!outcome.written) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    return outcome.pass ? TreskCli::EXIT_OK : TreskCli::EXIT_OUT_OF_TOLERANCE;
}
