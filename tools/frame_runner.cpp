/*
 * One frame through the exported entry points, and what the tools read back from it.
 */
#include "frame_runner.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "algo/tresk_algo.h"
#include "host_matcher.h"
#include "interface/tresk_algo_api.h"
#include "offset/crop_offset.h"
#include "sim_render.h"

namespace TreskTools {
namespace {

// Takes frames one at a time through the library and gathers what came of each. Begin puts the
// switches into the environment and starts the library, Run handles the frames in between, and End
// stops it. Run builds its row from the output structure, the log lines of that one call and the
// library's global algorithm object. If a snapshot is wanted, Capture then copies images, point
// pairs and the matrix while they still belong to this frame.
PointPairs FromOrb(const HalCamera::OrbInfo &orb)
{
    PointPairs set;
    for (int32_t i = 0; i < HalCamera::ValidPairs(orb); ++i) {
        set.first.emplace_back(static_cast<float>(orb.srcX[i]), static_cast<float>(orb.srcY[i]));
        set.second.emplace_back(static_cast<float>(orb.dstX[i]), static_cast<float>(orb.dstY[i]));
    }
    return set;
}

PointPairs FromRows(const HalCamera::FovParamIn &in)
{
    PointPairs set;
    // The count comes with the input, so it is capped at the capacity of the array before it
    // bounds the loop.
    const uint32_t rows = std::min(in.matchedKpsNum, HalCamera::KP_PAIR_CAPACITY);
    for (uint32_t i = 0; i < rows; ++i) {
        const HalCamera::KpPair &p = in.kpPairs[i];
        set.first.emplace_back(static_cast<float>(FixedToPixel(p.firstX)), static_cast<float>(FixedToPixel(p.firstY)));
        set.second.emplace_back(static_cast<float>(FixedToPixel(p.secondX)),
                                static_cast<float>(FixedToPixel(p.secondY)));
    }
    return set;
}

cv::Mat CopyImage(const HalCamera::CamParam &cam)
{
    if (cam.dmapBuf == nullptr) {
        return cv::Mat();
    }
    // The view only refers to the camera buffer; the clone gives the snapshot pixels of its own,
    // which outlast the frame.
    return ViewStrided(cam.dmapBuf, static_cast<int32_t>(cam.dmapWidth), static_cast<int32_t>(cam.dmapHeight),
                       static_cast<int32_t>(cam.dmapStride))
        .clone();
}

void SetSwitch(const char *name, int value)
{
    setenv(name, std::to_string(value).c_str(), 1);
}

} // namespace

std::string MatrixUsed(const FrameLog &log, uint8_t softOrbEnable, int useSoft, int32_t sceneId)
{
    // softOk has three states: negative when the log gave no result, 1 for success, otherwise
    // failure. Without a result no matrix can be named.
    if (log.softOk < 0) {
        return "-";
    }
    // Asks the library's own rule, so the name reported here follows any change in how the matrix
    // is chosen.
    switch (HalCamera::ChooseHomography(softOrbEnable, log.softOk == 1, useSoft == 1, sceneId)) {
        case HalCamera::HomographySource::SOFT:
            return "soft";
        case HalCamera::HomographySource::CENTRE:
            return "matCenter";
        case HalCamera::HomographySource::HOST:
        default:
            return "homo";
    }
}

bool FrameRunner::Begin(const Switches &switches)
{
    // Copied first, because the dump path set below must point into this object and not into the
    // caller's argument.
    switches_ = switches;
    SetSwitch("VENDOR_DEBUG_TRESK_CLOSE", switches.close);
    SetSwitch("VENDOR_DEBUG_TRESK_DUMP", switches.dump);
    SetSwitch("VENDOR_DEBUG_TRESK_USESOFT", switches.useSoft);
    if (switches.dump != 0) {
        /* The library keeps the pointer; switches_ owns the text until End. */
        HalCamera::DUMP_PATH = switches_.dumpDir.c_str();
    }
    // Cleared before Start, so that the log holds only lines of this session.
    log_.Clear();
    return Start();
}

void FrameRunner::End()
{
    Stop();
    log_.Clear();
}

FrameRow FrameRunner::Run(HalCamera::FovParamIn &in, const std::function<int(HalCamera::FovParamIn *)> &matcher,
                          int32_t cropId, FrameSnapshot *snapshot)
{
    std::unique_ptr<HalCamera::FovParamOut> out(new HalCamera::FovParamOut());
    const int32_t dumpBefore = HalCamera::gDumpCount;
    // Leaves only the lines of the coming call for Parse; older ones would be counted as this
    // frame's.
    log_.Clear();
    (void)Process(in, matcher, *out);
    const FrameLog log = log_.Parse();
    FrameRow row;
    row.zoom = in.zoom;
    row.scene = log.scene.empty() ? "-" : log.scene;
    row.rows = static_cast<int>(in.matchedKpsNum);
    row.hostInliers = static_cast<int>(in.matchedPointsNum);
    row.stageRan = log.stageRan;
    // -1 means the stage did not run, which keeps it apart from a stage that ran and left 0 pairs.
    row.filtered = log.stageRan ? log.filtered : -1;
    row.ransaced = log.stageRan ? log.ransaced : -1;
    const int32_t sceneId = (HalCamera::gTreskAlgo != nullptr) ? HalCamera::gTreskAlgo->mSceneId : -1;
    row.matrix = MatrixUsed(log, in.softOrbEnable, switches_.useSoft, sceneId);
    row.valid = out->valid != 0;
    row.offsetX = out->calib.item[cropId].xOffset;
    row.offsetY = out->calib.item[cropId].yOffset;
    row.error = std::numeric_limits<double>::quiet_NaN();
    row.outcome = log.outcome;
    row.reason = log.reason;
    // A changed counter means this frame was dumped, under the value from before the call: going
    // from 4 to 5 gives index 4.
    row.dumpIndex = HalCamera::gDumpCount != dumpBefore ? dumpBefore : -1;
    // If the stage did not run, the object's matrix is not a result of this frame and is not
    // copied.
    if (log.stageRan && HalCamera::gTreskAlgo != nullptr) {
        std::copy(HalCamera::gTreskAlgo->mHomoMat, HalCamera::gTreskAlgo->mHomoMat + HOMOGRAPHY_SIZE, row.homo);
    }
    if (snapshot != nullptr) {
        Capture(in, cropId, row, *snapshot);
    }
    return row;
}

void FrameRunner::Capture(const HalCamera::FovParamIn &in, int32_t cropId, const FrameRow &row,
                          FrameSnapshot &snap) const
{
    // Either camera of the input can be the crop camera; the other one is then the reference.
    const bool curIsCrop = in.curCam.physicalId == cropId;
    const HalCamera::TreskAlgo *algo = HalCamera::gTreskAlgo;
    // Resets a reused snapshot, so that fields skipped below do not keep an earlier frame's data.
    snap = FrameSnapshot();
    snap.present = true;
    snap.row = row;
    snap.cropImage = CopyImage(curIsCrop ? in.curCam : in.targetCam);
    snap.refImage = CopyImage(curIsCrop ? in.targetCam : in.curCam);
    snap.rows = FromRows(in);
    snap.log = log_.Lines();
    // Images, rows and log need no algorithm object and are already stored; everything after this
    // reads from it.
    if (algo == nullptr) {
        return;
    }
    if (row.stageRan) {
        snap.filtered = row.filtered >= 0 ? FromOrb(algo->mFilteredOrb) : PointPairs();
        snap.inliers = FromOrb(algo->mRansacedOrb);
    }
    // Turns the name from MatrixUsed back into the matrix itself, so the strings must match there
    // and here. "-" matches none and leaves the snapshot without a homography.
    const double *h = row.matrix == "soft"        ? algo->mHomoMat
                      : row.matrix == "homo"      ? in.homoMatrix
                      : row.matrix == "matCenter" ? in.matCenter
                                                  : nullptr;
    if (h != nullptr) {
        snap.hasHomography = true;
        snap.homography = cv::Matx33d(h);
    }
    snap.cropWindow = algo->mCropRect;
    snap.refWindow = algo->mRefRect;
}

} // namespace TreskTools
