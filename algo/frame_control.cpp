// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Per-frame control: refuses what cannot be handled, keeps the per-scene histories consistent with the camera
 * combination, decides whether to match, and writes the answer into FovParamOut.
 */
#include "algo/frame_control.h"

#include <utility>

#include "algo/frame_trace.h"
#include "algo/tresk_algo.h"
#include "base/tresk_log.h"
#include "securec.h"

namespace HalCamera {
namespace {

constexpr uint8_t STATE_SWITCHING = 1;

struct DefaultCalibItem {
    float startZoom;
    float endZoom;
    uint8_t id;
};

/* Zoom ranges written when the host sends no calibration (count 0). */
constexpr DefaultCalibItem DEFAULT_CALIB[] = {
    {2.95f, 4.5f, 0},
    {0.61f, 0.8f, 1},
};
constexpr int32_t DEFAULT_CALIB_COUNT = 2;

void WriteDefaultCalib(CalibInfo &calib)
{
    for (int32_t i = 0; i < DEFAULT_CALIB_COUNT; ++i) {
        CalibItem &item = calib.item[i];
        item.startZoom = DEFAULT_CALIB[i].startZoom;
        item.endZoom = DEFAULT_CALIB[i].endZoom;
        item.id = DEFAULT_CALIB[i].id;
        item.startZoom2 = DEFAULT_CALIB[i].startZoom;
        item.endZoom2 = DEFAULT_CALIB[i].endZoom;
    }
    calib.count = DEFAULT_CALIB_COUNT;
}

bool IdsMatchHost(int32_t cur, int32_t target, const FovParamIn &in)
{
    return (cur == in.currentId && target == in.targetId) || (cur == in.targetId && target == in.currentId);
}

/* The preview size that is 0: height first, as the guard tests it. */
Check PreviewCheck(const FovParamIn &in)
{
    if (in.previewHeight == 0) {
        return MakeCheck(CHECK_PREVIEW_HEIGHT, in.previewHeight, Relation::NOT_EQUAL, 0.0, false);
    }
    return MakeCheck(CHECK_PREVIEW_WIDTH, in.previewWidth, Relation::NOT_EQUAL, 0.0, false);
}

/* The frame's cameras and modes, before any guard. */
void StartTrace(FrameTrace &trace, const FovParamIn &in)
{
    trace.curId = in.curCam.physicalId;
    trace.targetId = in.targetCam.physicalId;
    trace.macro = in.macroMode != 0;
    trace.duringT = in.duringT;
}

/* The guards after the calibration copy: a matcher, a known camera pair, no aperture mode in main-wide. */
bool AcceptsFrame(TreskAlgo &algo, const FovParamIn &in)
{
    FrameTrace &trace = algo.mTrace;
    if (!algo.mArFeatureFunc) {
        RecordGuard(trace, FrameGuard::NO_MATCHER, MakeCheck(CHECK_MATCHER_PRESENT, 0.0, Relation::EQUAL, 1.0, false));
        return false;
    }
    algo.mCur = in.curCam.physicalId;
    algo.mTarget = in.targetCam.physicalId;
    if (!algo.SetCropAndSceneId(algo.mCur, algo.mTarget)) {
        RecordGuard(trace, FrameGuard::UNKNOWN_PAIR, MakeCheck(CHECK_KNOWN_PAIR, 0.0, Relation::EQUAL, 1.0, false));
        return false;
    }
    trace.classified = true;
    trace.sceneId = algo.mSceneId;
    trace.cropId = algo.mCropId;
    if (in.apertureMode != 0 && algo.mSceneId == MAIN_WIDE) {
        TRESK_LOGI("aperture and main_wide");
        RecordGuard(trace, FrameGuard::APERTURE_MAIN_WIDE,
                    MakeCheck(CHECK_APERTURE_MODE, in.apertureMode, Relation::EQUAL, 0.0, false));
        return false;
    }
    return true;
}

} // namespace

OtherCrop OtherCropOf(int32_t cropId)
{
    return (cropId == 0) ? OtherCrop {1, MAIN_WIDE} : OtherCrop {0, MAIN_TELE};
}

void TreskAlgo::UseStoredOffset()
{
    mOffsetX = mLastOffset[mSceneId].first;
    mOffsetY = mLastOffset[mSceneId].second;
    mOffsetValid = (mOffsetX != 0 || mOffsetY != 0);
}

void TreskAlgo::WriteAnswer(FovParamOut &out)
{
    out.calib.item[mCropId].xOffset = mOffsetX;
    out.calib.item[mCropId].yOffset = mOffsetY;
    out.valid = mOffsetValid ? 1 : 0;
    if (out.calib.count == 0) {
        WriteDefaultCalib(out.calib);
    }
    /* The other crop id's scene was emptied this frame, so this reports (0, 0). */
    const OtherCrop other = OtherCropOf(mCropId);
    out.calib.item[other.cropId].xOffset = mLastOffset[other.sceneId].first;
    out.calib.item[other.cropId].yOffset = mLastOffset[other.sceneId].second;
    mTrace.answer = {true, mCropId, mOffsetX, mOffsetY, mOffsetValid};
}

bool TreskAlgo::Process(FovParamIn &in, TreskMatcher matcher, FovParamOut &out)
{
    mTrace = FrameTrace {};
    StartTrace(mTrace, in);
    if (in.previewHeight == 0 || in.previewWidth == 0) {
        TRESK_LOGI("Clear treskoffsethist");
        RecordGuard(mTrace, FrameGuard::NO_PREVIEW, PreviewCheck(in));
        EmptyScene(MAIN_TELE);
        EmptyScene(MAIN_WIDE);
        out.valid = 0;
        return true;
    }
    mArFeatureFunc = std::move(matcher);
    mParamIn = &in;
    (void)memcpy_s(&out.calib, sizeof(out.calib), &in.calib, sizeof(in.calib));
    (void)memcpy_s(&mCalib, sizeof(mCalib), &in.calib, sizeof(in.calib));
    DumpParamIn(in);
    if (!AcceptsFrame(*this, in)) {
        out.valid = 0;
        return true;
    }
    for (int32_t scene = 0; scene < SCENE_COUNT; ++scene) {
        if (scene != mSceneId) {
            EmptyScene(scene);
        }
    }
    mState = in.duringT;
    TRESK_LOGD("state(%d), cur(%d), target(%d)", in.duringT, in.currentId, in.targetId);
    RunFrame(in);
    WriteAnswer(out);
    return true;
}

void TreskAlgo::RunFrame(FovParamIn &in)
{
    mTrace.idsMatchHost = IdsMatchHost(mCur, mTarget, in);
    if (mState == STATE_SWITCHING) {
        if (!mTrace.idsMatchHost) {
            TRESK_LOGE("%s(): mCur(%d), mTarget(%d), settingCur(%d), settingTarget(%d)", "Process", mCur, mTarget,
                       in.currentId, in.targetId);
        }
    } else if (mSceneId == MAIN_TELE_MACRO) {
        /* Outside a switch the macro main-tele pair is answered from its stored offset without matching. */
        mTrace.outcome = FrameOutcome::STORED_WITHOUT_MATCHING;
        UseStoredOffset();
        return;
    }
    if (MainProcess(in)) {
        CalcMatchResult();
    } else {
        RecordPassRefusal(mTrace);
        UseStoredOffset();
    }
}

} // namespace HalCamera
