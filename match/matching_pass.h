/*
 * Matching pass rules besides the windows (match/match_window.h): the crop window's centre, its limits, and the
 * values handed to the host matcher.
 *
 * Window centres and their offsets are in sensor pixels of the crop camera; the centre offset handed to the matcher
 * is in pixels of the crop camera's matching image.
 */
#ifndef MATCH_MATCHING_PASS_H
#define MATCH_MATCHING_PASS_H

#include <cstdint>

#include "interface/fov_param.h"

namespace HalCamera {

/* Centre of a window and its offset from the sensor centre, sensor pixels, integer halves, 64 bits. */
struct WindowCentre {
    int64_t centreX;
    int64_t centreY;
    int32_t halfRawWidth;
    int32_t halfRawHeight;
    int64_t offsetX;
    int64_t offsetY;
};

WindowCentre CentreOf(const ScalerCropRegion &window, int32_t rawWidth, int32_t rawHeight);

enum class CentreLimit {
    WITHIN,
    MACRO_AXIS_EXCEEDED, /* macro mode: |x| or |y| above 500 */
    SUM_EXCEEDED,        /* other modes: |x| + |y| above 800 */
};

/* The limits on the centre offset; any nonzero macroMode selects the per-axis ones. */
CentreLimit CheckCentreLimits(const WindowCentre &centre, int32_t macroMode);

/* The crop camera's match window with its centre offset (sensor pixels) and its matching-image size (pixels). */
struct CropWindow {
    ScalerCropRegion window;
    int32_t offsetX;
    int32_t offsetY;
    uint32_t dmapWidth;
    uint32_t dmapHeight;
};

/* What the library writes into the frame record for the matcher. */
struct MatcherInputs {
    int32_t centerOffsetX; /* matching-image pixels */
    int32_t centerOffsetY;
    float zoomRatio;
};

/*
 * Centre offset scaled to matching-image pixels (single precision, product first, truncated; 0 on both axes for a
 * window narrower or lower than 1 pixel) and zoom / endZoom (0 when |endZoom| <= 0.5).
 */
MatcherInputs MatcherInputsFor(const CropWindow &crop, float zoom, float endZoom);

/* endZoom of the calibration item of `cropId`; 0 for an id outside the item table. */
float EndZoomOf(const CalibInfo &calib, int32_t cropId);

} // namespace HalCamera

#endif // MATCH_MATCHING_PASS_H
