/*
 * tresk-replay: runs a directory of the library's dump files through Process again, with a matcher that plays
 * back the recorded rows and matrices, and prints the simulator's table and report for it.
 *
 * The files give the cameras, sizes, images, match windows and match results; what they do not hold comes from
 * options with the defaults of the usage text. The crop camera's crop region is not in the files: the replay
 * takes one that the library's window function maps exactly onto the recorded window.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/camera_ids.h"
#include "cli/command_line.h"
#include "cli/visible_text.h"
#include "dump_reader.h"
#include "frame_runner.h"
#include "frame_table.h"
#include "frames_csv.h"
#include "html_report.h"
#include "match/match_window.h"
#include "opencv_setup.h"
#include "output_dir.h"
#include "progress_line.h"
#include "report_image.h"
#include "run_summary.h"
#include "sim_camera.h"
#include "sim_render.h"
#include "testkit/frame_builder.h"
#include "window_inverse.h"

using namespace TreskTools;

namespace {

constexpr int32_t DEFAULT_PREVIEW_WIDTH = 1920;
constexpr int32_t DEFAULT_PREVIEW_HEIGHT = 1080;
constexpr int HOST_MATRIX_TOLERANCE = 2; /* sensor px; host matrices are dumped with six decimals */
constexpr int32_t CALIB_ITEMS = 2;
constexpr float DEFAULT_ITEM_START[CALIB_ITEMS] = {2.95f, 0.61f}; /* default calibration, zoom units */
constexpr float DEFAULT_ITEM_END[CALIB_ITEMS] = {4.5f, 0.8f};

constexpr int MAX_IMAGE_SIDE = 16384;  /* preview sizes, pixels */
constexpr int MAX_SENSOR_SIDE = 65535; /* sensor sizes, pixels */
constexpr int MAX_OFFSET = 100000;     /* offsets, sensor pixels */
constexpr int MAX_BYTE = 255;

using TreskCli::ValueKind;

const TreskCli::ToolInfo TOOL = {
    "tresk-replay",
    "DIR [options]",
    "Runs a directory of the library's dump files through Process again, with a matcher that plays back the\n"
    "recorded rows and matrices, and prints the per-frame table. DIR holds dump files, or subdirectories that each\n"
    "hold one run of them; RUN.args beside a run (written by tresk-sim) gives its truth and combination.",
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
        {"out", ValueKind::TEXT, "DIR",
         "DIR/<run>/report.html, DIR/index.html, DIR/replay-<run>.png, DIR/frames.csv (out/replay)"},
        {"frame", ValueKind::INT, "N", "the frame number the PNG draws (the middle frame)", 0, INT32_MAX},
        {"force", ValueKind::FLAG, "", "write into a non-empty OUT, replacing this tool's files"},
        {"compare", ValueKind::TEXT, "CSV", "check against a simulator's frames.csv, frame by frame"},
        {"log-level", ValueKind::CHOICE, "LEVEL", "library log lines echoed to stderr (error)", 0, 0,
         "debug|info|error"},
        {"quiet", ValueKind::FLAG, "", "no per-frame table; on a terminal one progress line instead"},
    },
    1,
    1,
    "DIR",
    "A camera whose recorded window differs from the preview's aspect by 0.1 or more gets an own preview of the\n"
    "window's size. The matcher plays back the host's homography from retMatrix: the dump holds no homoMatrix.\n"
    "Frames keep the numbers of their file names; missing numbers are reported as gaps. Exit code 3 also when a\n"
    "frame's files cannot be read (the other frames are still replayed) or a report cannot be written; exit code 2\n"
    "when --frame names a frame that a run does not have.\n",
    "exit codes: 0 success, 1 a result outside its tolerance or a --compare mismatch, 2 usage error or a non-empty\n"
    "OUT (see --force), 3 an input that cannot be read, or OUT or a report that cannot be written\n",
};

struct ReplayOptions {
    HalCamera::Point2D preview = {DEFAULT_PREVIEW_WIDTH, DEFAULT_PREVIEW_HEIGHT};
    bool hasRefRaw = false;
    HalCamera::Point2D refRaw = {0, 0};
    float zoom = 1.0f;
    int macro = -1; /* auto */
    int aperture = 0;
    int softOrb = -1; /* auto */
    int layout = 0;
    int during = 1;
    bool curIsCrop = true;
    int calibCount = 2;
    int calibX = 0;
    int calibY = 0;
    Switches switches;
    bool hasTruth = false; /* given on the command line: overrides RUN.args */
    int truthX = 0;
    int truthY = 0;
    std::string outDir = "out/replay";
    bool force = false;
    std::string compare;
    char logLevel = 'E';
    bool quiet = false;
    int pngFrame = -1;              /* the frame number the PNG report draws; -1: the middle frame */
    std::vector<std::string> given; /* the options on the command line, for what summary.json says was assumed */
    std::vector<std::string> commandLine;
};

HalCamera::Point2D DefaultRaw(int32_t physicalId)
{
    static const HalCamera::Point2D RAW[] = {{4000, 3000}, {4608, 3456}, {3264, 2448}};
    return (physicalId >= 0 && physicalId <= HalCamera::CAM_TELE) ? RAW[physicalId] : HalCamera::Point2D {0, 0};
}

/* Did the RANSAC stage run on this frame? Its results are rewritten on every frame it runs on. */
bool StageRan(const MatchResultFile &now, const MatchResultFile *before)
{
    MatchResultFile initial;
    TreskTest::SetIdentity(initial.softHomography);
    const MatchResultFile &prev = before != nullptr ? *before : initial;
    return now.filteredNum != prev.filteredNum || now.ransacedNum != prev.ransacedNum ||
           std::memcmp(now.softHomography, prev.softHomography, sizeof(now.softHomography)) != 0;
}

void FillCamera(HalCamera::CamParam &cam, const DumpName &name, HalCamera::Point2D raw, const DumpImage &image)
{
    cam.physicalId = name.physicalId;
    cam.logicalId = name.physicalId;
    cam.rawWidth = raw.width;
    cam.rawHeight = raw.height;
    cam.dmapWidth = image.width;
    cam.dmapHeight = image.height;
    cam.dmapStride = image.stride;
    cam.dmapBuf = const_cast<uint8_t *>(image.bytes.data());
}

void FillCalibration(HalCamera::CalibInfo &calib, const ReplayOptions &opt, int32_t cropId)
{
    calib.count = opt.calibCount;
    for (int i = 0; i < CALIB_ITEMS; ++i) {
        HalCamera::CalibItem &item = calib.item[i];
        item.id = static_cast<uint8_t>(i);
        item.startZoom = DEFAULT_ITEM_START[i];
        item.endZoom = DEFAULT_ITEM_END[i];
        item.startZoom2 = item.startZoom;
        item.endZoom2 = item.endZoom;
    }
    if (cropId >= 0 && cropId < HalCamera::CALIB_ITEM_CAPACITY) {
        calib.item[cropId].xOffset = opt.calibX;
        calib.item[cropId].yOffset = opt.calibY;
    }
}

/*
 * A recorded window whose aspect differs from the global preview's by 0.1 or more followed the camera's own
 * preview: give the camera an own preview of the window's size, so that the library decides the same. Returns the
 * preview size the window follows.
 */
HalCamera::Point2D SetOwnPreview(HalCamera::CamParam &cam, const ScalerCropRegion &window, HalCamera::Point2D preview)
{
    if (window.width < 1 || window.height < 1 || preview.width < 1 || preview.height < 1) {
        return preview;
    }
    HalCamera::CamParam candidate = cam;
    candidate.hasOwnPreview = 1;
    candidate.ownPreviewWidth = window.width;
    candidate.ownPreviewHeight = window.height;
    if (!HalCamera::UsesOwnPreview(candidate, preview.width, preview.height, HalCamera::DEFAULT_TUNING.matching)) {
        return preview;
    }
    cam = candidate;
    return {window.width, window.height};
}

/* The record of one dumped frame; false with `error` when the frame cannot be rebuilt. */
bool BuildRecord(const DumpFrame &f, const ReplayOptions &opt, bool stageRan, WindowFunction &windows,
                 HalCamera::FovParamIn &in, std::string &error)
{
    const HalCamera::Point2D cropRaw = {static_cast<int32_t>(f.right.rawWidth),
                                        static_cast<int32_t>(f.right.rawHeight)};
    const HalCamera::Point2D refRaw = opt.hasRefRaw ? opt.refRaw : DefaultRaw(f.left.physicalId);
    if (f.result.physicalId != f.right.physicalId) {
        error =
            f.result.file + ": crop camera " + std::to_string(f.result.physicalId) + " differs from " + f.right.file;
        return false;
    }
    HalCamera::CamParam &crop = opt.curIsCrop ? in.curCam : in.targetCam;
    HalCamera::CamParam &ref = opt.curIsCrop ? in.targetCam : in.curCam;
    FillCamera(crop, f.right, cropRaw, f.cropImage);
    FillCamera(ref, f.left, refRaw, f.refImage);
    ref.cropRegion = f.left.rect;
    SetOwnPreview(ref, f.result.rect, opt.preview);
    const HalCamera::Point2D cropPreview = SetOwnPreview(crop, f.right.rect, opt.preview);
    if (!windows.FindCropRegion(f.right.rect, cropRaw, cropPreview, crop.cropRegion)) {
        error = f.right.file + ": no crop region gives this match window on sensor " + std::to_string(cropRaw.width) +
                "x" + std::to_string(cropRaw.height) + " with the preview size";
        return false;
    }
    in.zoom = opt.zoom;
    in.previewWidth = opt.preview.width;
    in.previewHeight = opt.preview.height;
    FillCalibration(in.calib, opt, f.right.physicalId);
    in.duringT = static_cast<uint8_t>(opt.during);
    in.currentId = in.curCam.physicalId;
    in.targetId = in.targetCam.physicalId;
    const bool wideTele = (f.left.physicalId == HalCamera::CAM_WIDE && f.right.physicalId == HalCamera::CAM_TELE) ||
                          (f.left.physicalId == HalCamera::CAM_TELE && f.right.physicalId == HalCamera::CAM_WIDE);
    in.macroMode = opt.macro >= 0 ? opt.macro : (wideTele ? 1 : 0);
    in.apertureMode = static_cast<uint8_t>(opt.aperture);
    in.softOrbEnable = static_cast<uint8_t>(opt.softOrb >= 0 ? opt.softOrb : (stageRan ? 1 : 0));
    in.moduleLayout = opt.layout;
    return true;
}

/* A host matcher that hands the library the recorded rows and matrices. */
std::function<int(HalCamera::FovParamIn *)> Playback(const MatchResultFile &m)
{
    return [&m](HalCamera::FovParamIn *in) {
        const size_t rows = std::min(m.rows.size(), static_cast<size_t>(HalCamera::KP_PAIR_CAPACITY));
        std::copy(m.rows.begin(), m.rows.begin() + static_cast<std::ptrdiff_t>(rows), in->kpPairs);
        in->matchedKpsNum = m.matchedKpsNum;
        std::copy(m.retMatrix, m.retMatrix + HOMOGRAPHY_SIZE, in->homoMatrix);
        std::copy(m.retMatrix, m.retMatrix + HOMOGRAPHY_SIZE, in->retMatrix);
        std::copy(m.matCenter, m.matCenter + HOMOGRAPHY_SIZE, in->matCenter);
        in->matchedPointsNum = m.matchedPointsNum;
        return 0;
    };
}

std::string BaseName(const std::string &dir)
{
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') {
        d.pop_back();
    }
    return d.substr(d.find_last_of('/') + 1);
}

/* The truth and tolerance of one run: the command line's truth, else RUN.args. */
struct RunTruth {
    bool hasTruth = false;
    int truthX = 0;
    int truthY = 0;
    double tolerance = HUGE_VAL; /* from the combination named in RUN.args; infinite: no verdict */
};

RunTruth TruthOfRun(const std::string &dir, const ReplayOptions &opt, std::vector<std::string> &errors)
{
    RunTruth truth;
    RunArgs args;
    std::string error;
    if (!ReadRunArgs(dir, args, error)) {
        errors.push_back(error);
    }
    truth.hasTruth = opt.hasTruth || args.hasTruth;
    truth.truthX = opt.hasTruth ? opt.truthX : args.truthX;
    truth.truthY = opt.hasTruth ? opt.truthY : args.truthY;
    for (const Combination &c : Combinations()) {
        if (!opt.hasTruth && args.combination == c.name) {
            truth.tolerance = c.tolerance;
        }
    }
    return truth;
}

void FinishRow(FrameRow &row, const std::string &run, size_t position, const DumpFrame &f, const RunTruth &truth)
{
    row.run = run;
    row.frame = f.counter;
    row.position = static_cast<int>(position);
    row.dumpIndex = f.counter;
    row.zoom = std::numeric_limits<float>::quiet_NaN(); /* the dumps do not hold the zoom: not recorded */
    row.hasTruth = truth.hasTruth;
    row.truthX = truth.truthX;
    row.truthY = truth.truthY;
    ScoreRow(row, truth.tolerance);
}

std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

std::string OffsetText(const FrameRow &r)
{
    return r.valid ? "(" + std::to_string(r.offsetX) + ", " + std::to_string(r.offsetY) + ")" : "invalid";
}

/* "what: replay A, simulator B" when both recorded the field and it differs; empty otherwise. */
std::string TextDiffers(const char *what, const std::string &rep, const std::string &sim)
{
    if (rep.empty() || sim.empty() || rep == sim) {
        return "";
    }
    return std::string(what) + ": replay " + rep + ", simulator " + sim;
}

std::string CheckName(const FrameRow &r)
{
    return r.deciding.name.empty() ? "none" : r.deciding.name;
}

/* The first software homography entry whose bits differ; empty when all agree or the stage did not run. */
std::string HomographyDiffers(const FrameRow &sim, const FrameRow &rep)
{
    for (int i = 0; sim.stageRan && i < HOMOGRAPHY_SIZE; ++i) {
        if (std::memcmp(&sim.homo[i], &rep.homo[i], sizeof(double)) != 0) {
            return "software homography h" + std::to_string(i) + ": replay " + Number(rep.homo[i]) + ", simulator " +
                   Number(sim.homo[i]);
        }
    }
    return "";
}

/*
 * How one replayed frame differs from the simulator's, by the trace's fields in the order a frame decides them:
 * the RANSAC stage, its homography, the outcome, the deciding check, the matrix, the offset. "field: replay A,
 * simulator B"; empty when it agrees. A field the CSV did not record (a file of the first format) is not compared.
 */
std::string CompareRow(const FrameRow &sim, const FrameRow &rep)
{
    std::string diff = sim.stageRan == rep.stageRan
                           ? TextDiffers("RANSAC path", rep.ransacPath, sim.ransacPath)
                           : std::string("RANSAC stage ran: replay ") + (rep.stageRan ? "yes" : "no") + ", simulator " +
                                 (sim.stageRan ? "yes" : "no");
    diff = diff.empty() ? HomographyDiffers(sim, rep) : diff;
    diff = diff.empty() ? TextDiffers("outcome", rep.outcome, sim.outcome) : diff;
    if (diff.empty() && !sim.outcome.empty()) {
        diff = TextDiffers("deciding check", CheckName(rep), CheckName(sim));
    }
    diff = diff.empty() ? TextDiffers("matrix", rep.matrix, sim.matrix) : diff;
    if (!diff.empty()) {
        return diff;
    }
    const int allowed = sim.matrix == "soft" ? 0 : HOST_MATRIX_TOLERANCE;
    if (sim.valid != rep.valid || std::abs(sim.offsetX - rep.offsetX) > allowed ||
        std::abs(sim.offsetY - rep.offsetY) > allowed) {
        return "offset (sensor px, within " + std::to_string(allowed) + "): replay " + OffsetText(rep) +
               ", simulator " + OffsetText(sim);
    }
    return "";
}

/* The check against a simulator's frames.csv: each replayed frame as it is met, then the frames never met. */
class Comparison {
public:
    bool Load(const std::string &csv, std::string &error);
    bool Active() const { return !csv_.empty(); }
    void Check(const FrameRow &replayed);
    /* Prints the frames of the replayed runs that the CSV has and the replay had not, then the summary; true when
     * everything agreed. */
    bool Finish();

private:
    void Mismatch(const std::string &run, int frame, const std::string &what);

    std::string csv_;
    std::map<int, FrameRow> byDump_; /* the CSV's dumped frames by dump frame number */
    std::map<int, bool> met_;
    std::map<std::string, bool> runsMet_;
    int checked_ = 0;
    int bad_ = 0;
};

bool Comparison::Load(const std::string &csv, std::string &error)
{
    std::vector<FrameRow> rows;
    if (!ReadCsv(csv, rows, error)) {
        return false;
    }
    csv_ = csv;
    for (const FrameRow &r : rows) {
        if (r.dumpIndex >= 0) {
            byDump_[r.dumpIndex] = r;
        }
    }
    return true;
}

void Comparison::Mismatch(const std::string &run, int frame, const std::string &what)
{
    ++bad_;
    std::printf("mismatch: %s frame %d: %s\n", run.c_str(), frame, what.c_str());
    std::fflush(stdout);
}

void Comparison::Check(const FrameRow &replayed)
{
    ++checked_;
    runsMet_[replayed.run] = true;
    const auto it = byDump_.find(replayed.dumpIndex);
    if (it == byDump_.end()) {
        Mismatch(replayed.run, replayed.frame, "not in " + csv_);
        return;
    }
    met_[replayed.dumpIndex] = true;
    const std::string diff = CompareRow(it->second, replayed);
    if (!diff.empty()) {
        Mismatch(replayed.run, replayed.frame, diff);
    }
}

bool Comparison::Finish()
{
    for (const auto &entry : byDump_) {
        const FrameRow &sim = entry.second;
        if (met_.count(entry.first) == 0 && runsMet_.count(sim.run) != 0) {
            ++checked_;
            Mismatch(sim.run, sim.dumpIndex,
                     "in " + csv_ + " (sweep frame " + std::to_string(sim.frame) + ") but not replayed");
        }
    }
    std::printf("compare with %s: %d dumped frames, %d differ\n", csv_.c_str(), checked_, bad_);
    return bad_ == 0 && checked_ > 0;
}

/* Names what is not a frame once, and the frame numbers missing between two read frames. */
void ReportIgnoredAndGaps(const std::string &run, const std::vector<std::string> &ignored,
                          const std::vector<DumpFrame> &frames)
{
    if (!ignored.empty()) {
        std::string names;
        for (const std::string &name : ignored) {
            names += (names.empty() ? "" : ", ") + TreskCli::Visible(name);
        }
        std::printf("%s: ignored (not dump files): %s\n", run.c_str(), names.c_str());
    }
    for (size_t i = 1; i < frames.size(); ++i) {
        const int64_t before = frames[i - 1].counter;
        const int64_t after = frames[i].counter;
        if (after > before + 1) {
            const std::string missing =
                after == before + 2 ? "frame " + std::to_string(before + 1)
                                    : "frames " + std::to_string(before + 1) + " to " + std::to_string(after - 1);
            std::printf("%s: gap: no %s between frames %lld and %lld\n", run.c_str(), missing.c_str(),
                        static_cast<long long>(before), static_cast<long long>(after));
        }
    }
}

/* What one run's replay gave. */
struct RunOutcome {
    bool complete = true;      /* every frame could be read and rebuilt */
    bool pass = true;          /* within the combination's tolerance, when one is known */
    bool reported = true;      /* the PNG and the HTML page were written */
    bool frameMissing = false; /* --frame names a frame the run does not have */
};

/* The snapshot of frame number `frame`, or of the middle frame when `frame` is negative; null when there is none. */
const FrameSnapshot *PickFrame(const std::vector<FrameSnapshot> &snapshots, int frame)
{
    if (frame < 0) {
        return snapshots.empty() ? nullptr : &snapshots[snapshots.size() / 2];
    }
    for (const FrameSnapshot &s : snapshots) {
        if (s.row.frame == frame) {
            return &s;
        }
    }
    return nullptr;
}

/* What the replay set on frames because the dumps do not record it. */
struct FrameAssumptions {
    int frames = 0;
    int macroOn = 0;    /* macroMode 1 */
    int softOrbOn = 0;  /* softOrbEnable 1 */
    int ownPreview = 0; /* a camera given an own preview of its recorded window's size */

    void Add(const HalCamera::FovParamIn &in)
    {
        ++frames;
        macroOn += in.macroMode != 0 ? 1 : 0;
        softOrbOn += in.softOrbEnable == 1 ? 1 : 0;
        ownPreview += (in.curCam.hasOwnPreview != 0 || in.targetCam.hasOwnPreview != 0) ? 1 : 0;
    }
    void Add(const FrameAssumptions &other)
    {
        frames += other.frames;
        macroOn += other.macroOn;
        softOrbOn += other.softOrbOn;
        ownPreview += other.ownPreview;
    }
};

/* What the runs of one replay share. */
struct ReplayState {
    FrameRunner &runner;
    WindowFunction &windows;
    Comparison &comparison;
    HtmlReports &reports;
    std::vector<FrameRow> all;
    FrameAssumptions assumed;
};

/* One run's replay: its rows, the drill-down of each, the errors met and what was assumed. */
struct RunResult {
    std::vector<FrameRow> rows;
    std::vector<FrameSnapshot> snapshots; /* snapshots[i] belongs to rows[i] */
    std::vector<std::string> errors;
    FrameAssumptions assumed;
};

/* A value as the user typed it: "1.1" rather than the float's 17 digits. */
std::string ShortNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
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
    return {
        opt.macro >= 0 ? AssumedOption {"macro_mode", std::to_string(opt.macro), Source(opt, "macro")}
                       : AssumedOption {"macro_mode", PerFrameText(a.macroOn, a.frames),
                                        "inferred from the camera pair (1 for wide and tele): --macro auto"},
        opt.softOrb >= 0 ? AssumedOption {"soft_orb_enable", std::to_string(opt.softOrb), Source(opt, "soft-orb")}
                         : AssumedOption {"soft_orb_enable", PerFrameText(a.softOrbOn, a.frames),
                                          "inferred: 1 on frames whose software results changed from the frame "
                                          "before (--soft-orb auto)"},
        {"own_preview", std::to_string(a.ownPreview) + " of " + std::to_string(a.frames) + " frames",
         "inferred: a camera whose recorded window differs from the preview's aspect by 0.1 or more"},
        {"crop_region", "per frame", "chosen so that the library's window function gives the recorded window"},
        {"homo_matrix", "retMatrix", "the dumps hold no homoMatrix; the host's retMatrix is played back instead"},
    };
}

/* What the replay assumed because the dumps do not record it, for summary.json. */
std::vector<AssumedOption> AssumedOptions(const ReplayOptions &opt, const FrameAssumptions &a)
{
    const std::string notRecorded = "; the dumps do not record it";
    std::vector<AssumedOption> options = {
        {"zoom_factor", ShortNumber(opt.zoom), Source(opt, "zoom") + notRecorded + " (frames.csv leaves it empty)"},
        {"preview_size", SizeText(opt.preview), Source(opt, "preview") + notRecorded},
        {"during_t", std::to_string(opt.during), Source(opt, "during") + notRecorded + " (the switch state)"},
        {"current_camera", opt.curIsCrop ? "crop" : "ref", Source(opt, "cur") + notRecorded},
        {"aperture_mode", std::to_string(opt.aperture), Source(opt, "aperture") + notRecorded},
        {"module_layout", std::to_string(opt.layout), Source(opt, "layout") + notRecorded},
        {"calibration_count", std::to_string(opt.calibCount), Source(opt, "calib-count") + notRecorded},
        {"calibration_offset_sensor_px", std::to_string(opt.calibX) + "," + std::to_string(opt.calibY),
         Source(opt, "calib-offset") + notRecorded},
        {"usesoft_switch", std::to_string(opt.switches.useSoft), Source(opt, "usesoft") + notRecorded},
        {"close_switch", std::to_string(opt.switches.close), Source(opt, "close") + notRecorded},
        {"reference_sensor",
         opt.hasRefRaw ? SizeText(opt.refRaw)
                       : "by camera id (main 4000x3000, wide 4608x3456, "
                         "tele 3264x2448)",
         Source(opt, "ref-raw") + notRecorded},
    };
    for (const AssumedOption &inferred : InferredOptions(opt, a)) {
        options.push_back(inferred);
    }
    return options;
}

/* Replays the frames of one run into `result`. */
void ReplayFrames(const std::string &run, const std::vector<DumpFrame> &frames, const ReplayOptions &opt,
                  const RunTruth &truth, ReplayState &state, RunResult &result)
{
    ProgressLine progress(opt.quiet, run);
    for (size_t i = 0; i < frames.size(); ++i) {
        progress.Update(i + 1, frames.size());
        std::unique_ptr<HalCamera::FovParamIn> in(new HalCamera::FovParamIn());
        TreskTest::SetIdentity(in->homoMatrix);
        std::string error;
        const bool ran = StageRan(frames[i].match, i > 0 ? &frames[i - 1].match : nullptr);
        if (!BuildRecord(frames[i], opt, ran, state.windows, *in, error)) {
            result.errors.push_back(error);
            continue;
        }
        result.assumed.Add(*in);
        result.snapshots.emplace_back();
        FrameRow row = state.runner.Run(*in, Playback(frames[i].match), &result.snapshots.back());
        FinishRow(row, run, result.rows.size(), frames[i], truth);
        result.snapshots.back().row = row;
        if (!opt.quiet) {
            PrintTableRow(stdout, row);
        }
        if (state.comparison.Active()) {
            state.comparison.Check(row);
        }
        result.rows.push_back(row);
    }
}

/* The run's PNG, page and summary.json; false in `outcome` for what could not be written. */
void ReportRun(const std::string &run, const std::string &dir, const ReplayOptions &opt, const RunTruth &truth,
               RunResult &result, ReplayState &state, RunOutcome &outcome)
{
    const std::string png = opt.outDir + "/replay-" + run + ".png";
    const FrameSnapshot *snapshot = PickFrame(result.snapshots, opt.pngFrame);
    bool reported = true;
    if (snapshot == nullptr && !result.rows.empty()) {
        std::fprintf(stderr, "tresk-replay: --frame %d: %s has no frame %d for the PNG report\n", opt.pngFrame,
                     run.c_str(), opt.pngFrame);
        outcome.frameMissing = true;
    } else if (snapshot != nullptr &&
               !WriteReport(png, "replay of " + run, *snapshot, {{run, SeriesColour(0), result.rows}})) {
        std::fprintf(stderr, "cannot write %s\n", png.c_str());
        reported = false;
    }
    const std::string title = "replay of " + dir + ": " + std::to_string(result.rows.size()) + " frames";
    reported = state.reports.Add({run, title, truth.tolerance, result.rows, std::move(result.snapshots)}) && reported;
    const SummaryContext context {TOOL.name, opt.commandLine, AssumedOptions(opt, result.assumed)};
    const std::string runDir = opt.outDir + "/" + run;
    TraceSummary summary = SummariseTrace(result.rows);
    summary.truth.tolerance = truth.tolerance;
    reported = MakeDirs(runDir) && WriteSummaryJson(runDir, context, "run", summary) && reported;
    outcome.reported = reported;
}

/* Replays one directory as one Start ... Stop. */
RunOutcome ReplayRun(const std::string &dir, const ReplayOptions &opt, ReplayState &state)
{
    RunOutcome outcome;
    RunResult result;
    std::vector<std::string> ignored;
    const std::vector<DumpFrame> frames = ReadDumpDirectory(dir, result.errors, ignored);
    const std::string run = BaseName(dir);
    const RunTruth truth = TruthOfRun(dir, opt, result.errors);
    std::printf("\n== replay %s: %zu frames\n", run.c_str(), frames.size());
    ReportIgnoredAndGaps(run, ignored, frames);
    if (!opt.quiet) {
        PrintTableHeader(stdout);
    }
    if (!state.runner.Begin(opt.switches)) {
        std::fprintf(stderr, "%s: Start failed\n", run.c_str());
        outcome.complete = false;
        return outcome;
    }
    ReplayFrames(run, frames, opt, truth, state, result);
    state.runner.End();
    for (const std::string &e : result.errors) {
        std::fprintf(stderr, "error: %s\n", e.c_str());
    }
    if (truth.hasTruth) {
        const RunSummary summary = Summarise(result.rows);
        PrintSummary(stdout, run, summary, truth.tolerance);
        outcome.pass = std::isinf(truth.tolerance) || (summary.settled > 0 && summary.max <= truth.tolerance);
    }
    PrintTraceSummary(stdout, run, SummariseTrace(result.rows));
    state.all.insert(state.all.end(), result.rows.begin(), result.rows.end());
    state.assumed.Add(result.assumed);
    outcome.complete = result.errors.empty();
    ReportRun(run, dir, opt, truth, result, state, outcome);
    return outcome;
}

/* The run directories of DIR: DIR itself when it holds dump files, else its subdirectories that do. */
bool RunDirectories(const std::string &dir, std::vector<std::string> &runs)
{
    const DirListing listing = ListDumpDirectory(dir);
    if (listing.state == DirState::DUMP_FILES) {
        runs.push_back(dir);
        return true;
    }
    if (listing.state == DirState::NO_DUMP_FILES) {
        for (const std::string &name : listing.otherFiles) {
            if (name[0] != '.' && HasDumpFiles(dir + "/" + name)) {
                runs.push_back(dir + "/" + name);
            }
        }
    }
    if (runs.empty()) {
        std::fprintf(stderr, "tresk-replay: %s\n", DirProblem(dir, listing).c_str());
    }
    return !runs.empty();
}

void ReadModes(const TreskCli::ParsedArgs &args, ReplayOptions &opt)
{
    (void)args.Two("preview", opt.preview.width, opt.preview.height);
    opt.hasRefRaw = args.Two("ref-raw", opt.refRaw.width, opt.refRaw.height);
    opt.zoom = static_cast<float>(args.Number("zoom", 1.0));
    const std::string macro = args.Text("macro", "auto");
    opt.macro = macro == "auto" ? -1 : (macro == "1" ? 1 : 0);
    const std::string softOrb = args.Text("soft-orb", "auto");
    opt.softOrb = softOrb == "auto" ? -1 : (softOrb == "1" ? 1 : 0);
    opt.aperture = args.Int("aperture", 0);
    opt.layout = args.Int("layout", 0);
    opt.during = args.Int("during", 1);
    opt.curIsCrop = args.Text("cur", "crop") != "ref";
    opt.calibCount = args.Int("calib-count", 2);
    (void)args.Two("calib-offset", opt.calibX, opt.calibY);
}

void ReadOutputs(const TreskCli::ParsedArgs &args, ReplayOptions &opt)
{
    opt.switches.useSoft = args.Int("usesoft", 1);
    opt.switches.close = args.Int("close", 0);
    opt.hasTruth = args.Two("truth", opt.truthX, opt.truthY);
    opt.outDir = args.Text("out", opt.outDir);
    opt.force = args.Has("force");
    opt.compare = args.Text("compare", "");
    opt.logLevel = EchoLevelFromName(args.Text("log-level", "error"));
    opt.quiet = args.Has("quiet");
    opt.pngFrame = args.Int("frame", -1);
    for (const TreskCli::OptionInfo &option : TOOL.options) {
        if (args.Has(option.name)) {
            opt.given.push_back(option.name);
        }
    }
}

/*
 * What tresk-replay writes into OUT: frames.csv, index.html, one PNG per run and report.html in each run's folder.
 * Checked before any frame is replayed; the exit code when OUT is not usable, else EXIT_OK.
 */
int PrepareOut(const ReplayOptions &opt)
{
    const OwnedFiles owned = {[](const std::string &name) {
                                  return name == "frames.csv" || name == "index.html" || name == "summary.json" ||
                                         (StartsWith(name, "replay-") && EndsWith(name, ".png"));
                              },
                              [](const std::string &name) { return IsRunReportFile(name) || name == "summary.json"; }};
    std::string error;
    int cleared = 0;
    const OutputDirState state = PrepareOutputDir(opt.outDir, opt.force, owned, cleared, error);
    if (state == OutputDirState::READY) {
        return TreskCli::EXIT_OK;
    }
    std::fprintf(stderr, "tresk-replay: %s\n", error.c_str());
    return state == OutputDirState::NOT_EMPTY ? TreskCli::EXIT_USAGE : TreskCli::EXIT_UNWRITABLE;
}

/* The summary over all runs, printed and in OUT/summary.json, and OUT/frames.csv; false when one is not written. */
bool WriteOverall(const ReplayOptions &opt, const ReplayState &state)
{
    const TraceSummary overall = SummariseTrace(state.all);
    std::printf("\n");
    PrintTraceSummary(stdout, "all runs", overall);
    const SummaryContext context {TOOL.name, opt.commandLine, AssumedOptions(opt, state.assumed)};
    bool written = WriteSummaryJson(opt.outDir, context, "all runs", overall);
    if (!WriteCsv(opt.outDir + "/frames.csv", state.all)) {
        std::fprintf(stderr, "tresk-replay: cannot write %s/frames.csv: %s\n", opt.outDir.c_str(),
                     std::strerror(errno));
        written = false;
    }
    return written;
}

/* Unreadable input first, then a --frame the runs lack, then unwritten reports, then the verdict. */
int ExitCode(const RunOutcome &total, bool agrees)
{
    if (!total.complete) {
        return TreskCli::EXIT_UNREADABLE;
    }
    if (total.frameMissing) {
        return TreskCli::EXIT_USAGE;
    }
    if (!total.reported) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    return (agrees && total.pass) ? TreskCli::EXIT_OK : TreskCli::EXIT_OUT_OF_TOLERANCE;
}

} // namespace

int main(int argc, char **argv)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    if (!parsed.run) {
        return parsed.exitCode;
    }
    ReplayOptions opt;
    ReadModes(args, opt);
    ReadOutputs(args, opt);
    opt.commandLine = CommandLineOf(argc, argv);
    SetUpOpenCv(opt.logLevel == 'D');
    std::vector<std::string> runs;
    if (!RunDirectories(args.Positional()[0], runs)) {
        return TreskCli::EXIT_UNREADABLE;
    }
    Comparison comparison;
    std::string error;
    if (!opt.compare.empty() && !comparison.Load(opt.compare, error)) {
        std::fprintf(stderr, "tresk-replay: %s\n", error.c_str());
        return TreskCli::EXIT_UNREADABLE;
    }
    const int outState = PrepareOut(opt);
    if (outState != TreskCli::EXIT_OK) {
        return outState;
    }
    FrameRunner runner(opt.logLevel); /* first: its log sink also takes the window function's lines */
    WindowFunction windows;
    HtmlReports reports(opt.outDir, "tresk-replay runs", ToolStampOf(argc, argv));
    ReplayState state {runner, windows, comparison, reports, {}, {}};
    RunOutcome total;
    for (const std::string &dir : runs) {
        const RunOutcome o = ReplayRun(dir, opt, state);
        total.complete = total.complete && o.complete;
        total.pass = total.pass && o.pass;
        total.reported = total.reported && o.reported;
        total.frameMissing = total.frameMissing || o.frameMissing;
    }
    total.reported = reports.WriteIndex() && total.reported;
    total.reported = WriteOverall(opt, state) && total.reported;
    const bool agrees = !comparison.Active() || comparison.Finish();
    return ExitCode(total, agrees);
}
