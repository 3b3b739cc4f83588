/*
 * One frame through the exported entry points, and what the tools read back from it.
 */
#include "tools/runner/frame_runner.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>

#include "algo/tresk_algo.h"
#include "interface/tresk_algo_api.h"
#include "tools/runner/record_views.h"
#include "tools/runner/trace_text.h"

namespace TreskTools {
namespace {

// Copies the record's source points into first and its destination points into second, index by
// index, so pair i stays together. The loop stops at ValidPairs, so entries past that count are
// not drawn.
PointPairs FromOrb(const HalCamera::OrbInfo &orb)
{
    PointPairs set;
    for (int32_t i = 0; i < HalCamera::ValidPairs(orb); ++i) {
        set.first.emplace_back(static_cast<float>(orb.srcX[i]), static_cast<float>(orb.srcY[i]));
        set.second.emplace_back(static_cast<float>(orb.dstX[i]), static_cast<float>(orb.dstY[i]));
    }
    return set;
}

// The host's own row count goes through HostRowsRead before it bounds the loop, and kpPairs is
// indexed below that result. Coordinates are converted from 1/128 pixel: a stored 1281 becomes
// 10.0078125.
PointPairs FromRows(const HalCamera::FovParamIn &in)
{
    PointPairs set;
    const uint32_t rows = HalCamera::HostRowsRead(in.matchedKpsNum);
    for (uint32_t i = 0; i < rows; ++i) {
        const HalCamera::KpPair &p = in.kpPairs[i];
        set.first.emplace_back(static_cast<float>(FixedToPixel(p.firstX)), static_cast<float>(FixedToPixel(p.firstY)));
        set.second.emplace_back(static_cast<float>(FixedToPixel(p.secondX)),
                                static_cast<float>(FixedToPixel(p.secondY)));
    }
    return set;
}

// The view shares the host's buffer, so it is cloned to let a snapshot outlive the frame's record.
// A camera without a buffer gives an empty image.
cv::Mat CopyImage(const HalCamera::CamParam &cam)
{
    return MatchingImageView(cam).clone();
}

/* A count of the host's as the row keeps it; counts beyond int are shown as the largest int. */
int CountOf(uint32_t count)
{
    // The minimum is taken while still unsigned, so the cast cannot turn a large count negative:
    // 4000000000 becomes 2147483647.
    return static_cast<int>(std::min<uint32_t>(count, static_cast<uint32_t>(std::numeric_limits<int>::max())));
}

// For a stage that did not run, stageRan and the path name are set and the remaining RANSAC fields
// keep the row's defaults.
void FillRansac(const HalCamera::RansacStageRecord &ransac, FrameRow &row)
{
    row.stageRan = ransac.path != HalCamera::RansacPath::NOT_RUN;
    row.ransacPath = HalCamera::RansacPathName(ransac.path);
    if (!row.stageRan) {
        return;
    }
    // -1 means that the filter chain did not run, which differs from 0, a chain that left no
    // pairs.
    row.filtered = ransac.filter.ran ? ransac.filter.front : -1;
    row.ransaced = ransac.inliers;
    row.ransacThreshold = ransac.threshold;
    row.ransacIterations = ransac.search.iterations;
    // Clamped before the cast for the same reason as the counts: an unsigned value above LLONG_MAX
    // has no signed equivalent.
    row.ransacMicros = static_cast<long long>(
        std::min<unsigned long long>(ransac.elapsedMicros, static_cast<unsigned long long>(LLONG_MAX)));
    std::copy(ransac.homography, ransac.homography + HOMOGRAPHY_SIZE, row.homo);
}

/*
 * Whether the current camera is the crop camera, as the library decided: the matching pass's plan, or before it the
 * pair's crop id (the crop camera is the one whose physical id it is). A frame refused before classification has
 * no crop camera; its images are shown in the record's order.
 */
bool CurIsCrop(const HalCamera::FrameTrace &trace)
{
    if (trace.matched) {
        return trace.plan.curIsCrop;
    }
    return !trace.classified || trace.curId == trace.cropId;
}

// The last argument lets setenv replace a value left by an earlier run, and a 0 is written out
// too, so each Begin fully determines the switches.
void SetSwitch(const char *name, int value)
{
    setenv(name, std::to_string(value).c_str(), 1);
}

} // namespace

// Takes the zoom from `in` and the rest from the trace, including the row count. Run name, frame
// number and truth are not set here.
FrameRow RowFromTrace(const HalCamera::FrameTrace &trace, const HalCamera::FovParamIn &in)
{
    FrameRow row;
    row.zoom = in.zoom;
    row.scene = trace.classified ? SceneName(trace.sceneId) : "-";
    row.rows = CountOf(trace.matcher.matchedKpsNum);
    row.hostInliers = CountOf(trace.matcher.matchedPointsNum);
    FillRansac(trace.ransac, row);
    row.matrix = MatrixName(trace);
    // A frame that chose no matrix gets an empty reason, so the trace's default reason value does
    // not show up as a real one.
    row.matrixReason = row.matrix == "-" ? "" : HalCamera::MatrixReasonName(trace.offset.reason);
    row.valid = trace.answer.written && trace.answer.valid;
    row.offsetX = trace.answer.written ? trace.answer.x : 0;
    row.offsetY = trace.answer.written ? trace.answer.y : 0;
    const HalCamera::OffsetRecord &offset = trace.offset;
    // A raw offset needs both axes to have passed their check; otherwise rawX and rawY are 0 and
    // mean nothing.
    row.hasRaw = offset.candidateX.passed && offset.candidateY.passed;
    row.rawX = row.hasRaw ? offset.candidate.x : 0;
    row.rawY = row.hasRaw ? offset.candidate.y : 0;
    row.outcome = OutcomeCode(trace);
    row.refusal = RefusalText(trace);
    // Without a deciding check the name is null and row.deciding keeps its defaults. The relation
    // stored is the one that held: a failed 40 >= 51 is stored as "<".
    if (trace.deciding.name != nullptr) {
        row.deciding = {trace.deciding.name, trace.deciding.value, HeldRelationText(trace.deciding),
                        trace.deciding.limit, CheckUnit(trace.deciding.name)};
    }
    row.reason = ReasonText(trace);
    row.dumpIndex = trace.dump.written ? trace.dump.counter : -1;
    return row;
}

// The order matters: switches_ is filled first because DUMP_PATH will point into its string, and
// the environment is set before Start, which reads it.
bool FrameRunner::Begin(const Switches &switches, const HalCamera::Tuning *tuning)
{
    switches_ = switches;
    SetSwitch("VENDOR_DEBUG_TRESK_CLOSE", switches.close);
    SetSwitch("VENDOR_DEBUG_TRESK_DUMP", switches.dump);
    SetSwitch("VENDOR_DEBUG_TRESK_USESOFT", switches.useSoft);
    if (switches.dump != 0) {
        /* The library keeps the pointer; switches_ owns the text until End. */
        HalCamera::DUMP_PATH = switches_.dumpDir.c_str();
    }
    log_.Clear();
    if (!Start()) {
        return false;
    }
    // Set after Start because the object it belongs to must exist. When Start fails, the tuning is
    // not applied.
    HalCamera::gTreskAlgo->mTuning = tuning;
    return true;
}

// The log is cleared after Stop so that lines logged while stopping are dropped as well.
void FrameRunner::End()
{
    Stop();
    log_.Clear();
}

// Process's return code and its output record are dropped; the row is read from the trace the
// algorithm object keeps.
FrameRow FrameRunner::Run(HalCamera::FovParamIn &in, const std::function<int(HalCamera::FovParamIn *)> &matcher,
                          FrameSnapshot *snapshot)
{
    std::unique_ptr<HalCamera::FovParamOut> out(new HalCamera::FovParamOut());
    // Cleared right before Process so that the snapshot's log holds this frame's lines alone.
    log_.Clear();
    (void)Process(in, matcher, *out);
    const HalCamera::TreskAlgo *algo = HalCamera::gTreskAlgo;
    // Without an algorithm object an empty trace is used, whose row reads "not run".
    const FrameRow row = RowFromTrace(algo != nullptr ? algo->mTrace : HalCamera::FrameTrace {}, in);
    if (snapshot != nullptr) {
        Capture(in, row, *snapshot);
    }
    return row;
}

// Reads the algorithm object's trace and match records as they stand, so it has to follow Process
// before another frame runs.
void FrameRunner::Capture(const HalCamera::FovParamIn &in, const FrameRow &row, FrameSnapshot &snap) const
{
    const HalCamera::TreskAlgo *algo = HalCamera::gTreskAlgo;
    // Starts from an empty snapshot, so one reused by the caller keeps no matrix, windows or pairs
    // of an earlier frame.
    snap = FrameSnapshot();
    snap.present = true;
    snap.row = row;
    snap.rows = FromRows(in);
    snap.log = log_.Lines();
    const bool curIsCrop = algo == nullptr || CurIsCrop(algo->mTrace);
    snap.cropImage = CopyImage(curIsCrop ? in.curCam : in.targetCam);
    snap.refImage = CopyImage(curIsCrop ? in.targetCam : in.curCam);
    if (algo == nullptr) {
        return;
    }
    const HalCamera::FrameTrace &trace = algo->mTrace;
    if (row.stageRan) {
        // The filtered record is read if the filter ran on this frame; on the direct path the list
        // stays empty.
        snap.filtered = trace.ransac.filter.ran ? FromOrb(algo->mFilteredOrb) : PointPairs();
        snap.inliers = FromOrb(algo->mRansacedOrb);
    }
    // A refused frame can pass this test too: an implausible matrix still has a name, so it can be
    // drawn.
    if (row.matrix != "-" && trace.offset.hasMatrix) {
        snap.hasHomography = true;
        snap.homography = cv::Matx33d(trace.offset.matrix);
    }
    // The windows belong to the matching plan, so a frame that was not matched keeps them zeroed.
    if (trace.matched) {
        snap.cropWindow = trace.plan.cropWindow;
        snap.refWindow = trace.plan.refWindow;
    }
}

} // namespace TreskTools
