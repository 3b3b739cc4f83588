/*
 * Matching pass: crop and reference camera, match windows, centre limits, host matcher call.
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

#include "base/tresk_log.h"
#include "match/match_window.h"

namespace HalCamera {
namespace {

/* Offset in sensor pixels scaled to matching-image pixels: product first, single precision, clamped to int32. */
int32_t ToMatchingImage(int32_t offset, uint32_t dmapSize, int32_t windowSize)
{
    float product = static_cast<float>(offset) * static_cast<float>(dmapSize);
    return TruncToInt32(product / static_cast<float>(windowSize));
}

/* Logs a refusal of the centre limits with the centre (saturated to int32) and half the crop camera's raw size. */
void LogCentreRefusal(const WindowCentre &c, CentreLimit limit)
{
    const int32_t logCentreX = SaturateToInt32(c.centreX);
    const int32_t logCentreY = SaturateToInt32(c.centreY);
    if (limit == CentreLimit::MACRO_AXIS_EXCEEDED) {
        TRESK_LOGE("macro center error, center=%d/%d,sensor=%d/%d", logCentreX, logCentreY, c.halfRawWidth,
                   c.halfRawHeight);
    } else if (limit == CentreLimit::SUM_EXCEEDED) {
        TRESK_LOGE("center error, center=%d/%d,sensor=%d/%d", logCentreX, logCentreY, c.halfRawWidth, c.halfRawHeight);
    }
}

/* One camera's window: its sensor, the preview it follows, the fit and the log line. */
WindowFit FitCameraWindow(const CamParam &cam, const FovParamIn &in, bool useOwn, ScalerCropRegion &window)
{
    const Point2D sensor {cam.rawWidth, cam.rawHeight};
    const Point2D preview = WindowPreview(cam, in.previewWidth, in.previewHeight, useOwn);
    return RectifyCropRegion(cam.cropRegion, window, sensor, preview);
}

/*
 * The centre shift projects the centre of the crop camera's matching image as a point of the reference camera's
 * image, and the border filter bounds both points of a pair by the crop image's size: only images of one size make
 * that the reference image's centre and border. With another size the offset would be wrong by the difference of
 * the two centres, so such a frame is not matched. Width first: the first failed check decides.
 */
ImageSizeChecks CheckImageSizes(const CamParam &crop, const CamParam &ref)
{
    ImageSizeChecks sizes {};
    SetChecks(
        sizes.checks,
        MakeCheck(CHECK_IMAGE_WIDTH, ref.dmapWidth, Relation::EQUAL, crop.dmapWidth, ref.dmapWidth == crop.dmapWidth),
        MakeCheck(CHECK_IMAGE_HEIGHT, ref.dmapHeight, Relation::EQUAL, crop.dmapHeight,
                  ref.dmapHeight == crop.dmapHeight));
    sizes.same = FirstFailed(sizes.checks) == nullptr;
    return sizes;
}

void LogImageSizeRefusal(const CamParam &crop, const CamParam &ref)
{
    TRESK_LOGE("%s(): matching images differ in size, crop %ux%u, reference %ux%u", "MainProcess", crop.dmapWidth,
               crop.dmapHeight, ref.dmapWidth, ref.dmapHeight);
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
CentreChecks CheckCentreLimits(const WindowCentre &centre, int32_t macroMode, const MatchingTuning &tuning)
{
    const int64_t absX = (centre.offsetX < 0) ? -centre.offsetX : centre.offsetX;
    const int64_t absY = (centre.offsetY < 0) ? -centre.offsetY : centre.offsetY;
    CentreChecks result {};
    if (macroMode != 0) {
        const double limit = static_cast<double>(tuning.macroAxisLimitPx);
        const bool withinX = absX <= tuning.macroAxisLimitPx;
        const bool withinY = absY <= tuning.macroAxisLimitPx;
        SetChecks(result.checks,
                  MakeCheck(CHECK_CENTRE_X, static_cast<double>(absX), Relation::LESS_EQUAL, limit, withinX),
                  MakeCheck(CHECK_CENTRE_Y, static_cast<double>(absY), Relation::LESS_EQUAL, limit, withinY));
        result.verdict = (withinX && withinY) ? CentreLimit::WITHIN : CentreLimit::MACRO_AXIS_EXCEEDED;
        return result;
    }
    const int64_t sum = absX + absY;
    const bool within = sum <= tuning.centreSumLimitPx;
    SetChecks(result.checks, MakeCheck(CHECK_CENTRE_SUM, static_cast<double>(sum), Relation::LESS_EQUAL,
                                       static_cast<double>(tuning.centreSumLimitPx), within));
    result.verdict = within ? CentreLimit::WITHIN : CentreLimit::SUM_EXCEEDED;
    return result;
}

MatcherInputs MatcherInputsFor(const CropWindow &crop, float zoom, float endZoom, const MatchingTuning &tuning)
{
    MatcherInputs inputs {};
    if (crop.window.width >= 1 && crop.window.height >= 1) {
        inputs.centerOffsetX = ToMatchingImage(crop.offsetX, crop.dmapWidth, crop.window.width);
        inputs.centerOffsetY = ToMatchingImage(crop.offsetY, crop.dmapHeight, crop.window.height);
    }
    inputs.zoomRatio = (std::fabs(endZoom) > tuning.minEndZoom) ? zoom / endZoom : 0.0f;
    return inputs;
}

/* The crop id is 0 or 1 by construction; any other value is treated as an item without a zoom range. */
float EndZoomOf(const CalibInfo &calib, int32_t cropId)
{
    return (cropId >= 0 && cropId < CALIB_ITEM_CAPACITY) ? calib.item[cropId].endZoom : 0.0f;
}

WindowFit RectifyCropRegion(const ScalerCropRegion &crop, ScalerCropRegion &rect, Point2D sensor, Point2D preview)
{
    const WindowFit fit = FitMatchWindow(crop, sensor, preview, rect);
    if (fit == WindowFit::INVALID_SIZE) {
        TRESK_LOGE("%s: invalid sensorHeight(%d) and Width(%d", "RectifyCropRegion", sensor.height, sensor.width);
        return fit;
    }
    if (fit == WindowFit::NO_WINDOW) {
        return fit;
    }
    TRESK_LOGD("crop region before: [%d,%d,%d,%d], after:[%d, %d, %d, %d], sensor[%d, %d], preview[%d, %d]", crop.left,
               crop.top, crop.width, crop.height, rect.left, rect.top, rect.width, rect.height, sensor.width,
               sensor.height, preview.width, preview.height);
    return fit;
}

MatchPlan PlanMatchingPass(const FovParamIn &in, const PlanInputs &inputs, const MatchingTuning &tuning)
{
    MatchPlan plan {};
    plan.curIsCrop = (in.curCam.physicalId == inputs.cropId);
    const CamParam &cropCam = plan.curIsCrop ? in.curCam : in.targetCam;
    const CamParam &refCam = plan.curIsCrop ? in.targetCam : in.curCam;
    plan.refUseOwnPreview = UsesOwnPreview(refCam, in.previewWidth, in.previewHeight, tuning);
    plan.cropUseOwnPreview = UsesOwnPreview(cropCam, in.previewWidth, in.previewHeight, tuning);
    plan.dmapWidth = cropCam.dmapWidth;
    plan.dmapHeight = cropCam.dmapHeight;
    plan.cropWindow = inputs.lastCropWindow;
    plan.refWindow = inputs.lastRefWindow;
    plan.cropFit = FitCameraWindow(cropCam, in, plan.cropUseOwnPreview, plan.cropWindow);
    plan.refFit = FitCameraWindow(refCam, in, plan.refUseOwnPreview, plan.refWindow);
    plan.centre = CentreOf(plan.cropWindow, cropCam.rawWidth, cropCam.rawHeight);
    /* Saturated values are only stored; the centre limits refuse them. */
    plan.oriOffsetX = SaturateToInt32(plan.centre.offsetX);
    plan.oriOffsetY = SaturateToInt32(plan.centre.offsetY);
    const float endZoom = (inputs.calib != nullptr) ? EndZoomOf(*inputs.calib, inputs.cropId) : 0.0f;
    plan.matcher = MatcherInputsFor(
        {plan.cropWindow, plan.oriOffsetX, plan.oriOffsetY, plan.dmapWidth, plan.dmapHeight}, in.zoom, endZoom, tuning);
    plan.centreLimits = CheckCentreLimits(plan.centre, in.macroMode, tuning);
    LogCentreRefusal(plan.centre, plan.centreLimits.verdict);
    plan.imageSizes = CheckImageSizes(cropCam, refCam);
    /* A frame refused by the centre limits says only that. */
    if (plan.centreLimits.verdict == CentreLimit::WITHIN && !plan.imageSizes.same) {
        LogImageSizeRefusal(cropCam, refCam);
    }
    return plan;
}

MatcherCall CallMatcher(TreskMatcher &matcher, FovParamIn &in)
{
    MatcherCall call {};
    if (!matcher) {
        TRESK_LOGE("mArFeatureFunc is None");
        TRESK_LOGE("%s(): DoOrbMatching fail", "MainProcess");
        return call;
    }
    call.called = true;
    call.result = matcher(&in);
    call.succeeded = (call.result == 0);
    if (!call.succeeded) {
        TRESK_LOGE("%s(): DoOrbMatching fail", "MainProcess");
        return call;
    }
    call.matchedPointsNum = in.matchedPointsNum;
    call.matchedKpsNum = in.matchedKpsNum;
    call.softOrbEnable = in.softOrbEnable;
    return call;
}

} // namespace HalCamera
