// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The options of tresk-replay and how they are read.
 */
#include "tools/replay/replay_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "interface/tresk_algo_identity.h"
#include "tools/replay/worker_pool.h"
#include "tools/runner/log_collector.h"

namespace TreskTools {
namespace {

// Holds the option table of tresk-replay and turns a parsed command line into the ReplayOptions
// that a replay runs with. ReadReplayOptions drives the rest: it refuses combinations the parser
// cannot judge, fills the recording modes and the outputs, then reads the tuning and last the
// sweep. That order matters, because the sweep is laid over the tuning and looks at the changes
// and --set texts stored just before it. Helpers hand back an exit code or an error text, and
// messages go to stderr with the tool's name in front.
constexpr int MAX_IMAGE_SIDE = 16384;  /* preview sizes, pixels */
constexpr int MAX_SENSOR_SIDE = 65535; /* sensor sizes, pixels */
constexpr int MAX_OFFSET = 100000;     /* offsets, sensor pixels */
constexpr int MAX_BYTE = 255;
constexpr int MAX_JOBS = 1024;
constexpr size_t MAX_FOLDERS = 100000; /* --merge OUT DIR...; a replay takes one DIR */
constexpr double MAX_GAP_SECONDS = 86400.0;
constexpr double MILLIS_PER_SECOND = 1000.0;

using TreskCli::ValueKind;

// An entry holds the name, value kind, placeholder and help text, then the bounds and, for a
// CHOICE, the accepted words. The defaults in the help's parentheses are only text: the working
// ones are the fallbacks in ReadModes and ReadOutputs or the initial values in ReplayOptions, so
// change both together. The readers look options up by these name strings, so a renamed option
// must be renamed there too.
const TreskCli::ToolInfo TOOL = {
    "tresk-replay",
    "DIR [options] | --merge OUT DIR...",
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
         "what-if: replay with this tuning value as well, beside the default; on top of --tuning (repeatable)"},
        {"tuning", ValueKind::TEXT, "FILE", "what-if: replay with the values of this tuning file as well"},
        {"shipped-tuning", ValueKind::FLAG, "",
         "what-if: replay with the tuning this build's library ships (its TRESK_TUNING_FILE) as well"},
        {"write-tuning", ValueKind::TEXT, "FILE",
         "write the what-if's tuning (the defaults without one) as a tuning file; without DIR nothing is replayed"},
        {"list-settings", ValueKind::FLAG, "",
         "print every tuning value --set and a tuning file take, with default, unit, range and meaning"},
        {"sweep", ValueKind::TEXT, "NAME=FROM:TO:STEP",
         "replay at every value from FROM to TO, figures only (twice: a grid of two names)"},
        {"sweep-point", ValueKind::INT, "K", "with --sweep: the what-if of point K alone, pages included", 1,
         MAX_SWEEP_POINTS},
        {"compare-with", ValueKind::TEXT, "OTHER", "differences frame by frame from an output folder or frames.csv"},
        {"compare", ValueKind::TEXT, "CSV", "check against a simulator's frames.csv, frame by frame, strictly"},
        {"jobs", ValueKind::INT, "N", "runs replayed at the same time (the number of processors)", 1, MAX_JOBS},
        {"shard", ValueKind::TEXT, "K/N", "replay share K of N of the runs, for a job array (see --merge)"},
        {"merge", ValueKind::TEXT, "OUT",
         "instead of replaying: put the replay output folders DIR... together into OUT, one index and summary"},
        {"allow-mixed", ValueKind::FLAG, "", "--merge folders replayed by other versions or with other tunings"},
        {"out", ValueKind::TEXT, "DIR",
         "DIR/<run>/report.html, DIR/index.html, DIR/replay-<run>.png, DIR/frames.csv (out/replay)"},
        {"frame", ValueKind::TEXT, "N|RUN:N",
         "the frame the PNGs draw: a dump counter, or a run's name and frame (the middle frame)"},
        {"force", ValueKind::FLAG, "", "write into a non-empty OUT, replacing this tool's files"},
        {"log-level", ValueKind::CHOICE, "LEVEL", "library log lines echoed to stderr (error)", 0, 0,
         "debug|info|error"},
        {"quiet", ValueKind::FLAG, "", "no per-frame table and no list of differing frames"},
        {"summary-only", ValueKind::FLAG, "",
         "only the summaries, summary.json and frames.csv: each run read once, no pictures or pages"},
    },
    0,
    MAX_FOLDERS,
    "DIR",
    "A camera whose recorded window differs from the preview's aspect by 0.1 or more gets an own preview of the\n"
    "window's size. The matcher plays back the host's homography from retMatrix: the dump holds no homoMatrix.\n"
    "Frames keep the numbers of their file names; missing numbers are reported as gaps, files that cannot be read\n"
    "are named at the end. On a terminal a progress line shows the runs done, frames per second and the time left.\n"
    "Exit code 3 also when a frame's files cannot be read (the other frames are still replayed) or a report cannot\n"
    "be written; exit code 2, before any work, when --frame names no frame of the runs, or when the runs of\n"
    "--compare or --compare-with are not the runs replayed.\n"
    "A sweep writes OUT/sweep.json, sweep.csv and sweep.html: each point's figures, the trade-off of the valid rate\n"
    "against the offset jumps (the error with a truth) and the command that replays a point with its pages.\n",
    "exit codes: 0 success, 1 a result outside its tolerance or a --compare mismatch, 2 usage error or a non-empty\n"
    "OUT (see --force), 3 an input that cannot be read, or OUT or a report that cannot be written\n",
    TreskAlgoIdentity,
};

// Fills the settings of the recording. The fallback given with each lookup is the option's
// default, and ranges and choices are left to the bounds in TOOL.
void ReadModes(const TreskCli::ParsedArgs &args, RecordOptions &r)
{
    (void)args.Two("preview", r.preview.width, r.preview.height);
    // Whether the size was given is kept as well, because without it the sensor size goes by the
    // camera id, as the option's help says.
    r.hasRefRaw = args.Two("ref-raw", r.refRaw.width, r.refRaw.height);
    r.zoom = static_cast<float>(args.Number("zoom", 1.0));
    const std::string macro = args.Text("macro", "auto");
    // -1 stands for auto, which is settled later per recording; "1" gives 1 and "0" gives 0. The
    // soft-orb setting below uses the same three values.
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
    // The flag is stored twice, in the options and inside the truth itself, and the two must stay
    // equal.
    opt.hasTruth = args.Two("truth", opt.truth.truthX, opt.truth.truthY);
    opt.truth.hasTruth = opt.hasTruth;
    // The fallback is the value already in opt, so the default folder is written once, in the
    // struct.
    opt.outDir = args.Text("out", opt.outDir);
    opt.force = args.Has("force");
    opt.compare = args.Text("compare", "");
    opt.compareWith = args.Text("compare-with", "");
    opt.logLevel = EchoLevelFromName(args.Text("log-level", "error"));
    opt.quiet = args.Has("quiet");
    opt.summaryOnly = args.Has("summary-only");
    opt.frameText = args.Text("frame", "");
    // The processor count is capped at the option's own upper bound: 2048 processors without
    // --jobs give 1024 jobs, the most that --jobs itself accepts.
    opt.jobs = static_cast<size_t>(args.Int("jobs", static_cast<int>(std::min<size_t>(ProcessorCount(), MAX_JOBS))));
    // Seconds become whole milliseconds by rounding, so a product that lands just under a whole
    // number does not lose a millisecond. The smallest accepted gap, 0.001, gives 1 ms and not 0.
    opt.sessionGapMs = static_cast<int64_t>(std::llround(args.Number("session-gap", 2.0) * MILLIS_PER_SECOND));
    // Walks the table and not the command line, so the names come out in table order and a
    // repeated option such as --set is listed once.
    for (const TreskCli::OptionInfo &option : TOOL.options) {
        if (args.Has(option.name)) {
            opt.given.push_back(option.name);
        }
    }
}

/* The what-if's tuning: --tuning or --shipped-tuning, then --set; the exit code, EXIT_OK to go on. */
int ReadTuning(const TreskCli::ParsedArgs &args, ReplayTuning &replay, std::string &error)
{
    // Without --shipped-tuning one call handles both the file and the --set texts; an empty file
    // name stands for no --tuning.
    if (!args.Has("shipped-tuning")) {
        return ReadReplayTuning(args.Text("tuning", ""), args.All("set"), replay, error);
    }
    // The shipped values go in first and the --set texts are applied on top, so that a --set wins
    // over the shipped value of the same name.
    replay = ShippedReplayTuning();
    if (!ApplyTuningTexts(args.All("set"), replay.tuning, replay.changes, error)) {
        // Only the option is put in front here; the caller prints the tool's name and the line
        // end.
        error = "--set " + error;
        return TreskCli::EXIT_USAGE;
    }
    return TreskCli::EXIT_OK;
}

/*
 * A --sweep-point: the point's values replace or join the what-if's changes, and the replay is that point's
 * what-if (and --write-tuning writes its tuning).
 */
void TakeSweepPoint(ReplayOptions &opt)
{
    // Replaces the whole tuning with that of the point, so the sweep must have been read and the
    // point number checked before.
    opt.tuning = PointTuning(opt.sweep, opt.sweepPoint);
    for (const TuningChange &c : PointSettings(opt.sweep, opt.sweepPoint)) {
        // A swept name may already be among the changes, from a tuning file. Its entry is then
        // overwritten where it stands, so the name is not listed twice with two values: a file's
        // A=3 with a point at A=5 leaves one entry, A=5.
        auto same = std::find_if(opt.changes.begin(), opt.changes.end(),
                                 [&c](const TuningChange &other) { return other.name == c.name; });
        if (same != opt.changes.end()) {
            *same = c;
        } else {
            // With no other tuning option the list was empty until here; the added entry is what
            // makes WhatIf() true for the point's replay.
            opt.changes.push_back(c);
        }
    }
}

/* Why the sweep cannot run with the other options, or empty. */
std::string SweepMix(const TreskCli::ParsedArgs &args, const ReplayOptions &opt)
{
    // Comes before the range check, so that a point without a sweep is told what is missing. A
    // sweepPoint of 0 means the option was not given.
    if (opt.sweepPoint > 0 && !opt.sweep.Active()) {
        return "--sweep-point needs the --sweep it picks a point of";
    }
    // The table can only cap the number at MAX_SWEEP_POINTS, as the real count depends on the
    // sweep: with 5 points, --sweep-point 6 is refused here.
    if (opt.sweepPoint > opt.sweep.Points()) {
        return "--sweep-point " + std::to_string(opt.sweepPoint) + ": the sweep has points 1 to " +
               std::to_string(opt.sweep.Points());
    }
    // A single point is replayed like an ordinary what-if, with pages, so the limits below concern
    // a full sweep only.
    if (opt.sweepPoint > 0 || !opt.sweep.Active()) {
        return "";
    }
    if (!opt.writeTuning.empty()) {
        return "--write-tuning with --sweep writes one point's tuning: give --sweep-point K";
    }
    for (const char *other : {"compare", "compare-with", "frame", "shard", "merge"}) {
        if (args.Has(other)) {
            return std::string("--") + other +
                   " does not combine with --sweep, which writes figures only (--sweep-point K replays one point with "
                   "it)";
        }
    }
    return "";
}

/* --sweep over the replay's tuning and --sweep-point; an exit code. A swept name may not be one --set fixes. */
int ReadSweepOptions(const TreskCli::ParsedArgs &args, ReplayOptions &opt)
{
    // The changes mix names from the tuning file with names from --set. Only the latter are
    // collected, because a swept name may override the file but not a --set.
    std::vector<TuningChange> bySet;
    for (const TuningChange &c : opt.changes) {
        // Compares the whole text before '=' with the name, so "gain=2" matches a change named
        // gain but not one named gain_max.
        if (std::any_of(opt.sets.begin(), opt.sets.end(),
                        [&c](const std::string &text) { return text.compare(0, text.find('='), c.name) == 0; })) {
            bySet.push_back(c);
        }
    }
    std::string error;
    if (!ReadSweep(args.All("sweep"), opt.tuning, bySet, opt.sweep, error)) {
        std::fprintf(stderr, "%s: --sweep %s\n", TOOL.name, error.c_str());
        return TreskCli::EXIT_USAGE;
    }
    // What stays the same at every point: the changes whose name is no axis. With changes to A and
    // B and a sweep over A, only B is kept.
    opt.sweep.fixed.clear();
    for (const TuningChange &c : opt.changes) {
        if (std::none_of(opt.sweep.axes.begin(), opt.sweep.axes.end(),
                         [&c](const SweepAxis &a) { return c.name == a.setting->name; })) {
            opt.sweep.fixed.push_back(c);
        }
    }
    // 0 cannot clash with a given point, since the option accepts numbers from 1.
    opt.sweepPoint = static_cast<size_t>(args.Int("sweep-point", 0));
    error = SweepMix(args, opt);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", TOOL.name, error.c_str());
        return TreskCli::EXIT_USAGE;
    }
    // Done last, when SweepMix has made sure that the sweep is active and the point lies between 1
    // and Points().
    if (opt.sweepPoint > 0) {
        TakeSweepPoint(opt);
    }
    return TreskCli::EXIT_OK;
}

} // namespace

const TreskCli::ToolInfo &ReplayTool()
{
    return TOOL;
}

// Stops at the first error with opt partly filled, so the settings may be used only after EXIT_OK.
int ReadReplayOptions(const TreskCli::ParsedArgs &args, ReplayOptions &opt)
{
    opt.writeTuning = args.Text("write-tuning", "");
    // --write-tuning can do without DIR: it then writes the tuning and nothing is replayed.
    if (args.Positional().empty() && opt.writeTuning.empty()) {
        std::fprintf(stderr, "%s: missing DIR\n(%s --help for usage)\n", TOOL.name, TOOL.name);
        return TreskCli::EXIT_USAGE;
    }
    // The table lets many folders through for the sake of --merge, so the limit of one for a
    // replay has to be kept here.
    if (args.Positional().size() > 1) {
        std::fprintf(stderr, "%s: one DIR to replay (folders to put together: --merge OUT DIR...)\n", TOOL.name);
        return TreskCli::EXIT_USAGE;
    }
    // Must be refused before ReadTuning, which would take the shipped tuning and pass over the
    // file without a word.
    if (args.Has("tuning") && args.Has("shipped-tuning")) {
        std::fprintf(stderr, "%s: --tuning and --shipped-tuning: give one tuning to replay\n", TOOL.name);
        return TreskCli::EXIT_USAGE;
    }
    ReadModes(args, opt.record);
    ReadOutputs(args, opt);
    if (opt.summaryOnly && args.Has("frame")) {
        std::fprintf(stderr, "%s: --frame picks the frame of the PNG report, which --summary-only does not draw\n",
                     TOOL.name);
        return TreskCli::EXIT_USAGE;
    }
    ReplayTuning replay;
    std::string error;
    // Each text is parsed only when there is one, so without --shard the index stays 0, the whole
    // tree, and without --frame the middle frames are drawn. If both are wrong, only the message
    // about the shard is printed.
    if ((args.Has("shard") && !ParseShard(args.Text("shard", ""), opt.shard, error)) ||
        (!opt.frameText.empty() && !ParseFrameAddress(opt.frameText, opt.pngFrame, error))) {
        std::fprintf(stderr, "%s: %s\n", TOOL.name, error.c_str());
        return TreskCli::EXIT_USAGE;
    }
    // The code is passed on as it is, since a refused value and an unreadable file end with
    // different exit codes.
    const int state = ReadTuning(args, replay, error);
    if (state != TreskCli::EXIT_OK) {
        std::fprintf(stderr, "%s: %s\n", TOOL.name, error.c_str());
        return state;
    }
    // ReadSweepOptions works on the tuning, changes and sets stored here, so they have to be in
    // place before it is called.
    opt.tuning = replay.tuning;
    opt.changes = replay.changes;
    opt.tuningSource = replay.source;
    opt.sets = args.All("set");
    return ReadSweepOptions(args, opt);
}

} // namespace TreskTools
