/*
 * Match windows: the part of a camera's crop region, in that camera's sensor pixels, that its matching image shows.
 *
 * The window is the crop region scaled onto the largest preview-shaped area of the sensor, in whole 8 x 8 blocks,
 * centred on the crop centre aligned to 4 sensor pixels horizontally and 2 vertically. These functions only
 * compute; the matching pass logs. The host's MatchWindowFor (interface/match_window.h) is built from them too.
 */
#ifndef MATCH_MATCH_WINDOW_H
#define MATCH_MATCH_WINDOW_H

#include <cstdint>

#include "base/tuning.h"
#include "interface/fov_param.h"

namespace HalCamera {

/*
 * The camera's own preview replaces the global one only when the camera has one, both sizes are at least 1 x 1
 * and their aspects (width / height, single precision) differ by tuning.ownPreviewAspectDifference or more.
 */
bool UsesOwnPreview(const CamParam &cam, int32_t previewWidth, int32_t previewHeight, const MatchingTuning &tuning);

/* The preview size, in pixels, that the camera's window follows: its own when useOwn, else the global one. */
Point2D WindowPreview(const CamParam &cam, int32_t previewWidth, int32_t previewHeight, bool useOwn);

/*
 * Window size in 8-pixel blocks for a scaled size `size` (sensor pixels): rounded up, unless a window of that many
 * blocks around `alignedCentre` would end past `sensorSize` (the far edge), then rounded down. A window ending
 * exactly on the sensor edge keeps the rounded-up size.
 */
int64_t BlockUnits(int64_t size, int64_t alignedCentre, int32_t sensorSize);

enum class WindowFit {
    FITTED,       /* rect holds the window */
    INVALID_SIZE, /* a sensor or preview size below 1: rect is the crop region itself */
    NO_WINDOW,    /* both scaled sizes below 0 (a -1 x -1 crop still scales to 0 x 0): rect was not written */
};

/*
 * Writes the window of `crop` (sensor pixels) into `rect` for a sensor of `sensor` pixels and a preview of `preview`
 * pixels. The near edges are clamped at 0 without shifting the window back; the far edges are limited only by the
 * rounding choice of BlockUnits.
 */
WindowFit FitMatchWindow(const ScalerCropRegion &crop, Point2D sensor, Point2D preview, ScalerCropRegion &rect);

/* Conversions shared with the centre offset: each truncates toward zero and saturates instead of overflowing. */
int32_t SaturateToInt32(int64_t value);
/* Values beyond +-2^62 (unreachable from int32 inputs) clamp there; NaN gives 0. */
int64_t TruncToInt64(double value);
int32_t TruncToInt32(float value);

} // namespace HalCamera

#endif // MATCH_MATCH_WINDOW_H
