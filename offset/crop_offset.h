/*
 * Frame offset from the chosen homography, the per-scene offset history and the smoothed crop offset.
 *
 * A frame's candidate is the centre of the crop camera's match window relative to its sensor centre plus the centre
 * shift of the homography, scaled from matching-image pixels to sensor pixels. Candidates of the current scene are
 * kept in a short history (at most 6, oldest first); the reported offset is the newest candidate while it is alone,
 * afterwards the mean of the candidates that agree with the newest one, and in every doubtful case the scene's
 * stored offset (the last mean). Offsets are in sensor pixels of the crop camera.
 */
#ifndef OFFSET_CROP_OFFSET_H
#define OFFSET_CROP_OFFSET_H

#include <cstdint>
#include <list>
#include <utility>

#include "base/tuning.h"
#include "interface/fov_param.h"
#include "offset/match_validation.h"

namespace HalCamera {

/* A crop offset in sensor pixels. */
using OffsetPair = std::pair<int32_t, int32_t>;

/* The homography a frame's offset comes from. */
enum class HomographySource {
    SOFT,   /* the library's RANSAC result */
    HOST,   /* the host matcher's homoMatrix */
    CENTRE, /* the host matcher's matCenter, from the rows near the image centre */
};

/*
 * With softOrbEnable 1: SOFT when the software result is usable (softOk) and allowed (useSoft), else HOST. With any
 * other value: CENTRE when allowed (useSoft) in the MAIN_TELE scene, else HOST.
 */
HomographySource ChooseHomography(uint8_t softOrbEnable, bool softOk, bool useSoft, int32_t sceneId);

/* What the smoothing reads besides the history: the lone-candidate test and the agreement count. */
struct SmoothingInputs {
    const CalibInfo *calib = nullptr; /* its count and item[cropId] offsets; null: no calibration */
    int32_t cropId = 0;
    uint32_t matchedPointsNum = 0; /* host matcher points; a lone candidate needs loneMinPoints (151) */
    uint8_t apertureMode = 0;      /* nonzero: agreeCountAperture (4) agreeing entries instead of agreeCount (2) */
};

/*
 * The smoothed offset of a scene's history (newest at the back) into x and y: the stored offset when the history is
 * empty, its lone entry when that passes the test against the calibration, otherwise the mean of the entries within
 * agreeDistancePx (9) per axis of the newest, which also becomes the stored offset. A measured (0, 0) is reported
 * as (1, 0).
 */
void CalcCropOffset(const std::list<OffsetPair> &history, OffsetPair &stored, const SmoothingInputs &inputs,
                    const OffsetTuning &tuning, int &x, int &y);

/* What a frame's offset reads besides the history. */
struct FrameOffsetInputs {
    uint32_t isClose = 0;   /* exactly 1: report (0, 0) as valid */
    uint32_t isUseSoft = 0; /* exactly 1: the software homography and matCenter may be chosen */
    uint8_t softOrbEnable = 0;
    int32_t sceneId = 0;
    const double *softHomography = nullptr; /* HOMOGRAPHY_SIZE values each */
    int32_t softInliers = 0;                /* RANSAC inliers behind it; more than softMinInliers (30) needed */
    const double *hostHomography = nullptr;
    const double *centreHomography = nullptr;
    ValidationInputs validation; /* also the window centre offset (sensor pixels) the shift is added to */
    int shiftWidth = 0;          /* image size the centre is taken of, crop camera's matching-image pixels */
    int shiftHeight = 0;
    uint32_t cropDmapWidth = 0; /* crop camera's matching image, pixels */
    uint32_t cropDmapHeight = 0;
    int32_t cropWindowWidth = 0; /* crop camera's match window, sensor pixels */
    int32_t cropWindowHeight = 0;
    const CalibInfo *calib = nullptr;
    int32_t cropId = 0;
};

/* A frame's result: the crop offset in sensor pixels and whether it is reported. */
struct FrameOffset {
    int32_t x;
    int32_t y;
    bool valid;
};

/*
 * The frame's offset: chooses and validates the homography, appends the candidate to the scene's history (dropping
 * the oldest when it holds historyLength, 6) and smooths it; falls back to the stored offset when the shift fails or
 * does not fit int32.
 */
FrameOffset CalcMatchResult(const FrameOffsetInputs &inputs, const ValidationTuning &validationTuning,
                            const OffsetTuning &offsetTuning, std::list<OffsetPair> &history, OffsetPair &stored);

} // namespace HalCamera

#endif // OFFSET_CROP_OFFSET_H
