// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Classification of the camera pair into a scene id and a crop id (the physical id of the wider camera).
 */
#include "algo/camera_comb.h"

#include "algo/tresk_algo.h"
#include "base/camera_ids.h"
#include "base/tresk_log.h"

namespace HalCamera {
namespace {

// Matches the two ids in either order, so one call covers both switch directions: (CAM_TELE,
// CAM_MAIN) matches just as (CAM_MAIN, CAM_TELE) does.
bool IsPair(int cur, int target, int32_t a, int32_t b)
{
    return (cur == a && target == b) || (cur == b && target == a);
}

} // namespace

CameraPair ClassifyCameraPair(int cur, int target, bool macro)
{
    if (IsPair(cur, target, CAM_MAIN, CAM_TELE)) {
        TRESK_LOGD(macro ? "processing MAIN_TELE_MACRO" : "processing MAIN_TELE");
        return {true, macro ? MAIN_TELE_MACRO : MAIN_TELE, CAM_MAIN};
    }
    if (IsPair(cur, target, CAM_MAIN, CAM_WIDE)) {
        TRESK_LOGD(macro ? "processing MAIN_WIDE_MACRO" : "processing MAIN_WIDE");
        return {true, macro ? MAIN_WIDE_MACRO : MAIN_WIDE, CAM_WIDE};
    }
    // Outside macro mode this pair has no scene, so it falls through to the error log and comes
    // back with known false.
    if (IsPair(cur, target, CAM_WIDE, CAM_TELE) && macro) {
        TRESK_LOGD("processing WIDE_TELE_MACRO");
        return {true, WIDE_TELE_MACRO, CAM_WIDE};
    }
    TRESK_LOGE("%s(): unknown cam comb(%d/%d)", "SetCropAndSceneId", cur, target);
    return {false, 0, 0};
}

bool TreskAlgo::SetCropAndSceneId(int cur, int target)
{
    const CameraPair pair = ClassifyCameraPair(cur, target, mParamIn->macroMode != 0);
    // Returning here leaves mCropId and mSceneId as an earlier frame set them. Process then
    // answers valid 0 before anything indexes the histories with them.
    if (!pair.known) {
        return false;
    }
    mCropId = pair.cropId;
    mSceneId = pair.sceneId;
    return true;
}

} // namespace HalCamera
