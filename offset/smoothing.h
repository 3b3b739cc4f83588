/*
 * The smoothed crop offset of one scene's history: the newest candidate while it is alone, if it passes the test
 * against the calibration and the host's point count; afterwards the mean of the candidates that agree with the
 * newest one, which becomes the scene's stored offset; in every doubtful case that stored offset (the last mean).
 * Offsets are in sensor pixels of the crop camera.
 */
#ifndef OFFSET_SMOOTHING_H
#define OFFSET_SMOOTHING_H

#include <cstdint>
#include <list>
#include <utility>

#include "base/check.h"
#include "base/tuning.h"
#include "interface/fov_param.h"

namespace HalCamera {

/* A crop offset in sensor pixels. */
using OffsetPair = std::pair<int32_t, int32_t>;

/* A crop offset in sensor pixels, as a plain record of the frame trace. */
struct SensorOffset {
    int32_t x;
    int32_t y;
};

inline SensorOffset ToSensorOffset(const OffsetPair &pair)
{
    return {pair.first, pair.second};
}

/* Names of the smoothing's checks, as the frame trace carries them. */
inline constexpr const char *CHECK_CALIB_PRODUCT_X = "calibration product x"; /* sensor pixels squared */
inline constexpr const char *CHECK_CALIB_PRODUCT_Y = "calibration product y";
inline constexpr const char *CHECK_LONE_POINTS = "lone candidate points"; /* host matcher points */
inline constexpr const char *CHECK_AGREEING_ENTRIES = "agreeing entries";

/* What decided a frame's offset. */
enum class OffsetDecision : unsigned char {
    NONE,                     /* not decided: the offset did not run, or the history was empty */
    CLOSE_SWITCH,             /* the close switch: (0, 0), valid */
    IMPLAUSIBLE_HOMOGRAPHY,   /* the chosen matrix failed its plausibility test: stored offset */
    OFFSET_OUT_OF_RANGE,      /* the candidate does not fit int32: stored offset */
    NEWEST,                   /* the lone candidate */
    MEAN,                     /* the mean of the entries that agree with the newest */
    LONE_AGAINST_CALIBRATION, /* the lone candidate points against the calibrated offset: stored offset */
    LONE_TOO_FEW_POINTS,      /* the lone candidate has too few host points: stored offset */
    TOO_FEW_AGREEING,         /* too few entries agree with the newest: stored offset */
};

/* What the smoothing reads besides the history: the lone-candidate test and the agreement count. */
struct SmoothingInputs {
    const CalibInfo *calib = nullptr; /* its count and item[cropId] offsets; null: no calibration */
    int32_t cropId = 0;
    uint32_t matchedPointsNum = 0; /* host matcher points; a lone candidate needs loneMinPoints */
    uint8_t apertureMode = 0;      /* nonzero: agreeCountAperture agreeing entries instead of agreeCount */
};

/* What the smoothing of one history decided; a check's name is null when it was not evaluated. */
struct SmoothingRecord {
    OffsetDecision decision; /* NEWEST, MEAN, a refusal, or NONE for an empty history */
    bool calibrationApplies; /* a lone candidate was tested against the crop id's calibration item */
    Check calibProductX;     /* lone candidate x times calibrated x offset >= calibProductMin */
    Check calibProductY;
    Check lonePoints;  /* host points >= loneMinPoints */
    Check agreement;   /* entries agreeing with the newest >= the count required */
    bool zeroReplaced; /* a measured (0, 0) was reported as (1, 0) */
    SensorOffset storedBefore;
    SensorOffset storedAfter;
};

/*
 * The smoothed offset of a scene's history (newest at the back) into x and y: the stored offset when the history is
 * empty, its lone entry when that passes the test against the calibration, otherwise the mean of the entries within
 * agreeDistancePx per axis of the newest, which also becomes the stored offset. A measured (0, 0) is reported
 * as (1, 0). Returns what it decided and the checks it evaluated.
 */
SmoothingRecord CalcCropOffset(const std::list<OffsetPair> &history, OffsetPair &stored, const SmoothingInputs &inputs,
                               const OffsetTuning &tuning, int &x, int &y);

} // namespace HalCamera

#endif // OFFSET_SMOOTHING_H
