/*
 * tresk-replay: runs a folder tree of the library's dump files through Process again, with a matcher that plays
 * back the recorded rows and matrices, and prints the simulator's table, summaries and reports for it.
 *
 * The tree is split into runs from the file names (recording_split.h); each run is replayed as one Start ... Stop
 * in a process of its own (replay_job.h), several at a time, and this process prints their output in run order,
 * so the output is the same for any number of jobs, then the summaries over all runs.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/visible_text.h"
#include "tools/formats/dump_reader.h"
#include "tools/formats/frames_csv.h"
#include "tools/formats/json_writer.h"
#include "tools/formats/recording_split.h"
#include "tools/output/output_dir.h"
#include "tools/output/progress_line.h"
#include "tools/replay/replay_check.h"
#include "tools/replay/replay_job.h"
#include "tools/replay/tuning_options.h"
#include "tools/replay/worker_pool.h"
#include "tools/report/html_report.h"
#include "tools/runner/log_collector.h"
#include "tools/summary/run_diff.h"
#include "tools/summary/run_summary.h"

using namespace TreskTools;

namespace {

constexpr int MAX_IMAGE_SIDE = 16384;  /* preview sizes, pixels */
constexpr int MAX_SENSOR_SIDE = 65535; /* sensor sizes, pixels */
constexpr int MAX_OFFSET = 100000;     /* offsets, sensor pixels */
constexpr int MAX_BYTE = 255;
constexpr int MAX_JOBS = 1024;
constexpr double MAX_GAP_SECONDS = 86400.0;
constexpr double MILLIS_PER_SECOND = 1000.0;

using TreskCli::ValueKind;

const TreskCli::ToolInfo TOOL = {
    "tresk-replay",
    "DIR [options]",
    "Runs a folder tree of the library's dump files through Process again, with a matcher that plays back the\n"
    "recorded rows and matrices, and prints the per-frame table. The folders, at any depth, are split into runs\n"
    "(one camera pair of one session) from the files' time stamps, dump counters and camera ids; each run is\n"
    "replayed as its own Start ... Stop. RUN.args beside a folder (written by tresk-sim) gives its truth and\n"
    "combination.",
    {
        {"preview", ValueKind::SIZE, "WxH", "global preview size (1920x1080)", 1, MAX_IMAGE_SIDE},
        {"ref-raw", ValueKind::SIZE, "WxH", "reference sensor (by id: main 4000x3000, wide 4608x3456, tele 3264x2448)",
         1, MAX_SENSOR_SIDE},
        {"zoom", ValueKind::NUMBER, "Z", "zoom factor, only passed on to the matcher (1.0)", 0.01, 1000},
        {"macro", ValueKind::CHOICE, "0|1|auto", "macro mode (auto: 1 for the wide-tele pair)", 0, 0, "0|1|auto"},
        {"aperture", ValueKind::INT, "N", "apertureMode (0)", 0, MAX_BYTE},
        {"soft-orb", ValueKind::CHOICE, "0|1|auto", "softOrbEnable (auto: 1 on frames whose software results changed)",
         0, 0, "0|1|auto"},
        {"layout", ValueKind::INT, "N", "moduleLayout (0, side by side)", 0, MAX_BYTE},
        {"during", ValueKind::INT, "N", "duringT (1)", 0, MAX_BYTE},
        {"cur", ValueKind::CHOICE, "crop|ref", "which camera is curCam (crop)", 0, 0, "crop|ref"},
        {"calib-count", ValueKind::INT, "N", "calibration item count (2)", 0, HalCamera::CALIB_ITEM_CAPACITY},
        {"calib-offset", ValueKind::PAIR, "X,Y", "calibrated offset of the crop camera's item, sensor px (0,0)",
         -MAX_OFFSET, MAX_OFFSET},
        {"usesoft", ValueKind::INT, "N", "switch vendor.debug.tresk.usesoft (1)", 0, 1},
        {"close", ValueKind::INT, "N", "switch vendor.debug.tresk.close (0)", 0, 1},
        {"truth", ValueKind::PAIR, "X,Y", "known offset, sensor px, for the error column (default: RUN.args)",
         -MAX_OFFSET, MAX_OFFSET},
        {"session-gap", ValueKind::NUMBER, "S", "a longer pause between two frames starts a new run, seconds (2)",
         0.001, MAX_GAP_SECONDS},
        {"set", ValueKind::TEXT, "NAME=VALUE",
         "what-if: replay with this tuning value as well, beside the default (repeatable)"},
        {"list-settings", ValueKind::FLAG, "", "print every tuning value --set takes, with default, unit and range"},
        {"compare-with", ValueKind::TEXT, "OTHER", "differences frame by frame from an output folder or frames.csv"},
        {"compare", ValueKind::TEXT, "CSV", "check against a simulator's frames.csv, frame by frame, strictly"},
        {"jobs", ValueKind::INT, "N", "runs replayed at the same time (the number of processors)", 1, MAX_JOBS},
        {"out", ValueKind::TEXT, "DIR",
         "DIR/<run>/report.html, DIR/index.html, DIR/replay-<run>.png, DIR/frames.csv (out/replay)"},
        {"frame", ValueKind::INT, "N", "the frame number the PNG draws (the middle frame)", 0, INT32_MAX},
        {"force", ValueKind::FLAG, "", "write into a non-empty OUT, replacing this tool's files"},
        {"log-level", ValueKind::CHOICE, "LEVEL", "library log lines echoed to stderr (error)", 0, 0,
         "debug|info|error"},
        {"quiet", ValueKind::FLAG, "", "no per-frame table and no list of differing frames"},
    },
    0,
    1,
    "DIR",
    "A camera whose recorded window differs from the preview's aspect by 0.1 or more gets an own preview of the\n"
    "window's size. The matcher plays back the host's homography from retMatrix: the dump holds no homoMatrix.\n"
    "Frames keep the numbers of their file names; missing numbers are reported as gaps, files that cannot be read\n"
    "are named at the end. On a terminal a progress line shows the runs done, frames per second and the time left.\n"
    "Exit code 3 also when a frame's files cannot be read (the other frames are still replayed) or a report cannot\n"
    "be written; exit code 2 when --frame names a frame that a run does not have, or when the runs of --compare or\n"
    "--compare-with are not the runs replayed.\n",
    "exit codes: 0 success, 1 a result outside its tolerance or a --compare mismatch, 2 usage error or a non-empty\n"
    "OUT (see --force), 3 an input that cannot be read, or OUT or a report that cannot be written\n",
};

void ReadModes(const TreskCli::ParsedArgs &args, RecordOptions &r)
{
    (void)args.Two("preview", r.preview.width, r.preview.height);
    r.hasRefRaw = args.Two("ref-raw", r.refRaw.width, r.refRaw.height);
    r.zoom = static_cast<float>(args.Number("zoom", 1.0));
    const std::string macro = args.Text("macro", "auto");
    r.macro = macro == "auto" ? -1 : (macro == "1" ? 1 : 0);
    const std::string softOrb = args.Text("soft-orb", "auto");
    r.softOrb = softOrb == "auto" ? -1 : (softOrb == "1" ? 1 : 0);
    r.aperture = args.Int("aperture", 0);
    r.layout = args.Int("layout", 0);
    r.during = args.Int("during", 1);
    r.curIsCrop = args.Text("cur", "crop") != "ref";
    r.calibCount = args.Int("calib-count", 2);
    (void)args.Two("calib-offset", r.calibX, r.calibY);
}

void ReadOutputs(const TreskCli::ParsedArgs &args, ReplayOptions &opt)
{
    opt.switches.useSoft = args.Int("usesoft", 1);
    opt.switches.close = args.Int("close", 0);
    opt.hasTruth = args.Two("truth", opt.truth.truthX, opt.truth.truthY);
    opt.truth.hasTruth = opt.hasTruth;
    opt.outDir = args.Text("out", opt.outDir);
    opt.force = args.Has("force");
    opt.compare = args.Text("compare", "");
    opt.compareWith = args.Text("compare-with", "");
    opt.logLevel = EchoLevelFromName(args.Text("log-level", "error"));
    opt.quiet = args.Has("quiet");
    opt.pngFrame = args.Int("frame", -1);
    opt.jobs = static_cast<size_t>(args.Int("jobs", static_cast<int>(std::min<size_t>(ProcessorCount(), MAX_JOBS))));
    opt.sessionGapMs = static_cast<int64_t>(std::llround(args.Number("session-gap", 2.0) * MILLIS_PER_SECOND));
    for (const TreskCli::OptionInfo &option : TOOL.options) {
        if (args.Has(option.name)) {
            opt.given.push_back(option.name);
        }
    }
}

/* Usage errors the parser cannot see: a missing DIR, a --set refused. The exit code, or EXIT_OK to go on. */
int ReadOptions(const TreskCli::ParsedArgs &args, ReplayOptions &opt)
{
    if (args.Positional().empty()) {
        std::fprintf(stderr, "%s: missing DIR\n(%s --help for usage)\n", TOOL.name, TOOL.name);
        return TreskCli::EXIT_USAGE;
    }
    ReadModes(args, opt.record);
    ReadOutputs(args, opt);
    opt.tuning = HalCamera::DEFAULT_TUNING;
    std::string error;
    if (!ApplyTuningTexts(args.All("set"), opt.tuning, opt.changes, error)) {
        std::fprintf(stderr, "%s: --set %s\n", TOOL.name, error.c_str());
        return TreskCli::EXIT_USAGE;
    }
    return TreskCli::EXIT_OK;
}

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
    }
    const std::vector<RunFrames> runs = FramesOfRuns(tree);
    const bool paired = (opt.compare.empty() || Paired(runs, comparison.Rows(), opt.compare)) &&
                        (other.name.empty() || Paired(runs, other.rows, other.name));
    return paired ? TreskCli::EXIT_OK : TreskCli::EXIT_USAGE;
}

/*
 * What tresk-replay writes into OUT: frames.csv, index.html, summary.json, one PNG per run, and its files in each
 * run's folder. Checked before any frame is replayed; the exit code when OUT is not usable, else EXIT_OK.
 */
int PrepareOut(const ReplayOptions &opt)
{
    const OwnedFiles owned = {[](const std::string &name) {
                                  return name == "frames.csv" || name == "frames-default.csv" || name == "index.html" ||
                                         name == "summary.json" ||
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

/* What the runs gave together, gathered in run order. */
struct Gathered {
    std::vector<FrameRow> all;
    std::vector<FrameRow> allDefault;
    std::vector<std::string> unreadable; /* each file once, in run order */
    FrameAssumptions assumed;
    bool complete = true;
    bool pass = true;
    bool reported = true;
    bool frameMissing = false;
};

/* The parent's side of the jobs: their output in run order, their reports gathered, the progress line. */
class Collector {
public:
    Collector(const ReplayOptions &opt, const RecordingTree &tree, Comparison &comparison, const OtherRuns *other,
              HtmlReports &reports)
        : opt_(opt), tree_(tree), comparison_(comparison), other_(other), reports_(reports), outputs_(tree.runs.size()),
          progress_("tresk-replay", tree.runs.size(), TotalFrames(opt, tree)), frames_(tree.runs.size(), 0)
    {
    }

    void Progress(size_t job, size_t frames)
    {
        frames_[job] = frames;
        size_t done = 0;
        for (size_t f : frames_) {
            done += f;
        }
        progress_.Update(next_, done);
    }
    void Done(size_t job, JobOutput &output);
    Gathered &Result() { return gathered_; }

private:
    static size_t TotalFrames(const ReplayOptions &opt, const RecordingTree &tree)
    {
        size_t frames = 0;
        for (const RecordedRun &run : tree.runs) {
            frames += run.frames.size() * (opt.WhatIf() ? 2 : 1);
        }
        return frames;
    }
    void Print(size_t job, JobOutput &output);
    void Gather(size_t job, const RunReport &report);

    const ReplayOptions &opt_;
    const RecordingTree &tree_;
    Comparison &comparison_;
    const OtherRuns *other_;
    HtmlReports &reports_;
    std::vector<JobOutput> outputs_;
    std::set<size_t> waiting_; /* ended, not yet printed: a run before them is still going */
    BatchProgress progress_;
    std::vector<size_t> frames_;
    size_t next_ = 0; /* the next run to print */
    Gathered gathered_;
};

void Collector::Done(size_t job, JobOutput &output)
{
    outputs_[job] = std::move(output);
    waiting_.insert(job);
    while (waiting_.count(next_) != 0) {
        waiting_.erase(next_);
        Print(next_, outputs_[next_]);
        outputs_[next_] = JobOutput();
        ++next_;
    }
    Progress(job, frames_[job]);
}

void Collector::Print(size_t job, JobOutput &output)
{
    progress_.Hide();
    std::fputs(output.out.c_str(), stdout);
    (void)std::fflush(stdout);
    std::fputs(output.err.c_str(), stderr);
    RunReport report;
    std::string error;
    const std::string &name = tree_.runs[job].name;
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

void Collector::Gather(size_t job, const RunReport &r)
{
    Gathered &g = gathered_;
    for (const FrameRow &row : r.rows) {
        if (comparison_.Active()) {
            comparison_.Check(row);
        }
    }
    g.all.insert(g.all.end(), r.rows.begin(), r.rows.end());
    g.allDefault.insert(g.allDefault.end(), r.defaultRows.begin(), r.defaultRows.end());
    for (const std::string &u : r.unreadable) {
        if (std::find(g.unreadable.begin(), g.unreadable.end(), u) == g.unreadable.end()) {
            g.unreadable.push_back(u);
        }
    }
    g.assumed.Add(r.assumed);
    g.complete = g.complete && r.complete;
    g.pass = g.pass && r.pass;
    g.reported = g.reported && r.reported;
    g.frameMissing = g.frameMissing || r.frameMissing;
    reports_.AddEntry(
        {tree_.runs[job].name, r.title, r.tolerance, r.rows, BaselinesOf(opt_, r.defaultRows, other_), r.unreadable});
}

/* The files that could not be read or replayed, each once, and the folders that could not be read. */
void PrintRecap(const Gathered &g, const RecordingTree &tree)
{
    std::vector<std::string> all = tree.problems;
    all.insert(all.end(), g.unreadable.begin(), g.unreadable.end());
    if (all.empty()) {
        return;
    }
    std::fprintf(stderr, "\ntresk-replay: %zu files or folders could not be read or replayed (the rest was):\n",
                 all.size());
    for (const std::string &u : all) {
        std::fprintf(stderr, "  %s\n", TreskCli::Visible(u).c_str());
    }
}

/* The summaries over all runs, printed and in OUT/summary.json, and OUT/frames.csv; false when one is not written. */
bool WriteOverall(const ReplayOptions &opt, const Gathered &g, const OtherRuns *other)
{
    const TraceSummary overall = SummariseTrace(g.all);
    std::printf("\n");
    PrintTraceSummary(stdout, "all runs", overall);
    const SummaryContext context {TOOL.name, opt.commandLine, AssumedOptions(opt, g.assumed)};
    JsonValue json = SummaryJson(context, "all runs", overall);
    if (opt.WhatIf()) {
        PrintTraceSummary(stdout, "all runs, default tuning", SummariseTrace(g.allDefault));
        json.Set("what_if", WhatIfJson(opt, g.all, g.allDefault, "all runs", true));
    }
    if (other != nullptr) {
        json.Set("comparison", ComparisonJson(*other, g.all, "all runs", true));
    }
    bool written = true;
    if (!WriteJsonFile(opt.outDir + "/summary.json", json)) {
        std::fprintf(stderr, "cannot write %s/summary.json: %s\n", opt.outDir.c_str(), std::strerror(errno));
        written = false;
    }
    for (const auto &csv :
         {std::make_pair("frames.csv", &g.all), std::make_pair("frames-default.csv", &g.allDefault)}) {
        if ((opt.WhatIf() || csv.second == &g.all) && !WriteCsv(opt.outDir + "/" + csv.first, *csv.second)) {
            std::fprintf(stderr, "tresk-replay: cannot write %s/%s: %s\n", opt.outDir.c_str(), csv.first,
                         std::strerror(errno));
            written = false;
        }
    }
    return written;
}

/* Unreadable input first, then a --frame the runs lack, then unwritten reports, then the verdict. */
int ExitCode(const Gathered &g, bool treeComplete, bool agrees)
{
    if (!g.complete || !treeComplete) {
        return TreskCli::EXIT_UNREADABLE;
    }
    if (g.frameMissing) {
        return TreskCli::EXIT_USAGE;
    }
    if (!g.reported) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    return (agrees && g.pass) ? TreskCli::EXIT_OK : TreskCli::EXIT_OUT_OF_TOLERANCE;
}

/* Every run replayed in its own process, at most --jobs at a time; their output and reports gathered. */
bool ReplayRuns(const ReplayOptions &opt, const RecordingTree &tree, const OtherRuns *other, Collector &collector)
{
    JobCallbacks callbacks;
    callbacks.run = [&](size_t job, JobChannel &channel) { return ReplayJob(opt, tree.runs[job], other, channel); };
    callbacks.progress = [&](size_t job, size_t frames) { collector.Progress(job, frames); };
    callbacks.done = [&](size_t job, JobOutput &output) { collector.Done(job, output); };
    std::string error;
    if (!RunJobs(tree.runs.size(), opt.jobs, callbacks, error)) {
        std::fprintf(stderr, "tresk-replay: %s\n", error.c_str());
        return false;
    }
    return true;
}

int Replay(const ReplayOptions &opt, const RecordingTree &tree, Comparison &comparison, const OtherRuns *other)
{
    HtmlReports reports(opt.outDir, "tresk-replay runs", opt.stamp);
    Collector collector(opt, tree, comparison, other, reports);
    const bool ran = ReplayRuns(opt, tree, other, collector);
    Gathered &g = collector.Result();
    g.complete = g.complete && ran;
    std::vector<std::string> unreadable = tree.problems;
    unreadable.insert(unreadable.end(), g.unreadable.begin(), g.unreadable.end());
    reports.SetUnreadable(unreadable);
    g.reported = reports.WriteIndex() && g.reported;
    g.reported = WriteOverall(opt, g, other) && g.reported;
    const bool agrees = !comparison.Active() || comparison.Finish();
    PrintRecap(g, tree);
    return ExitCode(g, tree.problems.empty(), agrees);
}

} // namespace

int main(int argc, char **argv)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    if (!parsed.run) {
        return parsed.exitCode;
    }
    if (args.Has("list-settings")) {
        std::fputs(SettingsListText().c_str(), stdout);
        return TreskCli::EXIT_OK;
    }
    ReplayOptions opt;
    const int optionState = ReadOptions(args, opt);
    if (optionState != TreskCli::EXIT_OK) {
        return optionState;
    }
    opt.commandLine = CommandLineOf(argc, argv);
    opt.stamp = ToolStampOf(argc, argv);
    RecordingTree tree;
    if (!FindRuns(args.Positional()[0], opt, tree)) {
        return TreskCli::EXIT_UNREADABLE;
    }
    Comparison comparison;
    OtherRuns other;
    const int baselines = LoadBaselines(opt, tree, comparison, other);
    if (baselines != TreskCli::EXIT_OK) {
        return baselines;
    }
    const int outState = PrepareOut(opt);
    if (outState != TreskCli::EXIT_OK) {
        return outState;
    }
    return Replay(opt, tree, comparison, opt.compareWith.empty() ? nullptr : &other);
}
