/*
 * Matching pass: crop and reference camera, match windows, centre limits, host matcher call, RANSAC stage.
 *
 * Crop regions, match windows, raw sizes and centre offsets are in sensor pixels of their camera; the centre offset
 * handed to the matcher is in pixels of the crop camera's matching image.
 *
 * Host values are not trusted to be in range. Sums and differences of host integers are formed in 64 bits, and
 * every floating-point value is clamped into the target range before it becomes an integer, so that no input can
 * overflow; for the sizes a camera pipeline delivers every result is the one of plain 32-bit arithmetic.
 */
#include "match/matching_pass.h"

#include <cmath>
#include <cstdint>

#include "algo/tresk_algo.h"
#include "base/tresk_log.h"
#include "match/match_window.h"
#include "ransac/ransac_stage.h"

namespace HalCamera {
namespace {

constexpr float MIN_END_ZOOM = 0.5f;      /* an |endZoom| at or below this gives zoom ratio 0 */
constexpr int64_t MACRO_AXIS_LIMIT = 500; /* sensor pixels, per axis, macro mode */
constexpr int64_t CENTRE_SUM_LIMIT = 800; /* sensor pixels, |x| + |y|, other modes */
constexpr uint8_t SOFT_ORB_ON = 1;        /* softOrbEnable value that runs the RANSAC stage */

/* Offset in sensor pixels scaled to matching-image pixels: product first, single precision, clamped to int32. */
int32_t ToMatchingImage(int32_t offset, uint32_t dmapSize, int32_t windowSize)
{
    float product = static_cast<float>(offset) * static_cast<float>(dmapSize);
    return TruncToInt32(product / static_cast<float>(windowSize));
}

bool RunMatcher(TreskMatcher &matcher, FovParamIn &in)
{
    if (!matcher) {
        TRESK_LOGE("mArFeatureFunc is None");
        TRESK_LOGE("%s(): DoOrbMatching fail", "MainProcess");
        return false;
    }
    if (matcher(&in) != 0) {
        TRESK_LOGE("%s(): DoOrbMatching fail", "MainProcess");
        return false;
    }
    return true;
}

/* Logs a refusal of the centre limits with the centre (saturated to int32) and half the crop camera's raw size. */
bool CentreAccepted(const WindowCentre &c, int32_t macroMode)
{
    const CentreLimit limit = CheckCentreLimits(c, macroMode);
    const int32_t logCentreX = SaturateToInt32(c.centreX);
    const int32_t logCentreY = SaturateToInt32(c.centreY);
    if (limit == CentreLimit::MACRO_AXIS_EXCEEDED) {
        TRESK_LOGE("macro center error, center=%d/%d,sensor=%d/%d", logCentreX, logCentreY, c.halfRawWidth,
                   c.halfRawHeight);
        return false;
    }
    if (limit == CentreLimit::SUM_EXCEEDED) {
        TRESK_LOGE("center error, center=%d/%d,sensor=%d/%d", logCentreX, logCentreY, c.halfRawWidth, c.halfRawHeight);
        return false;
    }
    return true;
}

} // namespace

WindowCentre CentreOf(const ScalerCropRegion &window, int32_t rawWidth, int32_t rawHeight)
{
    WindowCentre c {};
    c.centreX = static_cast<int64_t>(window.left) + window.width / 2;
    c.centreY = static_cast<int64_t>(window.top) + window.height / 2;
    c.halfRawWidth = rawWidth / 2;
    c.halfRawHeight = rawHeight / 2;
    c.offsetX = c.centreX - c.halfRawWidth;
    c.offsetY = c.centreY - c.halfRawHeight;
    return c;
}

/* A centre or offset outside the int32 range exceeds every limit by far, so the 64-bit comparison refuses it too. */
CentreLimit CheckCentreLimits(const WindowCentre &centre, int32_t macroMode)
{
    const int64_t absX = (centre.offsetX < 0) ? -centre.offsetX : centre.offsetX;
    const int64_t absY = (centre.offsetY < 0) ? -centre.offsetY : centre.offsetY;
    if (macroMode != 0) {
        return (absX > MACRO_AXIS_LIMIT || absY > MACRO_AXIS_LIMIT) ? CentreLimit::MACRO_AXIS_EXCEEDED
                                                                    : CentreLimit::WITHIN;
    }
    return (absX + absY > CENTRE_SUM_LIMIT) ? CentreLimit::SUM_EXCEEDED : CentreLimit::WITHIN;
}

MatcherInputs MatcherInputsFor(const CropWindow &crop, float zoom, float endZoom)
{
    MatcherInputs inputs {};
    if (crop.window.width >= 1 && crop.window.height >= 1) {
        inputs.centerOffsetX = ToMatchingImage(crop.offsetX, crop.dmapWidth, crop.window.width);
        inputs.centerOffsetY = ToMatchingImage(crop.offsetY, crop.dmapHeight, crop.window.height);
    }
    inputs.zoomRatio = (std::fabs(endZoom) > MIN_END_ZOOM) ? zoom / endZoom : 0.0f;
    return inputs;
}

/* The crop id is 0 or 1 by construction; any other value is treated as an item without a zoom range. */
float EndZoomOf(const CalibInfo &calib, int32_t cropId)
{
    return (cropId >= 0 && cropId < CALIB_ITEM_CAPACITY) ? calib.item[cropId].endZoom : 0.0f;
}

/* Match window: the crop region mapped onto the largest preview-shaped area of the sensor, in whole 8 x 8 blocks. */
void TreskAlgo::RectifyCropRegion(ScalerCropRegion &crop, ScalerCropRegion &rect, Point2D &sensor, Point2D &preview)
{
    const WindowFit fit = FitMatchWindow(crop, sensor, preview, rect);
    if (fit == WindowFit::INVALID_SIZE) {
        TRESK_LOGE("%s: invalid sensorHeight(%d) and Width(%d", "RectifyCropRegion", sensor.height, sensor.width);
        return;
    }
    if (fit == WindowFit::NO_WINDOW) {
        return;
    }
    TRESK_LOGD("crop region before: [%d,%d,%d,%d], after:[%d, %d, %d, %d], sensor[%d, %d], preview[%d, %d]", crop.left,
               crop.top, crop.width, crop.height, rect.left, rect.top, rect.width, rect.height, sensor.width,
               sensor.height, preview.width, preview.height);
}

bool TreskAlgo::MainProcess(FovParamIn &in)
{
    TRESK_LOGD("%s:state:%d, current:%d, target:%d, crop:%d, zoom:%f", "MainProcess", mState, mCur, mTarget, mCropId,
               static_cast<double>(in.zoom));
    const bool isCrop = (in.curCam.physicalId == mCropId);
    in.curIsCrop = isCrop ? 1 : 0;
    in.targetIsCrop = isCrop ? 0 : 1;
    mCropCam = isCrop ? &in.curCam : &in.targetCam;
    mRefCam = isCrop ? &in.targetCam : &in.curCam;
    mRefUseOwnPreview = UsesOwnPreview(*mRefCam, in.previewWidth, in.previewHeight);
    mCropUseOwnPreview = UsesOwnPreview(*mCropCam, in.previewWidth, in.previewHeight);
    const int32_t rawWidth = mCropCam->rawWidth;
    const int32_t rawHeight = mCropCam->rawHeight;
    mDmapHeight = mCropCam->dmapHeight;
    mDmapWidth = mCropCam->dmapWidth;

    Point2D cropSensor {rawWidth, rawHeight};
    Point2D cropPreview = WindowPreview(*mCropCam, in.previewWidth, in.previewHeight, mCropUseOwnPreview);
    RectifyCropRegion(mCropCam->cropRegion, mCropRect, cropSensor, cropPreview);
    Point2D refSensor {mRefCam->rawWidth, mRefCam->rawHeight};
    Point2D refPreview = WindowPreview(*mRefCam, in.previewWidth, in.previewHeight, mRefUseOwnPreview);
    RectifyCropRegion(mRefCam->cropRegion, mRefRect, refSensor, refPreview);

    const WindowCentre centre = CentreOf(mCropRect, rawWidth, rawHeight);
    /* Saturated values are only stored; the centre limits below refuse them. */
    mOriOffsetX = SaturateToInt32(centre.offsetX);
    mOriOffsetY = SaturateToInt32(centre.offsetY);
    const MatcherInputs inputs = MatcherInputsFor({mCropRect, mOriOffsetX, mOriOffsetY, mDmapWidth, mDmapHeight},
                                                  in.zoom, EndZoomOf(mCalib, mCropId));
    in.centerOffsetX = inputs.centerOffsetX;
    in.centerOffsetY = inputs.centerOffsetY;
    in.zoomRatio = inputs.zoomRatio;
    if (!CentreAccepted(centre, in.macroMode) || !RunMatcher(mArFeatureFunc, in)) {
        return false;
    }
    /* softOrbEnable is read only now: the matcher may set it. */
    if (in.softOrbEnable == SOFT_ORB_ON) {
        const FilterChain chain = [this](OrbInfo &pairs, OrbInfo &kept, std::vector<double> distances) {
            FilterOrb(pairs, kept, std::move(distances));
        };
        RunRansacStage(in, {&mMatcherOrb, &mFilteredOrb, &mRansacedOrb, mHomoMat}, chain);
    }
    DumpYUV();
    return true;
}

} // namespace HalCamera
