/*
 * Per-frame control: refuses what cannot be handled, keeps the per-scene histories consistent with the camera
 * combination, decides whether to match, and writes the answer into FovParamOut.
 */
#include "algo/frame_control.h"

#include <utility>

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
}

bool TreskAlgo::Process(FovParamIn &in, TreskMatcher matcher, FovParamOut &out)
{
    if (in.previewHeight == 0 || in.previewWidth == 0) {
        TRESK_LOGI("Clear treskoffsethist");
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
    if (!mArFeatureFunc) {
        out.valid = 0;
        return true;
    }
    mCur = in.curCam.physicalId;
    mTarget = in.targetCam.physicalId;
    if (!SetCropAndSceneId(mCur, mTarget)) {
        out.valid = 0;
        return true;
    }
    if (in.apertureMode != 0 && mSceneId == MAIN_WIDE) {
        TRESK_LOGI("aperture and main_wide");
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
    if (mState == STATE_SWITCHING) {
        if (!IdsMatchHost(mCur, mTarget, in)) {
            TRESK_LOGE("%s(): mCur(%d), mTarget(%d), settingCur(%d), settingTarget(%d)", "Process", mCur, mTarget,
                       in.currentId, in.targetId);
        }
    } else if (mSceneId == MAIN_TELE_MACRO) {
        /* Outside a switch the macro main-tele pair is answered from its stored offset without matching. */
        UseStoredOffset();
        return;
    }
    if (MainProcess(in)) {
        CalcMatchResult();
    } else {
        UseStoredOffset();
    }
}

} // namespace HalCamera
