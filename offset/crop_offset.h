/*
 * Frame offset from the chosen homography and the per-scene offset history; the smoothing of that history is in
 * offset/smoothing.h.
 *
 * A frame's candidate is the centre of the crop camera's match window relative to its sensor centre plus the centre
 * shift of the homography, scaled from matching-image pixels to sensor pixels. Candidates of the current scene are
 * kept in a short history (at most OffsetTuning::historyLength, oldest first), which the smoothing turns into the
 * reported offset. Offsets are in sensor pixels of the crop camera.
 */
#ifndef OFFSET_CROP_OFFSET_H
#define OFFSET_CROP_OFFSET_H

#include <cstdint>
#include <list>

#include "base/check.h"
#include "base/tuning.h"
#include "interface/fov_param.h"
#include "offset/match_validation.h"
#include "offset/smoothing.h"

namespace HalCamera {

/* A scene's history as the trace keeps it: oldest first. */
struct OffsetHistoryCopy {
    int32_t count;
    SensorOffset entries[MAX_HISTORY_LENGTH];
};

/* Names of the offset's checks, as the frame trace carries them. */
inline constexpr const char *CHECK_SOFT_INLIERS = "soft inliers";
inline constexpr const char *CHECK_CANDIDATE_X = "candidate |x|"; /* sensor pixels, must fit int32 */
inline constexpr const char *CHECK_CANDIDATE_Y = "candidate |y|";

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
