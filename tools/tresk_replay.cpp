/*
 * tresk-replay: runs a directory of the library's dump files through Process again, with a matcher that plays
 * back the recorded rows and matrices, and prints the simulator's table and report for it.
 *
 * The files give the cameras, sizes, images, match windows and match results; what they do not hold comes from
 * options with the defaults of the usage text. The crop camera's crop region is not in the files: the replay
 * takes one that the library's window function maps exactly onto the recorded window.
 */
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "dump_reader.h"
#include "frame_runner.h"
#include "frame_table.h"
#include "report_image.h"
#include "sim_render.h"
#include "tool_args.h"
#include "window_inverse.h"

using namespace TreskTools;

namespace {

const char *const USAGE =
    "usage: tresk-replay DIR [options]\n"
    "DIR holds dump files, or subdirectories that each hold one run of them.\n"
    "  --preview WxH        global preview size (1920x1080)\n"
    "  --ref-raw WxH        reference camera sensor (main 4000x3000, wide 4608x3456, tele 3264x2448 by id)\n"
    "  --zoom Z             zoom factor (1.0; only passed on to the matcher)\n"
    "  --macro 0|1|auto     macro mode (auto: 1 for the wide-tele pair, 0 otherwise)\n"
    "  --aperture N         apertureMode (0)\n"
    "  --soft-orb N|auto    softOrbEnable (auto: 1 on frames whose software results changed, else 0)\n"
    "  --layout N           moduleLayout (0, side by side)\n"
    "  --during N           duringT (1)\n"
    "  --cur crop|ref       which camera is curCam (crop)\n"
    "  (a camera whose recorded window differs from the preview's aspect by 0.1 or more gets an own preview of\n"
    "   the window's size)\n"
    "  --calib-count N      calibration item count (2; items carry the default zoom ranges)\n"
    "  --calib-offset X,Y   calibrated offset of the crop camera's item, sensor px (0,0)\n"
    "  --usesoft N --close N  switches vendor.debug.tresk.usesoft (1) and .close (0)\n"
    "  --truth X,Y          known offset, for the error column\n"
    "  --out DIR            reports and frames.csv (out/replay)\n"
    "  --compare CSV        check against a simulator's frames.csv: software homography and offsets\n"
    "  --quiet              no per-frame table\n"
    "The matcher plays back the host's homography from retMatrix: the dump holds no homoMatrix.\n";

constexpr int32_t DEFAULT_PREVIEW_WIDTH = 1920;
constexpr int32_t DEFAULT_PREVIEW_HEIGHT = 1080;
constexpr int CAM_WIDE = 1;
constexpr int CAM_TELE = 2;
constexpr float OWN_PREVIEW_ASPECT_STEP = 0.1f; /* aspect difference from which an own preview counts */
constexpr int HOST_MATRIX_TOLERANCE = 2;        /* sensor px; host matrices are dumped with six decimals */
constexpr int32_t CALIB_ITEMS = 2;
constexpr float DEFAULT_ITEM_START[CALIB_ITEMS] = {2.95f, 0.61f}; /* default calibration, zoom units */
constexpr float DEFAULT_ITEM_END[CALIB_ITEMS] = {4.5f, 0.8f};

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
    bool hasTruth = false;
    int truthX = 0;
    int truthY = 0;
    std::string outDir = "out/replay";
    std::string compare;
    bool quiet = false;
};

HalCamera::Point2D DefaultRaw(int32_t physicalId)
{
    static const HalCamera::Point2D RAW[] = {{4000, 3000}, {4608, 3456}, {3264, 2448}};
    return (physicalId >= 0 && physicalId <= CAM_TELE) ? RAW[physicalId] : HalCamera::Point2D {0, 0};
}

void SetIdentity(double *m)
{
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        m[i] = (i % 4 == 0) ? 1.0 : 0.0;
    }
}

/* Did the RANSAC stage run on this frame? Its results are rewritten on every frame it runs on. */
bool StageRan(const MatchResultFile &now, const MatchResultFile *before)
{
    MatchResultFile initial;
    SetIdentity(initial.softHomography);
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
    const float global = static_cast<float>(preview.width) / static_cast<float>(preview.height);
    const float own = static_cast<float>(window.width) / static_cast<float>(window.height);
    if (std::fabs(global - own) < OWN_PREVIEW_ASPECT_STEP) {
        return preview;
    }
    cam.hasOwnPreview = 1;
    cam.ownPreviewWidth = window.width;
    cam.ownPreviewHeight = window.height;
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
    const bool wideTele = (f.left.physicalId == CAM_WIDE && f.right.physicalId == CAM_TELE) ||
                          (f.left.physicalId == CAM_TELE && f.right.physicalId == CAM_WIDE);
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

void FinishRow(FrameRow &row, const std::string &run, int index, const DumpFrame &f, const ReplayOptions &opt)
{
    row.run = run;
    row.frame = index;
    row.dumpIndex = f.counter;
    row.hasTruth = opt.hasTruth;
    row.truthX = opt.truthX;
    row.truthY = opt.truthY;
    if (opt.hasTruth && row.valid) {
        row.error = std::hypot(row.offsetX - opt.truthX, row.offsetY - opt.truthY);
    }
}

/* Replays one directory as one Start ... Stop; false when a frame had to be left out. */
bool ReplayRun(const std::string &dir, const ReplayOptions &opt, FrameRunner &runner, WindowFunction &windows,
               std::vector<FrameRow> &all)
{
    std::vector<std::string> errors;
    const std::vector<DumpFrame> frames = ReadDumpDirectory(dir, errors);
    const std::string run = BaseName(dir);
    std::printf("\n== replay %s: %zu frames\n", run.c_str(), frames.size());
    if (!opt.quiet) {
        PrintTableHeader(stdout);
    }
    if (!runner.Begin(opt.switches)) {
        std::fprintf(stderr, "%s: Start failed\n", run.c_str());
        return false;
    }
    std::vector<FrameRow> rows;
    FrameSnapshot snapshot;
    for (size_t i = 0; i < frames.size(); ++i) {
        std::unique_ptr<HalCamera::FovParamIn> in(new HalCamera::FovParamIn());
        SetIdentity(in->homoMatrix);
        std::string error;
        const bool ran = StageRan(frames[i].match, i > 0 ? &frames[i - 1].match : nullptr);
        if (!BuildRecord(frames[i], opt, ran, windows, *in, error)) {
            errors.push_back(error);
            continue;
        }
        const int32_t cropId = frames[i].right.physicalId;
        FrameRow row = runner.Run(*in, Playback(frames[i].match), cropId, i == frames.size() / 2 ? &snapshot : nullptr);
        FinishRow(row, run, static_cast<int>(i), frames[i], opt);
        snapshot.row = i == frames.size() / 2 ? row : snapshot.row;
        if (!opt.quiet) {
            PrintTableRow(stdout, row);
        }
        rows.push_back(row);
    }
    runner.End();
    for (const std::string &e : errors) {
        std::fprintf(stderr, "error: %s\n", e.c_str());
    }
    if (opt.hasTruth) {
        PrintSummary(stdout, run, Summarise(rows), HUGE_VAL);
    }
    const std::string png = opt.outDir + "/replay-" + run + ".png";
    if (!rows.empty() && !WriteReport(png, "replay of " + run, snapshot, {{run, SeriesColour(0), rows}})) {
        std::fprintf(stderr, "cannot write %s\n", png.c_str());
    }
    all.insert(all.end(), rows.begin(), rows.end());
    return errors.empty();
}

std::vector<std::string> RunDirectories(const std::string &dir)
{
    if (HasDumpFiles(dir)) {
        return {dir};
    }
    std::vector<std::string> runs;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
        return runs;
    }
    for (struct dirent *e = readdir(d); e != nullptr; e = readdir(d)) {
        const std::string sub = dir + "/" + e->d_name;
        if (e->d_name[0] != '.' && HasDumpFiles(sub)) {
            runs.push_back(sub);
        }
    }
    (void)closedir(d);
    std::sort(runs.begin(), runs.end());
    return runs;
}

bool SameBits(const double *a, const double *b)
{
    return std::memcmp(a, b, sizeof(double) * HOMOGRAPHY_SIZE) == 0;
}

/* One replayed frame against the simulator's: empty when it agrees, else what differs. */
std::string CompareRow(const FrameRow &sim, const FrameRow &rep)
{
    if (sim.stageRan != rep.stageRan || (sim.stageRan && !SameBits(sim.homo, rep.homo))) {
        return "software homography differs";
    }
    if (sim.matrix != rep.matrix) {
        return "matrix " + rep.matrix + " instead of " + sim.matrix;
    }
    const int dx = std::abs(sim.offsetX - rep.offsetX);
    const int dy = std::abs(sim.offsetY - rep.offsetY);
    const int allowed = sim.matrix == "soft" ? 0 : HOST_MATRIX_TOLERANCE;
    if (sim.valid != rep.valid || dx > allowed || dy > allowed) {
        return "offset (" + std::to_string(rep.offsetX) + ", " + std::to_string(rep.offsetY) + ") instead of (" +
               std::to_string(sim.offsetX) + ", " + std::to_string(sim.offsetY) + ")";
    }
    return "";
}

/* Every dumped frame of the simulator's CSV must have been replayed and agree. */
bool Compare(const std::string &csv, const std::vector<FrameRow> &replayed)
{
    std::vector<FrameRow> sim;
    std::string error;
    if (!ReadCsv(csv, sim, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return false;
    }
    std::map<int, const FrameRow *> byDump;
    for (const FrameRow &r : replayed) {
        byDump[r.dumpIndex] = &r;
    }
    int checked = 0;
    int bad = 0;
    for (const FrameRow &s : sim) {
        if (s.dumpIndex < 0) {
            continue;
        }
        const auto it = byDump.find(s.dumpIndex);
        const std::string diff = it == byDump.end() ? "not replayed" : CompareRow(s, *it->second);
        ++checked;
        if (!diff.empty()) {
            ++bad;
            std::printf("mismatch: %s frame %d (dump %04d): %s\n", s.run.c_str(), s.frame, s.dumpIndex, diff.c_str());
        }
    }
    std::printf("compare with %s: %d dumped frames, %d differ\n", csv.c_str(), checked, bad);
    return bad == 0 && checked > 0;
}

bool ReadSwitchesAndModes(ToolArgs &args, ReplayOptions &opt)
{
    args.Pair("preview", 'x', opt.preview.width, opt.preview.height);
    opt.hasRefRaw = args.Pair("ref-raw", 'x', opt.refRaw.width, opt.refRaw.height);
    opt.zoom = static_cast<float>(args.Number("zoom", 1.0));
    opt.macro = args.Text("macro", "auto") == "auto" ? -1 : args.Int("macro", 0);
    opt.softOrb = args.Text("soft-orb", "auto") == "auto" ? -1 : args.Int("soft-orb", 1);
    opt.aperture = args.Int("aperture", 0);
    opt.layout = args.Int("layout", 0);
    opt.during = args.Int("during", 1);
    opt.curIsCrop = args.Text("cur", "crop") != "ref";
    opt.calibCount = args.Int("calib-count", 2);
    (void)args.Pair("calib-offset", ',', opt.calibX, opt.calibY);
    opt.switches.useSoft = args.Int("usesoft", 1);
    opt.switches.close = args.Int("close", 0);
    opt.hasTruth = args.Pair("truth", ',', opt.truthX, opt.truthY);
    opt.outDir = args.Text("out", opt.outDir);
    opt.compare = args.Text("compare", "");
    opt.quiet = args.Has("quiet");
    return args.Ok();
}

} // namespace

int main(int argc, char **argv)
{
    cv::setNumThreads(1); /* one thread: reproducible runs, and no worker threads left at exit */
    ToolArgs args(argc, argv, {"quiet", "help"});
    args.RejectUnknown({"preview", "ref-raw", "zoom", "macro", "aperture", "soft-orb", "layout", "during", "cur",
                        "calib-count", "calib-offset", "usesoft", "close", "truth", "out", "compare", "quiet", "help"});
    ReplayOptions opt;
    if (!ReadSwitchesAndModes(args, opt) || args.Has("help") || args.Positional().size() != 1) {
        std::fprintf(stderr, "%s%s", args.Ok() ? "" : (args.Error() + "\n").c_str(), USAGE);
        return 2;
    }
    const std::vector<std::string> runs = RunDirectories(args.Positional()[0]);
    if (runs.empty()) {
        std::fprintf(stderr, "error: %s holds no dump files\n", args.Positional()[0].c_str());
        return 1;
    }
    (void)MakeDirs(opt.outDir);
    FrameRunner runner; /* first: its log sink also takes the window function's lines */
    WindowFunction windows;
    std::vector<FrameRow> all;
    bool complete = true;
    for (const std::string &dir : runs) {
        complete = ReplayRun(dir, opt, runner, windows, all) && complete;
    }
    (void)WriteCsv(opt.outDir + "/frames.csv", all);
    const bool agrees = opt.compare.empty() || Compare(opt.compare, all);
    return (complete && agrees) ? 0 : 1;
}
