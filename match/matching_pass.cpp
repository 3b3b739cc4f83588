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
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"

namespace HalCamera {
namespace {

constexpr float ASPECT_TOLERANCE = 0.1f;      /* own preview aspect must differ at least this much (width/height) */
constexpr float MIN_END_ZOOM = 0.5f;          /* an |endZoom| at or below this gives zoom ratio 0 */
constexpr int64_t MACRO_AXIS_LIMIT = 500;     /* sensor pixels, per axis, macro mode */
constexpr int64_t CENTRE_SUM_LIMIT = 800;     /* sensor pixels, |x| + |y|, other modes */
constexpr uint8_t SOFT_ORB_ON = 1;            /* softOrbEnable value that runs the RANSAC stage */
constexpr int32_t HOMOGRAPHY_SIZE = 9;        /* entries of a 3 x 3 matrix */
constexpr long long NANOS_PER_MICRO = 1000LL; /* nanoseconds per microsecond */

constexpr int64_t BLOCK_SIZE = 8;                     /* sensor pixels: the window is made of 8 x 8 blocks */
constexpr double PER_BLOCK = 0.125;                   /* 1 / BLOCK_SIZE */
constexpr int64_t ROUND_UP_BLOCK = 7;                 /* BLOCK_SIZE - 1: added before truncation to round up */
constexpr int64_t HALF_BLOCK = 4;                     /* BLOCK_SIZE / 2: half the window per block, in pixels */
constexpr int64_t ALIGN_X = 4;                        /* sensor pixels: horizontal alignment of the window centre */
constexpr double PER_ALIGN_X = 0.25;                  /* 1 / ALIGN_X */
constexpr int64_t ALIGN_Y = 2;                        /* sensor pixels: vertical alignment of the window centre */
constexpr double PER_ALIGN_Y = 0.5;                   /* 1 / ALIGN_Y */
constexpr float HALF = 0.5f;                          /* crop centre = left + width * HALF */
constexpr double SIZE_ROUNDING = 1.0;                 /* added to the scaled size before truncation */
constexpr double TRUNC_LIMIT = 4611686018427387904.0; /* 2^62: magnitude bound for double-to-int64 truncation */

/* Truncates toward zero; values beyond +-2^62 (unreachable from int32 inputs) clamp there and NaN gives 0. */
int64_t TruncToInt64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int64_t>(std::fmax(-TRUNC_LIMIT, std::fmin(TRUNC_LIMIT, value)));
}

int32_t SaturateToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

/* Truncates a single-precision value toward zero, saturating at the int32 range. */
int32_t TruncToInt32(float value)
{
    return SaturateToInt32(TruncToInt64(static_cast<double>(value)));
}

/* The camera's own preview replaces the global one only when both are valid and their aspects differ. */
bool UsesOwnPreview(const FovParamIn &in, const CamParam &cam)
{
    if (cam.hasOwnPreview == 0 || in.previewHeight < 1 || in.previewWidth < 1 || cam.ownPreviewHeight < 1 ||
        cam.ownPreviewWidth < 1) {
        return false;
    }
    float globalAspect = static_cast<float>(in.previewWidth) / static_cast<float>(in.previewHeight);
    float ownAspect = static_cast<float>(cam.ownPreviewWidth) / static_cast<float>(cam.ownPreviewHeight);
    return !(std::fabs(globalAspect - ownAspect) < ASPECT_TOLERANCE);
}

Point2D PreviewOf(const FovParamIn &in, const CamParam &cam, bool useOwn)
{
    return useOwn ? Point2D {cam.ownPreviewWidth, cam.ownPreviewHeight} : Point2D {in.previewWidth, in.previewHeight};
}

/* Centre of the crop window and its offset from the sensor centre, sensor pixels, integer halves. */
struct WindowCentre {
    int64_t centreX;
    int64_t centreY;
    int32_t halfRawWidth;
    int32_t halfRawHeight;
    int64_t offsetX;
    int64_t offsetY;
};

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

/*
 * Limits on the window centre's offset from the sensor centre. A centre or offset outside the int32 range exceeds
 * every limit by far, so the 64-bit comparison refuses it as well.
 */
bool CentreWithinLimits(const FovParamIn &in, const WindowCentre &c)
{
    const int32_t logCentreX = SaturateToInt32(c.centreX);
    const int32_t logCentreY = SaturateToInt32(c.centreY);
    const int64_t absX = (c.offsetX < 0) ? -c.offsetX : c.offsetX;
    const int64_t absY = (c.offsetY < 0) ? -c.offsetY : c.offsetY;
    if (in.macroMode != 0) {
        if (absX > MACRO_AXIS_LIMIT || absY > MACRO_AXIS_LIMIT) {
            TRESK_LOGE("macro center error, center=%d/%d,sensor=%d/%d", logCentreX, logCentreY, c.halfRawWidth,
                       c.halfRawHeight);
            return false;
        }
    } else if (absX + absY > CENTRE_SUM_LIMIT) {
        TRESK_LOGE("center error, center=%d/%d,sensor=%d/%d", logCentreX, logCentreY, c.halfRawWidth, c.halfRawHeight);
        return false;
    }
    return true;
}

/* Offset in sensor pixels scaled to matching-image pixels: product first, single precision, clamped to int32. */
int32_t ToMatchingImage(int32_t offset, uint32_t dmapSize, int32_t windowSize)
{
    float product = static_cast<float>(offset) * static_cast<float>(dmapSize);
    return TruncToInt32(product / static_cast<float>(windowSize));
}

bool RunMatcher(TreskAlgo::Matcher &matcher, FovParamIn &in)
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

/* Crop size scaled onto the preview-shaped sensor area (baseSize, sensor pixels), plus one, truncated. */
int64_t ScaledSize(int64_t baseSize, int32_t cropSize, int32_t sensorSize)
{
    const float fraction = static_cast<float>(cropSize) / static_cast<float>(sensorSize);
    return TruncToInt64(static_cast<double>(baseSize) * static_cast<double>(fraction) + SIZE_ROUNDING);
}

/* Crop centre (single precision, truncated) aligned down to a multiple of `align` sensor pixels. */
int64_t AlignedCentre(int32_t start, int32_t size, int64_t align, double perAlign)
{
    const float centre = static_cast<float>(size) * HALF + static_cast<float>(start);
    return align * TruncToInt64(static_cast<double>(TruncToInt64(static_cast<double>(centre))) * perAlign);
}

/* Window size in blocks: rounded up unless that pushes the window past the sensor's far edge, else rounded down. */
int64_t BlockUnits(int64_t size, int64_t alignedCentre, int32_t sensorSize)
{
    const int64_t roundedUp = TruncToInt64(static_cast<double>(size + ROUND_UP_BLOCK) * PER_BLOCK);
    if (alignedCentre + HALF_BLOCK * roundedUp > sensorSize) {
        return TruncToInt64(static_cast<double>(size) * PER_BLOCK);
    }
    return roundedUp;
}

/* Near edge of a window of `units` blocks around the aligned centre; never below 0 and not shifted back. */
int32_t WindowStart(int64_t alignedCentre, int64_t units)
{
    const int64_t start = alignedCentre - HALF_BLOCK * units;
    return (start > 0) ? SaturateToInt32(start) : 0;
}

/* Centre offset in matching-image pixels and zoom ratio, written into the record before the matcher runs. */
void WriteMatcherInputs(TreskAlgo &algo, FovParamIn &in)
{
    if (algo.mCropRect.width >= 1 && algo.mCropRect.height >= 1) {
        in.centerOffsetX = ToMatchingImage(algo.mOriOffsetX, algo.mDmapWidth, algo.mCropRect.width);
        in.centerOffsetY = ToMatchingImage(algo.mOriOffsetY, algo.mDmapHeight, algo.mCropRect.height);
    } else {
        in.centerOffsetX = 0;
        in.centerOffsetY = 0;
    }
    /* The crop id is 0 or 1 by construction; any other value is treated as an item without a zoom range. */
    const bool itemExists = (algo.mCropId >= 0 && algo.mCropId < CALIB_ITEM_CAPACITY);
    const float endZoom = itemExists ? algo.mCalib.item[algo.mCropId].endZoom : 0.0f;
    in.zoomRatio = (std::fabs(endZoom) > MIN_END_ZOOM) ? in.zoom / endZoom : 0.0f;
}

/* The software result: fresh records and matrix, the RANSAC stage, and its duration in microseconds. */
void RunRansacStage(TreskAlgo &algo, FovParamIn &in)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        algo.mHomoMat[i] = 0.0;
    }
    (void)ClearOrb(algo.mFilteredOrb);
    (void)ClearOrb(algo.mRansacedOrb);
    algo.FilterByRansac(in, algo.mMatcherOrb, algo.mFilteredOrb, algo.mRansacedOrb, {});
    const auto t1 = std::chrono::steady_clock::now();
    const long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    const auto micros = static_cast<unsigned long long>(nanos / NANOS_PER_MICRO);
    TRESK_LOGI("ransac process time elapse %lluus, Hmat:[%f,%f,%f,%f,%f,%f,%f,%f,%f]", micros, algo.mHomoMat[0],
               algo.mHomoMat[1], algo.mHomoMat[2], algo.mHomoMat[3], algo.mHomoMat[4], algo.mHomoMat[5],
               algo.mHomoMat[6], algo.mHomoMat[7], algo.mHomoMat[8]);
}

} // namespace

/* Match window: the crop region mapped onto the largest preview-shaped area of the sensor, in whole 8 x 8 blocks. */
void TreskAlgo::RectifyCropRegion(ScalerCropRegion &crop, ScalerCropRegion &rect, Point2D &sensor, Point2D &preview)
{
    if (sensor.height < 1 || sensor.width < 1 || preview.height < 1 || preview.width < 1) {
        TRESK_LOGE("%s: invalid sensorHeight(%d) and Width(%d", "RectifyCropRegion", sensor.height, sensor.width);
        rect.left = crop.left;
        rect.top = crop.top;
        rect.width = crop.width;
        rect.height = crop.height;
        return;
    }
    const double scaleW = static_cast<double>(preview.width) / static_cast<double>(sensor.width);
    const double scaleH = static_cast<double>(preview.height) / static_cast<double>(sensor.height);
    const double scale = (scaleW > scaleH) ? scaleW : scaleH;
    /* Largest preview-shaped area inside the sensor, in whole blocks, sensor pixels. */
    const int64_t baseW = BLOCK_SIZE * TruncToInt64(static_cast<double>(preview.width) / scale * PER_BLOCK);
    const int64_t baseH = BLOCK_SIZE * TruncToInt64(static_cast<double>(preview.height) / scale * PER_BLOCK);
    const int64_t w0 = ScaledSize(baseW, crop.width, sensor.width);
    const int64_t h0 = ScaledSize(baseH, crop.height, sensor.height);
    if (w0 < 0 && h0 < 0) {
        return;
    }
    const int64_t ax = AlignedCentre(crop.left, crop.width, ALIGN_X, PER_ALIGN_X);
    const int64_t ay = AlignedCentre(crop.top, crop.height, ALIGN_Y, PER_ALIGN_Y);
    const int64_t wUnits = BlockUnits(w0, ax, sensor.width);
    const int64_t hUnits = BlockUnits(h0, ay, sensor.height);
    rect.width = SaturateToInt32(BLOCK_SIZE * wUnits);
    rect.height = SaturateToInt32(BLOCK_SIZE * hUnits);
    rect.left = WindowStart(ax, wUnits);
    rect.top = WindowStart(ay, hUnits);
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
    mRefUseOwnPreview = UsesOwnPreview(in, *mRefCam);
    mCropUseOwnPreview = UsesOwnPreview(in, *mCropCam);
    const int32_t rawWidth = mCropCam->rawWidth;
    const int32_t rawHeight = mCropCam->rawHeight;
    mDmapHeight = mCropCam->dmapHeight;
    mDmapWidth = mCropCam->dmapWidth;

    Point2D cropSensor {rawWidth, rawHeight};
    Point2D cropPreview = PreviewOf(in, *mCropCam, mCropUseOwnPreview);
    RectifyCropRegion(mCropCam->cropRegion, mCropRect, cropSensor, cropPreview);
    Point2D refSensor {mRefCam->rawWidth, mRefCam->rawHeight};
    Point2D refPreview = PreviewOf(in, *mRefCam, mRefUseOwnPreview);
    RectifyCropRegion(mRefCam->cropRegion, mRefRect, refSensor, refPreview);

    const WindowCentre centre = CentreOf(mCropRect, rawWidth, rawHeight);
    /* Saturated values are only stored; the centre limits below refuse them. */
    mOriOffsetX = SaturateToInt32(centre.offsetX);
    mOriOffsetY = SaturateToInt32(centre.offsetY);
    WriteMatcherInputs(*this, in);
    if (!CentreWithinLimits(in, centre) || !RunMatcher(mArFeatureFunc, in)) {
        return false;
    }
    /* softOrbEnable is read only now: the matcher may set it. */
    if (in.softOrbEnable == SOFT_ORB_ON) {
        RunRansacStage(*this, in);
    }
    DumpYUV();
    return true;
}

} // namespace HalCamera
