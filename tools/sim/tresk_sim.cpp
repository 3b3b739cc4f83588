/*
 * tresk-sim: the library on the desk. Two simulated cameras look at a photograph; the reference camera's optical
 * centre is displaced by a known misalignment; every frame of a zoom sweep goes through Start, Process and Stop
 * with an OpenCV host matcher, and the reported crop offset is compared with the misalignment.
 */

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "cli/command_line.h"
#include "cli/visible_text.h"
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
#include "tools/summary/run_summary.h"

using namespace TreskTools;

namespace {

constexpr int DEFAULT_FRAMES = 24;
constexpr int PADDED_STRIDE_EVERY = 3; /* every third frame has padded rows */
/* In every eight frames, one where the reference camera and one where the crop camera has its own 4:3 preview. */
constexpr int OWN_PREVIEW_EVERY = 8;
constexpr int REF_OWN_PREVIEW_FRAME = 3;
constexpr int CROP_OWN_PREVIEW_FRAME = 6;

constexpr int MAX_FRAMES = 100000;
constexpr const char *SCENES_ACCEPTED = "building | fruits | all, or an image FILE";

const TreskCli::ToolInfo TOOL = {
    "tresk-sim",
    "[options]",
    "Runs a zoom sweep per camera combination through the library and checks the crop offset against the\n"
    "built-in misalignment. Writes OUT/report-<combo>-<scene>.png (of frame N, default the middle one),\n"
    "OUT/<combo>-<scene>-soft<N>/report.html and summary.json per run, OUT/index.html, OUT/summary.json and\n"
    "OUT/frames.csv.",
    {
        {"scene", TreskCli::ValueKind::TEXT, "NAME", "building | fruits | all, or an image FILE (building)"},
        {"combo", TreskCli::ValueKind::CHOICE, "NAME", "camera combination (all)", 0, 0,
         "main-tele|main-wide|wide-tele|all"},
        {"soft", TreskCli::ValueKind::CHOICE, "1|0|both", "softOrbEnable of the runs (both)", 0, 0, "1|0|both"},
        {"frames", TreskCli::ValueKind::INT, "N", "frames per sweep (24)", 1, MAX_FRAMES},
        {"frame", TreskCli::ValueKind::INT, "N", "the frame the PNG reports draw (the middle one)", 0, MAX_FRAMES - 1},
        {"out", TreskCli::ValueKind::TEXT, "DIR", "reports and frames.csv (out)"},
        {"dump", TreskCli::ValueKind::TEXT, "DIR", "the library's dump files, in DIR/<combo>-<scene>-soft<N>/"},
        {"force", TreskCli::ValueKind::FLAG, "", "write into non-empty OUT and DUMP, replacing this tool's files"},
        {"log-level", TreskCli::ValueKind::CHOICE, "LEVEL", "library log lines echoed to stderr (error)", 0, 0,
         "debug|info|error"},
        {"quiet", TreskCli::ValueKind::FLAG, "", "no per-frame table; on a terminal one progress line instead"},
    },
    0,
    0,
    "",
    "A run passes when every settled frame (from the third of a sweep on) has an offset within the combination's\n"
    "tolerance; the exit code is 1 when one does not.\n",
    "exit codes: 0 success, 1 a result outside its tolerance or a run without a settled frame, 2 usage error or a\n"
    "non-empty OUT or DUMP (see --force), 3 a scene image that cannot be read, or OUT, DUMP or a report that cannot\n"
    "be written\n",
};

struct Scene {
    std::string name;
    cv::Mat grey;
};

struct SimOptions {
    std::string sceneArg = "building";
    std::vector<Scene> scenes;
    std::vector<const Combination *> combos;
    std::vector<int> softModes;
    int frames = DEFAULT_FRAMES;
    int pngFrame = -1; /* the frame the PNG report draws; -1: the middle one */
    std::string outDir = "out";
    std::string dumpDir;
    bool force = false;
    char logLevel = 'E';
    bool quiet = false;
    SummaryContext summary; /* who wrote summary.json; the simulator records everything, so it assumes nothing */
};

struct RunResult {
    std::vector<FrameRow> rows;
    FrameSnapshot picked; /* the frame the PNG report draws; not present when the run did not reach it */
    bool written = true;  /* RUN.args was written (or not asked for) */
};

/* What all runs together gave. */
struct SimOutcome {
    bool pass = true;    /* every run within its tolerance */
    bool written = true; /* every report, RUN.args and frames.csv was written */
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
    const std::string path = opt.dumpDir + "/" + run + ".args";
    std::FILE *file = std::fopen(path.c_str(), "w");
    bool written = file != nullptr;
    if (file != nullptr) {
        written = std::fprintf(file, "--truth %d,%d\n--combo %s\n", static_cast<int>(comb.misalignX),
                               static_cast<int>(comb.misalignY), comb.name) > 0;
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        std::fprintf(stderr, "tresk-sim: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    }
    return written;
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

/* Why `path` cannot be opened, in the user's terms; empty when it can. */
std::string OpenProblem(const std::string &path, bool embedded)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        (void)std::fclose(file);
        return "";
    }
    const int error = errno;
    if (!embedded && error == ENOENT) {
        return "no such scene or image file";
    }
    return (embedded ? "the embedded photograph " + path + ": " : "cannot open: ") + std::strerror(error);
}

/* One scene: an embedded photograph by name, or an image file; false with the message printed. */
bool LoadScene(const std::string &sceneArg, std::vector<Scene> &scenes)
{
    const bool embedded = sceneArg == "building" || sceneArg == "fruits";
    const std::string path = embedded ? std::string(TRESK_TESTDATA_DIR) + "/" + sceneArg + ".jpg" : sceneArg;
    std::string problem = OpenProblem(path, embedded);
    cv::Mat grey;
    if (problem.empty()) {
        grey = ReadGreyImage(path);
        problem = grey.empty() ? "not an image OpenCV can read" : "";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "tresk-sim: --scene %s: %s (accepted: %s)\n", TreskCli::Visible(sceneArg).c_str(),
                     problem.c_str(), SCENES_ACCEPTED);
        return false;
    }
    std::string name = embedded ? sceneArg : path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    scenes.push_back({name, grey});
    return true;
}

/* The scenes `--scene` names; false (the message printed) when one cannot be read. */
bool LoadScenes(SimOptions &opt)
{
    const std::vector<std::string> names = opt.sceneArg == "all" ? std::vector<std::string> {"building", "fruits"}
                                                                 : std::vector<std::string> {opt.sceneArg};
    for (const std::string &name : names) {
        if (!LoadScene(name, opt.scenes)) {
            return false;
        }
    }
    return true;
}

/* Parses the command line; false with the exit code set when the tool is not to run. */
bool ParseOptions(int argc, char **argv, SimOptions &opt, int &exitCode)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    exitCode = parsed.exitCode;
    if (!parsed.run) {
        return false;
    }
    opt.sceneArg = args.Text("scene", "building");
    const std::string combo = args.Text("combo", "all");
    for (const Combination &c : Combinations()) {
        if (combo == "all" || combo == c.name) {
            opt.combos.push_back(&c);
        }
    }
    const std::string soft = args.Text("soft", "both");
    opt.softModes = soft == "both" ? std::vector<int> {1, 0} : std::vector<int> {soft == "0" ? 0 : 1};
    opt.frames = args.Int("frames", DEFAULT_FRAMES);
    opt.pngFrame = args.Int("frame", -1);
    opt.outDir = args.Text("out", "out");
    opt.dumpDir = args.Text("dump", "");
    opt.force = args.Has("force");
    opt.logLevel = EchoLevelFromName(args.Text("log-level", "error"));
    opt.quiet = args.Has("quiet");
    opt.summary = {TOOL.name, CommandLineOf(argc, argv), {}};
    if (args.Has("frame") && opt.pngFrame >= opt.frames) {
        std::fprintf(stderr, "tresk-sim: --frame %d: the PNG can draw frames 0 to %d of a %d-frame sweep\n",
                     opt.pngFrame, opt.frames - 1, opt.frames);
        exitCode = TreskCli::EXIT_USAGE;
        return false;
    }
    return true;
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
    OutputDirState state = PrepareOutputDir(opt.outDir, opt.force, outFiles, cleared, error);
    if (state == OutputDirState::READY && !opt.dumpDir.empty()) {
        state = PrepareOutputDir(opt.dumpDir, opt.force, dumpFiles, cleared, error);
    }
    if (state == OutputDirState::READY) {
        return TreskCli::EXIT_OK;
    }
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
        outcome.written =
            reports.Add({run, RunTitle(comb, scene, soft), comb.tolerance, r.rows, {}, {}}, files) && outcome.written;
        outcome.written = MakeDirs(opt.outDir + "/" + run) &&
                          WriteSummaryJson(opt.outDir + "/" + run, opt.summary, "run", trace) && outcome.written;
        series.push_back({"softOrbEnable " + std::to_string(soft), SeriesColour(series.size()), r.rows});
        all.insert(all.end(), r.rows.begin(), r.rows.end());
    }
    const std::string png = opt.outDir + "/report-" + comb.name + "-" + scene.name + ".png";
    const std::string title = std::string(comb.name) + " on " + scene.name + ": misalignment (" +
                              std::to_string(static_cast<int>(comb.misalignX)) + ", " +
                              std::to_string(static_cast<int>(comb.misalignY)) + ") crop sensor px";
    if (!WriteReport(png, title, snapshot, series)) {
        std::fprintf(stderr, "tresk-sim: cannot write %s\n", png.c_str());
        outcome.written = false;
    }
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
    if (!ParseOptions(argc, argv, opt, exitCode)) {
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
    outcome.written = reports.WriteIndex() && outcome.written;
    PrintCombinationSummaries(opt, all);
    const TraceSummary overall = SummariseTrace(all);
    PrintTraceSummary(stdout, "all runs", overall);
    outcome.written = WriteSummaryJson(opt.outDir, opt.summary, "all runs", overall) && outcome.written;
    if (!WriteCsv(opt.outDir + "/frames.csv", all)) {
        std::fprintf(stderr, "tresk-sim: cannot write %s/frames.csv: %s\n", opt.outDir.c_str(), std::strerror(errno));
        outcome.written = false;
    }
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
