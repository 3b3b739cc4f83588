/*
 * Matching pass: crop and reference camera, match windows, centre limits, host matcher call, RANSAC stage.
 */
#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"

namespace HalCamera {

bool TreskAlgo::MainProcess(FovParamIn &in)
{
    TRESK_LOGD("%s:state:%d, current:%d, target:%d, crop:%d, zoom:%f", "MainProcess", mState, mCur, mTarget, mCropId,
               in.zoom);
    return false;
}

void TreskAlgo::RectifyCropRegion(ScalerCropRegion &crop, ScalerCropRegion &rect, Point2D &sensor, Point2D &preview)
{
    (void)sensor;
    (void)preview;
    rect = crop;
}

} // namespace HalCamera
