/*
 * Match windows and the host's window function, in sensor pixels of the window's camera.
 *
 * Host values are not trusted to be in range: sums of host integers are formed in 64 bits and every floating-point
 * value is clamped into the target range before it becomes an integer; for the sizes a camera pipeline delivers
 * every result is the one of plain 32-bit arithmetic.
 */
#include "match/match_window.h"

#include <cmath>
#include <limits>

#include "interface/match_window.h"

namespace HalCamera {
namespace {

constexpr int64_t BLOCK_SIZE = 8;                                   /* sensor pixels: windows are 8 x 8 blocks */
constexpr double PER_BLOCK = 1.0 / static_cast<double>(BLOCK_SIZE); /* exact: a power of two */
constexpr int64_t HALF_BLOCK = BLOCK_SIZE / 2; /* sensor pixels of window on each side of the centre per block */
constexpr int64_t ALIGN_X = 4;                 /* sensor pixels: horizontal alignment of the window centre */
constexpr double PER_ALIGN_X = 1.0 / static_cast<double>(ALIGN_X);
constexpr int64_t ALIGN_Y = 2; /* sensor pixels: vertical alignment of the window centre */
constexpr double PER_ALIGN_Y = 1.0 / static_cast<double>(ALIGN_Y);
constexpr float CROP_CENTRE = 0.5f;    /* crop centre = left + width * CROP_CENTRE, single precision */
constexpr double SIZE_BIAS = 1.0;      /* sensor pixels added to the scaled size before truncation */
constexpr double TRUNC_LIMIT = 0x1p62; /* magnitude bound for double-to-int64 truncation */

/* Crop size scaled onto the preview-shaped sensor area (baseSize, sensor pixels), plus one, truncated. */
int64_t ScaledSize(int64_t baseSize, int32_t cropSize, int32_t sensorSize)
{
    const float fraction = static_cast<float>(cropSize) / static_cast<float>(sensorSize);
    return TruncToInt64(static_cast<double>(baseSize) * static_cast<double>(fraction) + SIZE_BIAS);
}

/* Crop centre (single precision, truncated) aligned down to a multiple of `align` sensor pixels. */
int64_t AlignedCentre(int32_t start, int32_t size, int64_t align, double perAlign)
{
    const float centre = static_cast<float>(size) * CROP_CENTRE + static_cast<float>(start);
    return align * TruncToInt64(static_cast<double>(TruncToInt64(static_cast<double>(centre))) * perAlign);
}

/* Near edge of a window of `units` blocks around the aligned centre; never below 0 and not shifted back. */
int32_t WindowStart(int64_t alignedCentre, int64_t units)
{
    const int64_t start = alignedCentre - HALF_BLOCK * units;
    return (start > 0) ? SaturateToInt32(start) : 0;
}

} // namespace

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

int32_t TruncToInt32(float value)
{
    return SaturateToInt32(TruncToInt64(static_cast<double>(value)));
}

bool UsesOwnPreview(const CamParam &cam, int32_t previewWidth, int32_t previewHeight, const MatchingTuning &tuning)
{
    if (cam.hasOwnPreview == 0 || previewHeight < 1 || previewWidth < 1 || cam.ownPreviewHeight < 1 ||
        cam.ownPreviewWidth < 1) {
        return false;
    }
    float globalAspect = static_cast<float>(previewWidth) / static_cast<float>(previewHeight);
    float ownAspect = static_cast<float>(cam.ownPreviewWidth) / static_cast<float>(cam.ownPreviewHeight);
    return !(std::fabs(globalAspect - ownAspect) < tuning.ownPreviewAspectDifference);
}

Point2D WindowPreview(const CamParam &cam, int32_t previewWidth, int32_t previewHeight, bool useOwn)
{
    return useOwn ? Point2D {cam.ownPreviewWidth, cam.ownPreviewHeight} : Point2D {previewWidth, previewHeight};
}

int64_t BlockUnits(int64_t size, int64_t alignedCentre, int32_t sensorSize)
{
    /* Adding BLOCK_SIZE - 1 before the truncation rounds up. */
    const int64_t roundedUp = TruncToInt64(static_cast<double>(size + BLOCK_SIZE - 1) * PER_BLOCK);
    if (alignedCentre + HALF_BLOCK * roundedUp > sensorSize) {
        return TruncToInt64(static_cast<double>(size) * PER_BLOCK);
    }
    return roundedUp;
}

WindowFit FitMatchWindow(const ScalerCropRegion &crop, Point2D sensor, Point2D preview, ScalerCropRegion &rect)
{
    if (sensor.height < 1 || sensor.width < 1 || preview.height < 1 || preview.width < 1) {
        rect = crop;
        return WindowFit::INVALID_SIZE;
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
        return WindowFit::NO_WINDOW;
    }
    const int64_t ax = AlignedCentre(crop.left, crop.width, ALIGN_X, PER_ALIGN_X);
    const int64_t ay = AlignedCentre(crop.top, crop.height, ALIGN_Y, PER_ALIGN_Y);
    const int64_t wUnits = BlockUnits(w0, ax, sensor.width);
    const int64_t hUnits = BlockUnits(h0, ay, sensor.height);
    rect.width = SaturateToInt32(BLOCK_SIZE * wUnits);
    rect.height = SaturateToInt32(BLOCK_SIZE * hUnits);
    rect.left = WindowStart(ax, wUnits);
    rect.top = WindowStart(ay, hUnits);
    return WindowFit::FITTED;
}

ScalerCropRegion MatchWindowFor(const CamParam &cam, int32_t previewWidth, int32_t previewHeight)
{
    /* The host's windows are those of the shipped library: always its tuning. */
    const bool useOwn = UsesOwnPreview(cam, previewWidth, previewHeight, SHIPPED_TUNING.matching);
    ScalerCropRegion window {};
    (void)FitMatchWindow(cam.cropRegion, {cam.rawWidth, cam.rawHeight},
                         WindowPreview(cam, previewWidth, previewHeight, useOwn), window);
    return window;
}

} // namespace HalCamera
