/*
 * Classification of the camera pair into a scene id and a crop id (the physical id of the wider camera).
 */
#include "algo/tresk_algo.h"
#include "base/tresk_log.h"

namespace HalCamera {
namespace {

bool IsPair(int cur, int target, int32_t a, int32_t b)
{
    return (cur == a && target == b) || (cur == b && target == a);
}

} // namespace

bool TreskAlgo::SetCropAndSceneId(int cur, int target)
{
    bool macro = mParamIn->macroMode != 0;
    if (IsPair(cur, target, CAM_MAIN, CAM_TELE)) {
        mCropId = CAM_MAIN;
        TRESK_LOGD(macro ? "processing MAIN_TELE_MACRO" : "processing MAIN_TELE");
        mSceneId = macro ? MAIN_TELE_MACRO : MAIN_TELE;
        return true;
    }
    if (IsPair(cur, target, CAM_MAIN, CAM_WIDE)) {
        mCropId = CAM_WIDE;
        TRESK_LOGD(macro ? "processing MAIN_WIDE_MACRO" : "processing MAIN_WIDE");
        mSceneId = macro ? MAIN_WIDE_MACRO : MAIN_WIDE;
        return true;
    }
    if (IsPair(cur, target, CAM_WIDE, CAM_TELE) && macro) {
        TRESK_LOGD("processing WIDE_TELE_MACRO");
        mCropId = CAM_WIDE;
        mSceneId = WIDE_TELE_MACRO;
        return true;
    }
    TRESK_LOGE("%s(): unknown cam comb(%d/%d)", "SetCropAndSceneId", cur, target);
    return false;
}

} // namespace HalCamera
