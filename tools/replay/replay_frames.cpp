// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Rebuilding dumped frames and replaying them.
 */
#include "tools/replay/replay_frames.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "base/camera_ids.h"
#include "cli/visible_text.h"
#include "match/match_window.h"
#include "testkit/frame_builder.h"
#include "tools/formats/frame_table.h"
#include "tools/sim/sim_camera.h"

namespace TreskTools {
namespace {

constexpr int32_t CALIB_ITEMS = 2;
constexpr float DEFAULT_ITEM_START[CALIB_ITEMS] = {2.95f, 0.61f}; /* default calibration, zoom units */
constexpr float DEFAULT_ITEM_END[CALIB_ITEMS] = {4.5f, 0.8f};

// Stands in for the reference camera's sensor size when the options give none. RAW is indexed by
// physical id and needs an entry for each id from 0 to CAM_TELE; other ids give 0 x 0.
HalCamera::Point2D DefaultRaw(int32_t physicalId)
{
    static const HalCamera::Point2D RAW[] = {{4000, 3000}, {4608, 3456}, {3264, 2448}};
    return (physicalId >= 0 && physicalId <= HalCamera::CAM_TELE) ? RAW[physicalId] : HalCamera::Point2D {0, 0};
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
    // The record points into the image's own bytes, without a copy, so the DumpFrame must outlive
    // each use of the record. The const_cast is there because the field is a pointer to non-const.
    cam.dmapBuf = const_cast<uint8_t *>(image.bytes.data());
}

void FillCalibration(HalCamera::CalibInfo &calib, const RecordOptions &opt, int32_t cropId)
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
    // The offsets go to the item whose index is the crop camera's physical id. The bound is the
    // array's capacity, not CALIB_ITEMS or `count`, so an id past the two default items still gets
    // its offsets; an id outside the array gets none.
    if (cropId >= 0 && cropId < HalCamera::CALIB_ITEM_CAPACITY) {
        calib.item[cropId].xOffset = opt.calibX;
        calib.item[cropId].yOffset = opt.calibY;
    }
}

/*
 * A recorded window whose aspect differs from the global preview's by the tuning's aspect difference or more
 * followed the camera's own preview: give the camera an own preview of the window's size, so that the library
 * decides the same. Returns the preview size the window follows.
 */
HalCamera::Point2D SetOwnPreview(HalCamera::CamParam &cam, const ScalerCropRegion &window, HalCamera::Point2D preview,
                                 const HalCamera::MatchingTuning &matching)
{
    // Without a real size on both sides there is no aspect to compare, so the camera keeps
    // following the global preview.
    if (window.width < 1 || window.height < 1 || preview.width < 1 || preview.height < 1) {
        return preview;
    }
    // The own preview is tried on a copy and the library's own rule judges it. `cam` changes only
    // if that rule would use the preview, so a refused trial leaves no trace in the record.
    HalCamera::CamParam candidate = cam;
    candidate.hasOwnPreview = 1;
    candidate.ownPreviewWidth = window.width;
    candidate.ownPreviewHeight = window.height;
    if (!HalCamera::UsesOwnPreview(candidate, preview.width, preview.height, matching)) {
        return preview;
    }
    cam = candidate;
    return {window.width, window.height};
}

bool IsWideTele(int32_t a, int32_t b)
{
    return (a == HalCamera::CAM_WIDE && b == HalCamera::CAM_TELE) ||
           (a == HalCamera::CAM_TELE && b == HalCamera::CAM_WIDE);
}

// Sets the modes the dumps do not hold. It reads the ids back from in.curCam and in.targetCam, so
// both cameras must be filled before it is called.
void FillModes(const DumpFrame &f, const RecordOptions &opt, bool stageRan, HalCamera::FovParamIn &in)
{
    in.zoom = opt.zoom;
    in.previewWidth = opt.preview.width;
    in.previewHeight = opt.preview.height;
    FillCalibration(in.calib, opt, f.right.physicalId);
    in.duringT = static_cast<uint8_t>(opt.during);
    in.currentId = in.curCam.physicalId;
    in.targetId = in.targetCam.physicalId;
    // A negative option means "infer": macro is then 1 for a wide and tele pair in either order
    // and 0 for others, while the soft ORB switch below follows whether the RANSAC stage ran on
    // this frame.
    in.macroMode = opt.macro >= 0 ? opt.macro : (IsWideTele(f.left.physicalId, f.right.physicalId) ? 1 : 0);
    in.apertureMode = static_cast<uint8_t>(opt.aperture);
    in.softOrbEnable = static_cast<uint8_t>(opt.softOrb >= 0 ? opt.softOrb : (stageRan ? 1 : 0));
    in.moduleLayout = opt.layout;
}

void FinishRow(FrameRow &row, const std::string &run, size_t position, const DumpFrame &f, const RunTruth &truth)
{
    row.run = run;
    row.frame = f.counter;
    // `position` counts the rows made so far, while `frame` and `dumpIndex` carry the dump
    // counter. If dump 11 of 10, 11, 12 gives no row, dump 12 gets position 1.
    row.position = static_cast<int>(position);
    row.dumpIndex = f.counter;
    row.zoom = std::numeric_limits<float>::quiet_NaN(); /* the dumps do not hold the zoom: not recorded */
    row.hasTruth = truth.hasTruth;
    row.truthX = truth.truthX;
    row.truthY = truth.truthY;
    // Scoring comes last because the row must already carry its truth.
    ScoreRow(row, truth.tolerance);
}

/* One frame's row; with files, its drill-down written and its snapshot kept when the PNG draws it. */
void ReplayFrame(const std::string &run, const DumpFrame &frame, const MatchResultFile *before, size_t filesLeft,
                 const PassSetup &setup, const RunTruth &truth, FrameRunner &runner, WindowFunction &windows,
                 PassResult &result)
{
    // A new record for each frame, so that nothing the last run wrote into it reaches the next
    // one.
    std::unique_ptr<HalCamera::FovParamIn> in(new HalCamera::FovParamIn());
    TreskTest::SetIdentity(in->homoMatrix);
    std::string error;
    // A frame that cannot be rebuilt leaves an error and no row, and is not added to the
    // assumptions. ReplayFrames does not count it as unreadable.
    if (!BuildRecord(frame, setup.record, setup.tuning->matching, StageRan(frame.match, before), windows, *in, error)) {
        result.errors.push_back(error);
        return;
    }
    result.assumed.Add(*in);
    FrameSnapshot snapshot;
    FrameRow row = runner.Run(*in, Playback(frame.match), setup.files != nullptr ? &snapshot : nullptr);
    FinishRow(row, run, result.rows.size(), frame, truth);
    if (setup.table) {
        PrintTableRow(stdout, row);
    }
    if (setup.files != nullptr) {
        snapshot.row = row;
        setup.files->Write(row.frame, snapshot);
        // rows.size() is this row's own index, as the row is appended only at the end. In the
        // middle-frame case later rows replace the pick until the middle is passed.
        if (IsPngRow(setup.pngFrame, row, result.rows.size(), filesLeft, result.picked.present)) {
            // The move empties the snapshot, so it has to follow Write.
            result.picked = std::move(snapshot);
        }
    }
    result.rows.push_back(row);
}

/* The frame of position i of a run, or null with `error` when it cannot be read. */
using FrameSource = std::function<const DumpFrame *(size_t i, std::string &error)>;

/* One Start ... Stop over the run's frames as `source` hands them over. */
PassResult ReplayFrames(const RecordedRun &run, const FrameSource &source, const PassSetup &setup,
                        const RunTruth &truth, FrameRunner &runner, WindowFunction &windows)
{
    PassResult result;
    // When the runner does not begin, no frame is read and End is not called; `started` tells this
    // apart from a run without rows.
    if (!runner.Begin(setup.switches, setup.tuning)) {
        result.started = false;
        return result;
    }
    const DumpFrame *before = nullptr;
    for (size_t i = 0; i < run.frames.size(); ++i) {
        std::string error;
        const DumpFrame *frame = source(i, error);
        if (frame == nullptr) {
            // `before` stays on the last frame that was read, so the next one is compared with
            // that. A frame that was read but could not be rebuilt still becomes `before`, since
            // its match results are whole.
            result.errors.push_back(error);
            ++result.unreadable;
        } else {
            const size_t filesLeft = run.frames.size() - i - 1;
            ReplayFrame(run.name, *frame, before != nullptr ? &before->match : nullptr, filesLeft, setup, truth, runner,
                        windows, result);
            before = frame;
        }
        // Called for unreadable frames too, so the calls add up to the number of frames in the
        // run.
        if (setup.frameDone) {
            setup.frameDone();
        }
    }
    runner.End();
    return result;
}

} // namespace

void FrameAssumptions::Add(const HalCamera::FovParamIn &in)
{
    ++frames;
    macroOn += in.macroMode != 0 ? 1 : 0;
    softOrbOn += in.softOrbEnable == 1 ? 1 : 0;
    // A frame counts once even when both cameras have an own preview, so the count cannot pass
    // `frames`.
    ownPreview += (in.curCam.hasOwnPreview != 0 || in.targetCam.hasOwnPreview != 0) ? 1 : 0;
}

void FrameAssumptions::Add(const FrameAssumptions &other)
{
    frames += other.frames;
    macroOn += other.macroOn;
    softOrbOn += other.softOrbOn;
    ownPreview += other.ownPreview;
}

RunTruth TruthOfRun(const RecordedRun &run, const RunTruth *given, std::string &error, std::string &warning)
{
    RunTruth truth;
    RunArgs args;
    if (!ReadRunArgs(run.dir, args, error)) {
        // A failed read may have filled part of `args`; the reset drops that. The replay goes on
        // without truth, and `error` still tells the caller why.
        args = RunArgs();
    }
    const std::string pair = PairName(run.cropId, run.refId);
    // The check applies to truth from the args file alone: truth given by the caller is used
    // whatever combination the file names. On a mismatch the untouched defaults are returned with
    // a warning.
    if (given == nullptr && !args.combination.empty() && args.combination != pair) {
        warning = TreskCli::Visible(run.dir) + ".args: --combo " + TreskCli::Visible(args.combination) +
                  ", but its dump files are of " + pair + ": replayed without its truth and tolerance";
        return truth;
    }
    truth.hasTruth = given != nullptr || args.hasTruth;
    truth.truthX = given != nullptr ? given->truthX : args.truthX;
    truth.truthY = given != nullptr ? given->truthY : args.truthY;
    for (const Combination &c : Combinations()) {
        // With given truth, or a combination not in the table, the tolerance keeps RunTruth's
        // default.
        if (given == nullptr && args.combination == c.name) {
            truth.tolerance = c.tolerance;
        }
    }
    return truth;
}

bool IsPngRow(int pngFrame, const FrameRow &row, size_t index, size_t filesLeft, bool picked)
{
    if (pngFrame >= 0) {
        // When a counter occurs twice in the run, the first row with it is kept.
        return !picked && row.frame == pngFrame;
    }
    // True for each row up to the middle, and the caller keeps the last one accepted. With 8
    // readable frames the bound is 4, so rows 0 to 4 are taken in turn and row 4 stays. If the
    // first two of 8 give no row, the six left have a bound of 3.
    return index <= (index + 1 + filesLeft) / 2;
}

// Infers the stage from its traces: a frame that repeats the counts and the homography of the one
// before bit for bit counts as not having run it. The first frame is compared with default counts
// and an identity homography.
bool StageRan(const MatchResultFile &now, const MatchResultFile *before)
{
    MatchResultFile initial;
    TreskTest::SetIdentity(initial.softHomography);
    const MatchResultFile &prev = before != nullptr ? *before : initial;
    return now.filteredNum != prev.filteredNum || now.ransacedNum != prev.ransacedNum ||
           std::memcmp(now.softHomography, prev.softHomography, sizeof(now.softHomography)) != 0;
}

bool BuildRecord(const DumpFrame &f, const RecordOptions &opt, const HalCamera::MatchingTuning &matching, bool stageRan,
                 WindowFunction &windows, HalCamera::FovParamIn &in, std::string &error)
{
    const HalCamera::Point2D cropRaw = {static_cast<int32_t>(f.right.rawWidth),
                                        static_cast<int32_t>(f.right.rawHeight)};
    const HalCamera::Point2D refRaw = opt.hasRefRaw ? opt.refRaw : DefaultRaw(f.left.physicalId);
    // The match result and the right-hand dump must be of the same crop camera, or windows and
    // images of different cameras would be mixed in one record.
    if (f.result.physicalId != f.right.physicalId) {
        error =
            f.result.file + ": crop camera " + std::to_string(f.result.physicalId) + " differs from " + f.right.file;
        return false;
    }
    // The dumps name the cameras by crop and reference, the library by current and target;
    // curIsCrop says which is which. These are references, so filling them fills `in`.
    HalCamera::CamParam &crop = opt.curIsCrop ? in.curCam : in.targetCam;
    HalCamera::CamParam &ref = opt.curIsCrop ? in.targetCam : in.curCam;
    FillCamera(crop, f.right, cropRaw, f.cropImage);
    FillCamera(ref, f.left, refRaw, f.refImage);
    ref.cropRegion = f.left.rect;
    // Must follow FillCamera, since the trial copies the camera as filled so far. The reference's
    // crop region is recorded, so the preview size returned here is not needed.
    SetOwnPreview(ref, f.result.rect, opt.preview, matching);
    const HalCamera::Point2D cropPreview = SetOwnPreview(crop, f.right.rect, opt.preview, matching);
    // The crop camera's region is worked back from its recorded match window, and that depends on
    // the preview the window followed; hence cropPreview and not opt.preview.
    if (!windows.FindCropRegion(f.right.rect, cropRaw, cropPreview, crop.cropRegion)) {
        error = f.right.file + ": no crop region gives this match window on sensor " + std::to_string(cropRaw.width) +
                "x" + std::to_string(cropRaw.height) + " with the preview size";
        return false;
    }
    FillModes(f, opt, stageRan, in);
    return true;
}

// Stands in for the matching step by copying the recorded results into the record. The function
// holds `m` by reference, so the frame must stay in place while the runner may call it.
std::function<int(HalCamera::FovParamIn *)> Playback(const MatchResultFile &m)
{
    return [&m](HalCamera::FovParamIn *in) {
        // Rows beyond the record's fixed array are dropped, as copying them would write past its
        // end.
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

LoadedRun LoadRun(const RecordedRun &run)
{
    LoadedRun loaded;
    loaded.frames.resize(run.frames.size());
    for (size_t i = 0; i < run.frames.size(); ++i) {
        LoadedFrame &f = loaded.frames[i];
        // A failed read does not stop the loading: its error is kept with the frame, and each pass
        // reports it at that position.
        f.read = ReadDumpFrame(run.dir, run.frames[i], f.frame, f.error, ImageBytes::SIZE_ONLY);
        /* The playback needs the counts of the library's own pairs, not the pairs. */
        std::vector<DumpedPair>().swap(f.frame.match.filtered);
        // Swapping with an empty vector gives the memory back, which clear() need not do; a loaded
        // run holds all its frames at once.
        std::vector<DumpedPair>().swap(f.frame.match.ransaced);
    }
    return loaded;
}

PassResult ReplayPass(const RecordedRun &run, const PassSetup &setup, const RunTruth &truth, FrameRunner &runner,
                      WindowFunction &windows)
{
    /* Two frames, so that the one before stays whole while the next is read into the other. */
    DumpFrame frames[2];
    size_t next = 0;
    const FrameSource source = [&](size_t i, std::string &error) -> const DumpFrame * {
        DumpFrame &frame = frames[next];
        // Clears what the buffer held from an earlier frame, so that no old field survives into
        // this one.
        frame = DumpFrame();
        if (!ReadDumpFrame(run.dir, run.frames[i], frame, error)) {
            return nullptr;
        }
        // Flips after a good read only. Frame 0 goes to buffer 0 and frame 1 to buffer 1; if frame
        // 1 fails, frame 2 is read into buffer 1 as well and buffer 0, still the frame before, is
        // kept.
        next ^= 1;
        return &frame;
    };
    return ReplayFrames(run, source, setup, truth, runner, windows);
}

PassResult ReplayPass(const RecordedRun &run, const LoadedRun &loaded, const PassSetup &setup, const RunTruth &truth,
                      FrameRunner &runner, WindowFunction &windows)
{
    // Hands out pointers into `loaded` and changes nothing there, so one loaded run can serve
    // several passes. `loaded` must come from LoadRun on the same run, as frames are paired by
    // index.
    const FrameSource source = [&](size_t i, std::string &error) -> const DumpFrame * {
        const LoadedFrame &f = loaded.frames[i];
        error = f.error;
        return f.read ? &f.frame : nullptr;
    };
    return ReplayFrames(run, source, setup, truth, runner, windows);
}

} // namespace TreskTools
