// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Adapters from the algorithm object's members to the stages' input records.
 */
#include "algo/stage_inputs.h"

namespace HalCamera {

FilterInputs FilterInputsOf(const TreskAlgo &algo)
{
    /* Without a frame record (never the case inside a pass) the cameras are taken as side by side. */
    const bool vertical = (algo.mParamIn != nullptr) && (algo.mParamIn->moduleLayout == VERTICAL_LAYOUT);
    return {algo.mDmapWidth, algo.mDmapHeight, vertical};
}

PlanInputs PlanInputsOf(const TreskAlgo &algo)
{
    return {algo.mCropId, &algo.mCalib, algo.mCropRect, algo.mRefRect};
}

ValidationInputs ValidationInputsOf(const TreskAlgo &algo)
{
    ValidationInputs inputs;
    inputs.refUseOwnPreview = algo.mRefUseOwnPreview;
    inputs.cropUseOwnPreview = algo.mCropUseOwnPreview;
    inputs.oriOffsetX = algo.mOriOffsetX;
    inputs.oriOffsetY = algo.mOriOffsetY;
    /* Before the first frame there is no record: no matched points, so every matrix is implausible. */
    if (algo.mParamIn == nullptr) {
        return inputs;
    }
    inputs.macroMode = algo.mParamIn->macroMode;
    inputs.apertureMode = algo.mParamIn->apertureMode;
    inputs.matchedPointsNum = algo.mParamIn->matchedPointsNum;
    return inputs;
}

FrameOffsetInputs FrameOffsetInputsOf(const TreskAlgo &algo)
{
    FrameOffsetInputs inputs;
    inputs.isClose = algo.mIsClose;
    inputs.isUseSoft = algo.mIsUseSoft;
    inputs.sceneId = algo.mSceneId;
    inputs.softHomography = algo.mHomoMat;
    inputs.softInliers = algo.mRansacedOrb.matchNum;
    inputs.validation = ValidationInputsOf(algo);
    inputs.shiftWidth = static_cast<int>(algo.mDmapWidth);
    inputs.shiftHeight = static_cast<int>(algo.mDmapHeight);
    inputs.cropWindowWidth = algo.mCropRect.width;
    inputs.cropWindowHeight = algo.mCropRect.height;
    inputs.calib = &algo.mCalib;
    inputs.cropId = algo.mCropId;
    /* Set by every frame that reaches the offset; without them no host matrix is chosen and no size is known. */
    if (algo.mParamIn != nullptr) {
        inputs.softOrbEnable = algo.mParamIn->softOrbEnable;
        inputs.hostHomography = algo.mParamIn->homoMatrix;
        inputs.centreHomography = algo.mParamIn->matCenter;
    }
    if (algo.mCropCam != nullptr) {
        inputs.cropDmapWidth = algo.mCropCam->dmapWidth;
        inputs.cropDmapHeight = algo.mCropCam->dmapHeight;
    }
    return inputs;
}

MatchResults MatchResultsOf(const TreskAlgo &algo)
{
    return {algo.mHomoMat, &algo.mFilteredOrb, &algo.mRansacedOrb};
}

FrameDump FrameDumpOf(const TreskAlgo &algo)
{
    return {algo.mParamIn, algo.mRefCam, algo.mCropCam, algo.mCropRect, algo.mRefRect, MatchResultsOf(algo)};
}

} // namespace HalCamera
