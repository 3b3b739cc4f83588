/*
 * One run's replay in its own process, and the report it hands back.
 */
#include "tools/replay/replay_job.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "cli/command_line.h"
#include "cli/visible_text.h"
#include "tools/formats/frames_csv.h"
#include "tools/formats/json_writer.h"
#include "tools/output/output_dir.h"
#include "tools/report/html_report.h"
#include "tools/report/report_image.h"
#include "tools/sim/opencv_setup.h"
#include "tools/summary/run_diff.h"

namespace TreskTools {
namespace {

/* A value as the user typed it: "1.1" rather than the float's 17 digits. */
std::string ShortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

/* "1 on all 8 frames", "1 on 3 of 8 frames, 0 on the others". */
std::string PerFrameText(int on, int frames)
{
    if (on == 0 || on == frames) {
        return std::string(on == 0 ? "0" : "1") + " on all " + std::to_string(frames) + " frames";
    }
    return "1 on " + std::to_string(on) + " of " + std::to_string(frames) + " frames, 0 on the others";
}

std::string SizeText(HalCamera::Point2D size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

/* How an option's value came about: given, or its default. */
std::string Source(const ReplayOptions &opt, const char *option)
{
    const bool given = std::find(opt.given.begin(), opt.given.end(), option) != opt.given.end();
    return (given ? std::string("--") + option + " given" : std::string("default of --") + option);
}

/* The macro mode and softOrbEnable as given, or as inferred frame by frame. */
std::vector<AssumedOption> InferredOptions(const ReplayOptions &opt, const FrameAssumptions &a)
{
    const RecordOptions &r = opt.record;
    const std::string aspect = ShortNumber(opt.tuning.matching.ownPreviewAspectDifference);
    return {
        r.macro >= 0 ? AssumedOption {"macro_mode", std::to_string(r.macro), Source(opt, "macro")}
                     : AssumedOption {"macro_mode", PerFrameText(a.macroOn, a.frames),
                                      "inferred from the camera pair (1 for wide and tele): --macro auto"},
        r.softOrb >= 0 ? AssumedOption {"soft_orb_enable", std::to_string(r.softOrb), Source(opt, "soft-orb")}
                       : AssumedOption {"soft_orb_enable", PerFrameText(a.softOrbOn, a.frames),
                                        "inferred: 1 on frames whose software results changed from the frame "
                                        "before (--soft-orb auto)"},
        {"own_preview", std::to_string(a.ownPreview) + " of " + std::to_string(a.frames) + " frames",
         "inferred: a camera whose recorded window differs from the preview's aspect by " + aspect + " or more"},
        {"crop_region", "per frame", "chosen so that the library's window function gives the recorded window"},
        {"homo_matrix", "retMatrix", "the dumps hold no homoMatrix; the host's retMatrix is played back instead"},
    };
}

/* "key SIZE\n" and SIZE bytes and "\n": any text, line breaks included, in one item of the report. */
void Put(std::string &out, const char *key, const std::string &value)
{
    out += std::string(key) + " " + std::to_string(value.size()) + "\n" + value + "\n";
}

void PutFlag(std::string &out, const char *key, bool value)
{
    Put(out, key, value ? "1" : "0");
}

/* The next item of a report from `at` on; false at the end or when the text is not a report. */
bool Take(const std::string &text, size_t &at, std::string &key, std::string &value)
{
    const size_t space = text.find(' ', at);
    const size_t line = text.find('\n', at);
    if (space == std::string::npos || line == std::string::npos || space > line) {
        return false;
    }
    key = text.substr(at, space - at);
    const size_t size = static_cast<size_t>(std::strtoull(text.c_str() + space + 1, nullptr, 10));
    if (line + 1 + size + 1 > text.size()) {
        return false;
    }
    value = text.substr(line + 1, size);
    at = line + 1 + size + 1;
    return true;
}

bool TakeAssumed(const std::string &value, FrameAssumptions &a)
{
    return std::sscanf(value.c_str(), "%d %d %d %d", &a.frames, &a.macroOn, &a.softOrbOn, &a.ownPreview) == 4;
}

bool Apply(const std::string &key, const std::string &value, RunReport &r, std::string &error)
{
    if (key == "rows" || key == "default_rows") {
        return ParseCsvText("run report", value, key == "rows" ? r.rows : r.defaultRows, error);
    }
    if (key == "assumed") {
        if (!TakeAssumed(value, r.assumed)) {
            error = "run report: assumed: " + value;
            return false;
        }
        return true;
    }
    const bool flag = value == "1";
    if (key == "title") {
        r.title = value;
    } else if (key == "tolerance") {
        r.tolerance = value == "inf" ? HUGE_VAL : std::strtod(value.c_str(), nullptr);
    } else if (key == "complete") {
        r.complete = flag;
    } else if (key == "pass") {
        r.pass = flag;
    } else if (key == "reported") {
        r.reported = flag;
    } else if (key == "frame_missing") {
        r.frameMissing = flag;
    } else if (key == "unreadable") {
        r.unreadable.push_back(value);
    } else {
        error = "run report: unknown item " + key;
        return false;
    }
    return true;
}

/* The heading of a run, what is not a frame in its folder, and the frame numbers missing between two frames. */
void PrintHeading(const RecordedRun &run)
{
    std::printf("\n== replay %s: %zu frames, %s", run.name.c_str(), run.frames.size(),
                PairName(run.cropId, run.refId).c_str());
    std::printf(run.start == RunStart::FOLDER ? "\n" : "; a new run: %s\n", RunStartText(run.start));
    if (!run.ignored.empty()) {
        std::string names;
        for (const std::string &name : run.ignored) {
            names += (names.empty() ? "" : ", ") + TreskCli::Visible(name);
        }
        std::printf("%s: ignored (not dump files): %s\n", run.name.c_str(), names.c_str());
    }
    for (const CounterGap &g : CounterGaps(run.frames)) {
        const std::string missing =
            g.after == g.before + 2 ? "frame " + std::to_string(g.before + 1)
                                    : "frames " + std::to_string(g.before + 1) + " to " + std::to_string(g.after - 1);
        std::printf("%s: gap: no %s between frames %lld and %lld\n", run.name.c_str(), missing.c_str(),
                    static_cast<long long>(g.before), static_cast<long long>(g.after));
    }
}

/* What a job keeps while it replays. */
struct JobState {
    const ReplayOptions &opt;
    const RecordedRun &run;
    JobChannel &channel;
    FrameRunner runner;
    WindowFunction windows;
    FrameFileWriter &files; /* the main pass's drill-down files, OUT/<run>/frames */
    const OtherRuns *other;
    RunTruth truth;
    size_t framesDone = 0;
    RunReport report;
    PassResult main;
    PassResult byDefault;
};

PassResult Pass(JobState &s, const HalCamera::Tuning *tuning, bool main)
{
    PassSetup setup {s.opt.record,   s.opt.switches,       tuning, main ? &s.files : nullptr,
                     s.opt.pngFrame, main && !s.opt.quiet, {}};
    setup.frameDone = [&s]() { s.channel.Progress(++s.framesDone); };
    return ReplayPass(s.run, setup, s.truth, s.runner, s.windows);
}

/* Both passes of a what-if (the default tuning first), or the one pass; the frames left out, each named once. */
void ReplayRun(JobState &s)
{
    if (s.opt.WhatIf()) {
        s.byDefault = Pass(s, &HalCamera::DEFAULT_TUNING, false);
    }
    if (!s.opt.quiet) {
        PrintTableHeader(stdout);
    }
    s.main = Pass(s, &s.opt.tuning, true);
    s.channel.Progress(s.framesDone, true);
    RunReport &r = s.report;
    r.complete = s.main.started && (!s.opt.WhatIf() || s.byDefault.started);
    if (!r.complete) {
        std::fprintf(stderr, "%s: Start failed\n", s.run.name.c_str());
    }
    std::set<std::string> seen(r.unreadable.begin(), r.unreadable.end());
    for (const PassResult *pass : {&s.byDefault, &s.main}) {
        for (const std::string &e : pass->errors) {
            if (seen.insert(e).second) {
                r.unreadable.push_back(e);
            }
        }
    }
    r.complete = r.complete && r.unreadable.empty();
    if (!r.unreadable.empty()) {
        std::printf("%s: %zu frames left out, %d of them unreadable (named at the end)\n", s.run.name.c_str(),
                    s.run.frames.size() - s.main.rows.size(), s.main.unreadable);
    }
    r.rows = s.main.rows;
    r.defaultRows = s.byDefault.rows;
    r.assumed = s.main.assumed;
}

/* The run's summaries; a what-if's and a comparison's differences, each as summary.json's member. */
void SummariseRun(JobState &s, const OtherRuns *other, JsonValue &json)
{
    const ReplayOptions &opt = s.opt;
    const std::string &name = s.run.name;
    RunReport &r = s.report;
    if (s.truth.hasTruth) {
        const RunSummary summary = Summarise(r.rows);
        PrintSummary(stdout, name, summary, s.truth.tolerance);
        r.pass = std::isinf(s.truth.tolerance) || (summary.settled > 0 && summary.max <= s.truth.tolerance);
    }
    PrintTraceSummary(stdout, name, SummariseTrace(r.rows));
    if (opt.WhatIf()) {
        PrintTraceSummary(stdout, name + ", default tuning", SummariseTrace(r.defaultRows));
        json.Set("what_if", WhatIfJson(opt, r.rows, r.defaultRows, name, opt.quiet));
    }
    if (other != nullptr) {
        json.Set("comparison", ComparisonJson(*other, r.rows, name, opt.quiet));
    }
}

/* The run's PNG beside its folder; false when it could not be written. */
bool WritePng(JobState &s)
{
    const std::string &name = s.run.name;
    const FrameSnapshot *snapshot = s.main.picked.present ? &s.main.picked : nullptr;
    if (snapshot == nullptr && !s.main.rows.empty()) {
        std::fprintf(stderr, "tresk-replay: --frame %d: %s has no frame %d for the PNG report\n", s.opt.pngFrame,
                     name.c_str(), s.opt.pngFrame);
        s.report.frameMissing = true;
        return true;
    }
    const std::string png = s.opt.outDir + "/replay-" + name + ".png";
    if (snapshot != nullptr &&
        !WriteReport(png, "replay of " + name, *snapshot, {{name, SeriesColour(0), s.main.rows}})) {
        std::fprintf(stderr, "cannot write %s\n", png.c_str());
        return false;
    }
    return true;
}

bool WriteRunCsv(const std::string &path, const std::vector<FrameRow> &rows)
{
    if (WriteCsv(path, rows)) {
        return true;
    }
    std::fprintf(stderr, "tresk-replay: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

/* The run's folder: report.html, summary.json, frames.csv (and frames-default.csv of a what-if), and its PNG. */
void WriteRunFiles(JobState &s, JsonValue &json)
{
    const std::string dir = s.opt.outDir + "/" + s.run.name;
    bool written = WritePng(s);
    HtmlReports reports(s.opt.outDir, "tresk-replay runs", s.opt.stamp);
    written = reports.Add({s.run.name, s.report.title, s.truth.tolerance, s.main.rows,
                           BaselinesOf(s.opt, s.report.defaultRows, s.other), s.report.unreadable},
                          s.files) &&
              written;
    written = MakeDirs(dir) && WriteRunCsv(dir + "/frames.csv", s.report.rows) && written;
    if (s.opt.WhatIf()) {
        written = WriteRunCsv(dir + "/frames-default.csv", s.report.defaultRows) && written;
    }
    if (!WriteJsonFile(dir + "/summary.json", json)) {
        std::fprintf(stderr, "cannot write %s/summary.json: %s\n", dir.c_str(), std::strerror(errno));
        written = false;
    }
    s.report.reported = written;
}

std::string TitleOf(const RecordedRun &run, size_t frames)
{
    std::string title = "replay of " + run.dir;
    if (run.start != RunStart::FOLDER || run.name != run.folder) {
        title += " (" + PairName(run.cropId, run.refId) + " from " +
                 (run.frames.empty() ? std::string("-") : run.frames.front().stamp) + ")";
    }
    return title + ": " + std::to_string(frames) + " frames";
}

} // namespace

int ReplayJob(const ReplayOptions &opt, const RecordedRun &run, const OtherRuns *other, JobChannel &channel)
{
    SetUpOpenCv(opt.logLevel == 'D');
    FrameFileWriter files(opt.outDir + "/" + run.name);
    JobState s {opt, run, channel, FrameRunner(opt.logLevel), WindowFunction(), files, other, RunTruth(), 0,
                {},  {},  {}};
    std::string argsError;
    s.truth = TruthOfRun(run.dir, opt.hasTruth ? &opt.truth : nullptr, argsError);
    if (!argsError.empty()) {
        s.report.unreadable.push_back(argsError);
    }
    s.report.tolerance = s.truth.tolerance;
    PrintHeading(run);
    ReplayRun(s);
    s.report.title = TitleOf(run, s.report.rows.size());
    const SummaryContext context {"tresk-replay", opt.commandLine, AssumedOptions(opt, s.report.assumed)};
    TraceSummary summary = SummariseTrace(s.report.rows);
    summary.truth.tolerance = s.truth.tolerance;
    JsonValue json = SummaryJson(context, "run", summary);
    SummariseRun(s, other, json);
    WriteRunFiles(s, json);
    (void)std::fflush(nullptr);
    channel.Result(EncodeRunReport(s.report));
    return TreskCli::EXIT_OK;
}

JsonValue WhatIfJson(const ReplayOptions &opt, const std::vector<FrameRow> &rows,
                     const std::vector<FrameRow> &defaultRows, const std::string &label, bool quiet)
{
    const std::vector<RunDiff> diffs = DiffRuns(defaultRows, rows);
    const DiffSummary summary = SummariseDiffs(diffs);
    PrintDiffSummary(stdout, label + ": " + ChangesText(opt.changes), "the default tuning", summary);
    if (!quiet) {
        PrintDiffFrames(stdout, diffs);
    }
    JsonValue settings = JsonValue::Array();
    for (const TuningChange &c : opt.changes) {
        JsonValue setting = JsonValue::Object();
        setting.Set("name", JsonValue::String(c.name));
        setting.Set("value", JsonValue::String(c.value));
        setting.Set("default", JsonValue::String(c.defaultValue));
        setting.Set("unit", JsonValue::String(c.unit));
        settings.Add(setting);
    }
    JsonValue j = JsonValue::Object();
    j.Set("settings", settings);
    j.Set("default_tuning", FiguresJson(SummariseTrace(defaultRows)));
    j.Set("differences", DiffJson("default tuning", summary));
    return j;
}

JsonValue ComparisonJson(const OtherRuns &other, const std::vector<FrameRow> &rows, const std::string &label,
                         bool quiet)
{
    std::vector<FrameRow> theirs;
    std::set<std::string> runs;
    for (const FrameRow &r : rows) {
        runs.insert(r.run);
    }
    for (const FrameRow &r : other.rows) {
        if (runs.count(r.run) != 0) {
            theirs.push_back(r);
        }
    }
    const std::vector<RunDiff> diffs = DiffRuns(theirs, rows);
    const DiffSummary summary = SummariseDiffs(diffs);
    PrintDiffSummary(stdout, label, other.name, summary);
    if (!quiet) {
        PrintDiffFrames(stdout, diffs);
    }
    JsonValue j = JsonValue::Object();
    j.Set("other", JsonValue::String(other.name));
    j.Set("other_figures", FiguresJson(SummariseTrace(theirs)));
    j.Set("differences", DiffJson(other.name, summary));
    return j;
}

std::vector<HtmlBaseline> BaselinesOf(const ReplayOptions &opt, const std::vector<FrameRow> &defaultRows,
                                      const OtherRuns *other)
{
    std::vector<HtmlBaseline> baselines;
    if (opt.WhatIf()) {
        baselines.push_back(
            {"What-if " + ChangesText(opt.changes) + " beside the default tuning", "default", "what-if", defaultRows});
    }
    if (other != nullptr) {
        baselines.push_back({"This replay beside " + other->name, "other", "replay", other->rows});
    }
    return baselines;
}

std::vector<AssumedOption> AssumedOptions(const ReplayOptions &opt, const FrameAssumptions &a)
{
    const RecordOptions &r = opt.record;
    const std::string notRecorded = "; the dumps do not record it";
    std::vector<AssumedOption> options = {
        {"zoom_factor", ShortNumber(r.zoom), Source(opt, "zoom") + notRecorded + " (frames.csv leaves it empty)"},
        {"preview_size", SizeText(r.preview), Source(opt, "preview") + notRecorded},
        {"during_t", std::to_string(r.during), Source(opt, "during") + notRecorded + " (the switch state)"},
        {"current_camera", r.curIsCrop ? "crop" : "ref", Source(opt, "cur") + notRecorded},
        {"aperture_mode", std::to_string(r.aperture), Source(opt, "aperture") + notRecorded},
        {"module_layout", std::to_string(r.layout), Source(opt, "layout") + notRecorded},
        {"calibration_count", std::to_string(r.calibCount), Source(opt, "calib-count") + notRecorded},
        {"calibration_offset_sensor_px", std::to_string(r.calibX) + "," + std::to_string(r.calibY),
         Source(opt, "calib-offset") + notRecorded},
        {"usesoft_switch", std::to_string(opt.switches.useSoft), Source(opt, "usesoft") + notRecorded},
        {"close_switch", std::to_string(opt.switches.close), Source(opt, "close") + notRecorded},
        {"reference_sensor",
         r.hasRefRaw ? SizeText(r.refRaw) : "by camera id (main 4000x3000, wide 4608x3456, tele 3264x2448)",
         Source(opt, "ref-raw") + notRecorded},
    };
    for (const AssumedOption &inferred : InferredOptions(opt, a)) {
        options.push_back(inferred);
    }
    return options;
}

std::string EncodeRunReport(const RunReport &r)
{
    std::string out;
    Put(out, "title", r.title);
    Put(out, "tolerance", std::isinf(r.tolerance) ? "inf" : JsonNumberText(r.tolerance));
    PutFlag(out, "complete", r.complete);
    PutFlag(out, "pass", r.pass);
    PutFlag(out, "reported", r.reported);
    PutFlag(out, "frame_missing", r.frameMissing);
    for (const std::string &u : r.unreadable) {
        Put(out, "unreadable", u);
    }
    const FrameAssumptions &a = r.assumed;
    Put(out, "assumed",
        std::to_string(a.frames) + " " + std::to_string(a.macroOn) + " " + std::to_string(a.softOrbOn) + " " +
            std::to_string(a.ownPreview));
    Put(out, "rows", CsvText(r.rows));
    Put(out, "default_rows", CsvText(r.defaultRows));
    return out;
}

bool DecodeRunReport(const std::string &text, RunReport &report, std::string &error)
{
    RunReport r;
    std::string key;
    std::string value;
    size_t at = 0;
    while (at < text.size()) {
        if (!Take(text, at, key, value)) {
            error = "run report: not one at byte " + std::to_string(at);
            return false;
        }
        if (!Apply(key, value, r, error)) {
            return false;
        }
    }
    report = std::move(r);
    return true;
}

bool IsReplayRunFile(const std::string &name)
{
    return IsRunReportFile(name) || name == "summary.json" || name == "frames.csv" || name == "frames-default.csv";
}

} // namespace TreskTools
