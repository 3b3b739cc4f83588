/*
 * The matching pass as the algorithm object runs it: the plan of the pass, the matcher's call, the RANSAC stage
 * when the host asks for the software result, and the dump.
 */
#include "algo/ransac_stage.h"
#include "algo/stage_inputs.h"
#include "algo/tresk_algo.h"
#include "base/tresk_log.h"
#include "match/matching_pass.h"

namespace HalCamera {
namespace {

constexpr uint8_t SOFT_ORB_ON = 1; /* softOrbEnable value that runs the RANSAC stage */

/* The plan's results the later steps and the next frame read, and the values written for the matcher. */
void StorePlan(TreskAlgo &algo, const MatchPlan &plan, FovParamIn &in)
{
    in.curIsCrop = plan.curIsCrop ? 1 : 0;
    in.targetIsCrop = plan.curIsCrop ? 0 : 1;
    algo.mCropCam = plan.curIsCrop ? &in.curCam : &in.targetCam;
    algo.mRefCam = plan.curIsCrop ? &in.targetCam : &in.curCam;
    algo.mRefUseOwnPreview = plan.refUseOwnPreview;
    algo.mCropUseOwnPreview = plan.cropUseOwnPreview;
    algo.mDmapHeight = plan.dmapHeight;
    algo.mDmapWidth = plan.dmapWidth;
    algo.mCropRect = plan.cropWindow;
    algo.mRefRect = plan.refWindow;
    algo.mOriOffsetX = plan.oriOffsetX;
    algo.mOriOffsetY = plan.oriOffsetY;
    in.centerOffsetX = plan.matcher.centerOffsetX;
    in.centerOffsetY = plan.matcher.centerOffsetY;
    in.zoomRatio = plan.matcher.zoomRatio;
}

} // namespace

/* Match window: the crop region mapped onto the largest preview-shaped area of the sensor, in whole 8 x 8 blocks. */
void TreskAlgo::RectifyCropRegion(ScalerCropRegion &crop, ScalerCropRegion &rect, Point2D &sensor, Point2D &preview)
{
    (void)HalCamera::RectifyCropRegion(crop, rect, sensor, preview);
}

bool TreskAlgo::MainProcess(FovParamIn &in)
{
    TRESK_LOGD("%s:state:%d, current:%d, target:%d, crop:%d, zoom:%f", "MainProcess", mState, mCur, mTarget, mCropId,
               static_cast<double>(in.zoom));
    mTrace.matched = true;
    mTrace.plan = PlanMatchingPass(in, PlanInputsOf(*this), mTuning->matching);
    StorePlan(*this, mTrace.plan, in);
    if (mTrace.plan.centreLimits.verdict != CentreLimit::WITHIN || !mTrace.plan.imageSizes.same) {
        return false;
    }
    mTrace.matcher = CallMatcher(mArFeatureFunc, in);
    if (!mTrace.matcher.succeeded) {
        return false;
    }
    /* softOrbEnable is read only now: the matcher may set it. */
    if (in.softOrbEnable == SOFT_ORB_ON) {
        mTrace.ransac = RunRansacStage(in, {&mMatcherOrb, &mFilteredOrb, &mRansacedOrb, mHomoMat, &mRecordExtents},
                                       FilterInputsOf(*this), mTuning->filter, mTuning->ransac);
    }
    DumpYUV();
    return true;
}

} // namespace HalCamera
