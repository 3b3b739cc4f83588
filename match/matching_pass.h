/*
 * Matching pass rules besides the windows (match/match_window.h): the choice of crop and reference camera, the crop
 * window's centre, its limits, the values handed to the host matcher, and the matcher's call.
 *
 * Window centres and their offsets are in sensor pixels of the crop camera; the centre offset handed to the matcher
 * is in pixels of the crop camera's matching image.
 */
#ifndef MATCH_MATCHING_PASS_H
#define MATCH_MATCHING_PASS_H

#include <cstdint>

#include "base/check.h"
#include "base/tuning.h"
#include "interface/fov_param.h"
#include "interface/tresk_matcher.h"
#include "match/match_window.h"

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
    MACRO_AXIS_EXCEEDED, /* macro mode: |x| or |y| above macroAxisLimitPx */
    SUM_EXCEEDED,        /* other modes: |x| + |y| above centreSumLimitPx */
};

/* Names of the centre-limit checks, as the frame trace carries them; sensor pixels. */
inline constexpr const char *CHECK_CENTRE_SUM = "centre offset |x|+|y|";
inline constexpr const char *CHECK_CENTRE_X = "centre offset |x|";
inline constexpr const char *CHECK_CENTRE_Y = "centre offset |y|";

/* The verdict of the centre limits and the checks behind it: |x| + |y|, or |x| and |y| in macro mode. */
struct CentreChecks {
    CentreLimit verdict;
    CheckList<2> checks;
};

/* The limits on the centre offset; any nonzero macroMode selects the per-axis ones. */
CentreChecks CheckCentreLimits(const WindowCentre &centre, int32_t macroMode, const MatchingTuning &tuning);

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
 * window narrower or lower than 1 pixel) and zoom / endZoom (0 when |endZoom| <= tuning.minEndZoom).
 */
MatcherInputs MatcherInputsFor(const CropWindow &crop, float zoom, float endZoom, const MatchingTuning &tuning);

/* endZoom of the calibration item of `cropId`; 0 for an id outside the item table. */
float EndZoomOf(const CalibInfo &calib, int32_t cropId);

/*
 * Fits the match window of `crop` into `rect` (FitMatchWindow) and logs it: a Debug line with the crop region, the
 * window, the sensor and the preview size, or an Error line for a sensor or preview size below 1.
 */
WindowFit RectifyCropRegion(const ScalerCropRegion &crop, ScalerCropRegion &rect, Point2D sensor, Point2D preview);

/* What the pass reads besides the frame record: the pair's crop id, the calibration and the last frame's windows. */
struct PlanInputs {
    int32_t cropId;                  /* physical id of the crop camera */
    const CalibInfo *calib;          /* the frame's calibration copy: endZoom of the crop item */
    ScalerCropRegion lastCropWindow; /* kept when the crop region gives no window, sensor pixels */
    ScalerCropRegion lastRefWindow;
};

/* Names of the checks that both matching images have one size, matching-image pixels. */
inline constexpr const char *CHECK_IMAGE_WIDTH = "reference image width";
inline constexpr const char *CHECK_IMAGE_HEIGHT = "reference image height";

/* The reference image's width and height against the crop image's; `same` when both agree. */
struct ImageSizeChecks {
    bool same;
    CheckList<2> checks;
};

/* What the pass decides before the matcher runs. */
struct MatchPlan {
    bool curIsCrop;         /* the current camera (curCam) is the crop camera */
    bool refUseOwnPreview;  /* the reference window follows the reference camera's own preview */
    bool cropUseOwnPreview; /* the crop window follows the crop camera's own preview */
    WindowFit cropFit;
    WindowFit refFit;
    ScalerCropRegion cropWindow; /* crop camera's match window, its sensor pixels */
    ScalerCropRegion refWindow;  /* reference camera's match window, its sensor pixels */
    WindowCentre centre;         /* of the crop window, sensor pixels */
    int32_t oriOffsetX;          /* centre offset saturated to int32, sensor pixels */
    int32_t oriOffsetY;
    uint32_t dmapWidth; /* crop camera's matching image, pixels */
    uint32_t dmapHeight;
    MatcherInputs matcher; /* written into the record for the matcher */
    CentreChecks centreLimits;
    ImageSizeChecks imageSizes; /* the matcher is called only for images of one size */
};

/*
 * The plan of one pass over `in`: crop camera (the one whose physical id is the crop id), own-preview choices, both
 * windows (logged by RectifyCropRegion), the centre offset and its limits (an Error line when they are exceeded),
 * the check that both matching images have one size (an Error line when they differ and the centre passed) and the
 * matcher's inputs. Writes nothing into `in`.
 */
MatchPlan PlanMatchingPass(const FovParamIn &in, const PlanInputs &inputs, const MatchingTuning &tuning);

/* The host matcher's call: whether it was present and ran, what it returned and the counts it reported. */
struct MatcherCall {
    bool called;
    int32_t result; /* 0: success; meaningful when called */
    bool succeeded;
    uint32_t matchedPointsNum; /* the record's counts after a successful call */
    uint32_t matchedKpsNum;
    uint8_t softOrbEnable; /* 1: the host asks for the software result */
};

/* Calls the matcher with `in` when there is one; logs "DoOrbMatching fail" unless it returns 0. */
MatcherCall CallMatcher(TreskMatcher &matcher, FovParamIn &in);

} // namespace HalCamera

#endif // MATCH_MATCHING_PASS_H
