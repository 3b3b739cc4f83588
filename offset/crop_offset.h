/*
 * Frame offset from the chosen homography, the per-scene offset history and the smoothed crop offset.
 *
 * A frame's candidate is the centre of the crop camera's match window relative to its sensor centre plus the centre
 * shift of the homography, scaled from matching-image pixels to sensor pixels. Candidates of the current scene are
 * kept in a short history (at most OffsetTuning::historyLength, oldest first); the reported offset is the newest
 * candidate while it is alone, afterwards the mean of the candidates that agree with the newest one, and in every
 * doubtful case the scene's stored offset (the last mean). Offsets are in sensor pixels of the crop camera.
 */
#ifndef OFFSET_CROP_OFFSET_H
#define OFFSET_CROP_OFFSET_H

#include <cstdint>
#include <list>
#include <utility>

#include "base/check.h"
#include "base/tuning.h"
#include "interface/fov_param.h"
#include "offset/match_validation.h"

namespace HalCamera {

/* A crop offset in sensor pixels. */
using OffsetPair = std::pair<int32_t, int32_t>;

/* A crop offset in sensor pixels, as a plain record of the frame trace. */
struct SensorOffset {
    int32_t x;
    int32_t y;
};

/* A scene's history as the trace keeps it: oldest first. */
struct OffsetHistoryCopy {
    int32_t count;
    SensorOffset entries[MAX_HISTORY_LENGTH];
};

/* Names of the offset's checks, as the frame trace carries them. */
inline constexpr const char *CHECK_SOFT_INLIERS = "soft inliers";
inline constexpr const char *CHECK_CANDIDATE_X = "candidate |x|"; /* sensor pixels, must fit int32 */
inline constexpr const char *CHECK_CANDIDATE_Y = "candidate |y|";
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

/* Why ChooseHomography chose the matrix it chose. */
enum class MatrixReason : unsigned char {
    SOFT_USABLE,         /* software result requested, plausible with enough inliers, use-soft on: SOFT */
    SOFT_NOT_USABLE,     /* software result requested but implausible or with too few inliers: HOST */
    SOFT_NOT_ALLOWED,    /* software result usable, use-soft off: HOST */
    CENTRE_IN_MAIN_TELE, /* no software result, use-soft on, main-tele: CENTRE */
    NO_SOFT_RESULT,      /* no software result, and not use-soft in main-tele: HOST */
};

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

/* What a frame's offset reads besides the history. */
struct FrameOffsetInputs {
    uint32_t isClose = 0;   /* exactly 1: report (0, 0) as valid */
    uint32_t isUseSoft = 0; /* exactly 1: the software homography and matCenter may be chosen */
    uint8_t softOrbEnable = 0;
    int32_t sceneId = 0;
    const double *softHomography = nullptr; /* HOMOGRAPHY_SIZE values each */
    int32_t softInliers = 0;                /* RANSAC inliers behind it; more than softMinInliers needed */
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

/* What a frame's offset decided, with every check on the way; x, y and valid are the frame's result. */
struct OffsetRecord {
    OffsetDecision decision;
    Check deciding;          /* the check that refused the frame's measurement; name null otherwise */
    ValidationRecord soft;   /* the software homography's plausibility */
    Check softInliers;       /* RANSAC inliers > softMinInliers */
    bool softOk;             /* both passed: the software homography is usable */
    HomographySource source; /* the matrix chosen */
    MatrixReason reason;     /* and why */
    bool hasMatrix;          /* the chosen matrix exists; its values below */
    double matrix[HOMOGRAPHY_SIZE];
    CentreShift shift; /* its plausibility and the centre shift, matching-image pixels */
    float deltaX;      /* the shift scaled to sensor pixels */
    float deltaY;
    Check candidateX; /* window centre offset + delta, must fit int32 */
    Check candidateY;
    SensorOffset candidate; /* the measured offset before smoothing, sensor pixels */
    OffsetHistoryCopy historyBefore;
    OffsetHistoryCopy historyAfter;
    SmoothingRecord smoothing;
    SensorOffset storedBefore; /* the scene's stored offset when the frame began */
    int32_t x;                 /* the frame's offset, sensor pixels */
    int32_t y;
    bool valid; /* the frame reports it */
};

/*
 * The frame's offset: chooses and validates the homography, appends the candidate to the scene's history (dropping
 * the oldest when it holds historyLength) and smooths it; falls back to the stored offset when the shift fails or
 * does not fit int32.
 */
OffsetRecord CalcMatchResult(const FrameOffsetInputs &inputs, const ValidationTuning &validationTuning,
                             const OffsetTuning &offsetTuning, std::list<OffsetPair> &history, OffsetPair &stored);

} // namespace HalCamera

#endif // OFFSET_CROP_OFFSET_H
