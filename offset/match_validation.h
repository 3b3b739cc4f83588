/*
 * Plausibility of a homography between the two matching images, and the shift of the image centre under it.
 *
 * The homography is HOMOGRAPHY_SIZE doubles, row-major (h0 h1 h2 / h3 h4 h5 / h6 h7 h8), mapping matching-image
 * pixels of the reference camera onto the crop camera's. The test reads only the two diagonal scale terms; the
 * shift reads all nine.
 */
#ifndef OFFSET_MATCH_VALIDATION_H
#define OFFSET_MATCH_VALIDATION_H

#include <cstddef>
#include <cstdint>

#include "base/check.h"
#include "base/tuning.h"

namespace HalCamera {

/* What the plausibility test reads besides the matrix: the frame's modes and counts and the matching pass's facts. */
struct ValidationInputs {
    int32_t macroMode = 0;          /* nonzero: the macro rule */
    uint8_t apertureMode = 0;       /* nonzero: higher point counts outside macro mode */
    uint32_t matchedPointsNum = 0;  /* host matcher points behind the matrices */
    bool refUseOwnPreview = false;  /* vertical scale expected ownPreviewScale times h4 */
    bool cropUseOwnPreview = false; /* vertical scale expected h4 / ownPreviewScale */
    int32_t oriOffsetX = 0;         /* crop camera's match window centre from its sensor centre, sensor pixels */
    int32_t oriOffsetY = 0;
};

/*
 * True when the scale terms lie close enough to 1 and to each other for the point count; false for a null matrix.
 * Outside macro mode the tolerance is the loose one from looseMinPoints host points, the tight one from
 * tightMinPoints (tightMinPointsAperture in aperture mode), none below; in macro mode the loose one, with more than
 * macroPointsNearCentre points when the window centre lies nearer than macroCentreDistancePx to the sensor centre
 * and more than macroPointsOffCentre otherwise (fields of the validation tuning).
 */
bool IsOrbResultValid(const double *homography, const ValidationInputs &inputs, const ValidationTuning &tuning);

/* Names of the plausibility checks, as the frame trace carries them. */
inline constexpr const char *CHECK_MATRIX_PRESENT = "homography present";
inline constexpr const char *CHECK_HOST_POINTS = "host points";
inline constexpr const char *CHECK_SCALE_DIFFERENCE = "scale difference";       /* |h0 - vertical scale| */
inline constexpr const char *CHECK_HORIZONTAL_SCALE = "horizontal scale error"; /* |h0 - 1| */
inline constexpr const char *CHECK_VERTICAL_SCALE = "vertical scale error";     /* |vertical scale - 1| */
inline constexpr const char *CHECK_MACRO_POINTS = "macro points";

/*
 * Checks of one matrix: the point count first outside macro mode, then the three scale checks; the point count last
 * in macro mode. ValidateHomography sets them with SetChecks, which does not compile a path with more.
 */
constexpr size_t SCALE_CHECKS = 3;
constexpr int32_t VALIDATION_CHECK_CAPACITY = 1 + static_cast<int32_t>(SCALE_CHECKS);

/* What the plausibility test of one matrix evaluated. */
struct ValidationRecord {
    bool evaluated;              /* false: no matrix (the one check says so) */
    bool macro;                  /* the macro rule applied */
    double tolerance;            /* scale tolerance applied; 0: too few points for any */
    int64_t macroCentreDistance; /* macro rule: |x| + |y| of the window centre offset, sensor pixels */
    CheckList<VALIDATION_CHECK_CAPACITY> checks;
    bool plausible; /* every check passed */
};

/* The plausibility test with every check it evaluated; IsOrbResultValid is its verdict. */
ValidationRecord ValidateHomography(const double *homography, const ValidationInputs &inputs,
                                    const ValidationTuning &tuning);

/* The centre shift of one matrix: its plausibility and, when plausible, the shift in matching-image pixels. */
struct CentreShift {
    ValidationRecord validation;
    bool shifted; /* the matrix was plausible and the shift below holds */
    float shiftX;
    float shiftY;
};

/* GetCenterShift as a record, with the same log line. */
CentreShift ShiftImageCentre(int width, int height, const double *homography, const ValidationInputs &inputs,
                             const ValidationTuning &tuning);

/*
 * When the matrix passes IsOrbResultValid: the displacement of the centre of a `width` x `height` image under it, in
 * pixels of that image, written to shiftX and shiftY; true. Otherwise false with the shifts untouched. Logs one
 * Debug line either way.
 */
bool GetCenterShift(int width, int height, const double *homography, const ValidationInputs &inputs,
                    const ValidationTuning &tuning, float &shiftX, float &shiftY);

} // namespace HalCamera

#endif // OFFSET_MATCH_VALIDATION_H
