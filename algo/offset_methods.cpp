// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Validation, centre shift and offset history as the algorithm object runs them on the current frame's members.
 */
#include "algo/frame_trace.h"
#include "algo/stage_inputs.h"
#include "algo/tresk_algo.h"
#include "offset/crop_offset.h"
#include "offset/match_validation.h"

namespace HalCamera {

bool TreskAlgo::IsOrbResultValid(const double *homography)
{
    /* Qualified: inside the class the method's own name hides the free function. */
    return HalCamera::IsOrbResultValid(homography, ValidationInputsOf(*this), mTuning->validation);
}

bool TreskAlgo::GetCenterShift(int width, int height, const double *homography, float &shiftX, float &shiftY)
{
    return HalCamera::GetCenterShift(width, height, homography, ValidationInputsOf(*this), mTuning->validation, shiftX,
                                     shiftY);
}

void TreskAlgo::CalcMatchResult()
{
    RecordOffset(mTrace, HalCamera::CalcMatchResult(FrameOffsetInputsOf(*this), mTuning->validation, mTuning->offset,
                                                    mOffsetHist[mSceneId], mLastOffset[mSceneId]));
    mOffsetX = mTrace.offset.x;
    mOffsetY = mTrace.offset.y;
    mOffsetValid = mTrace.offset.valid;
}

void TreskAlgo::CalcCropOffset(int &x, int &y)
{
    const SmoothingInputs inputs {&mCalib, mCropId, mParamIn->matchedPointsNum, mParamIn->apertureMode};
    HalCamera::CalcCropOffset(mOffsetHist[mSceneId], mLastOffset[mSceneId], inputs, mTuning->offset, x, y);
}

} // namespace HalCamera
