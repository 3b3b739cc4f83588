/*
 * Frame offset from the chosen homography, per-scene offset history and the smoothed crop offset (sensor pixels).
 */
#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"

namespace HalCamera {

void TreskAlgo::CalcMatchResult()
{
    UseStoredOffset();
}

void TreskAlgo::CalcCropOffset(int &x, int &y)
{
    x = mLastOffset[mSceneId].first;
    y = mLastOffset[mSceneId].second;
}

} // namespace HalCamera
