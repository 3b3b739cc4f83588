/*
 * Plausibility of a homography between the two matching images, and the shift of the image centre under it.
 *
 * The homography is 9 doubles, row-major (h0 h1 h2 / h3 h4 h5 / h6 h7 h8), mapping matching-image pixels of one
 * camera onto the other's. The test reads only the two diagonal scale terms; the shift reads all nine.
 */
#include "offset/match_validation.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/tresk_log.h"

namespace HalCamera {
namespace {

constexpr float HALF = 0.5f;

/* IEEE 754 conversions: a projected coordinate beyond the float range becomes an infinity, which is defined here. */
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559, "IEEE 754 floats");

/* The three scale checks against one tolerance; strict comparisons: a deviation equal to it fails, so does NaN. */
std::array<Check, SCALE_CHECKS> ScaleChecks(double dS, double dX, double dY, double tolerance)
{
    return {MakeCheck(CHECK_SCALE_DIFFERENCE, dS, Relation::LESS, tolerance, dS < tolerance),
            MakeCheck(CHECK_HORIZONTAL_SCALE, dX, Relation::LESS, tolerance, dX < tolerance),
            MakeCheck(CHECK_VERTICAL_SCALE, dY, Relation::LESS, tolerance, dY < tolerance)};
}

/* Outside macro mode the point count picks the tolerance: the loose one, the tight one, or none (0). */
Check HostPointsCheck(uint32_t points, bool aperture, const ValidationTuning &tuning, double &tolerance)
{
    if (points >= tuning.looseMinPoints) {
        tolerance = static_cast<double>(tuning.looseTolerance);
        return MakeCheck(CHECK_HOST_POINTS, points, Relation::GREATER_EQUAL, tuning.looseMinPoints, true);
    }
    const uint32_t tightMin = aperture ? tuning.tightMinPointsAperture : tuning.tightMinPoints;
    const bool enough = points >= tightMin;
    tolerance = enough ? static_cast<double>(tuning.tightTolerance) : 0.0;
    return MakeCheck(CHECK_HOST_POINTS, points, Relation::GREATER_EQUAL, tightMin, enough);
}

/* Macro mode: |x| + |y| of the window centre offset, sensor pixels; in int64, where |INT32_MIN| and the sum fit. */
int64_t MacroCentreDistance(const ValidationInputs &inputs)
{
    return std::llabs(static_cast<int64_t>(inputs.oriOffsetX)) + std::llabs(static_cast<int64_t>(inputs.oriOffsetY));
}

/* Macro mode: a point count that depends on the window centre's distance. */
Check MacroPointsCheck(uint32_t matchedPoints, int64_t centreDistance, const ValidationTuning &tuning)
{
    const int32_t required =
        (centreDistance < tuning.macroCentreDistancePx) ? tuning.macroPointsNearCentre : tuning.macroPointsOffCentre;
    /* The macro rule compares the host's count as a signed value: counts of 2^31 and more fail. */
    const int32_t points = static_cast<int32_t>(matchedPoints);
    return MakeCheck(CHECK_MACRO_POINTS, points, Relation::GREATER, required, points > required);
}

} // namespace

ValidationRecord ValidateHomography(const double *homography, const ValidationInputs &inputs,
                                    const ValidationTuning &tuning)
{
    ValidationRecord record {};
    if (homography == nullptr) {
        SetChecks(record.checks, MakeCheck(CHECK_MATRIX_PRESENT, 0.0, Relation::EQUAL, 1.0, false));
        return record;
    }
    record.evaluated = true;
    const double h0 = homography[0];
    const double h4 = homography[4];
    double s = h4;
    if (inputs.refUseOwnPreview) {
        s = h4 * tuning.ownPreviewScale;
    } else if (inputs.cropUseOwnPreview) {
        s = h4 / tuning.ownPreviewScale;
    }
    const double dS = std::fabs(h0 - s);
    const double dX = std::fabs(h0 - 1.0);
    const double dY = std::fabs(s - 1.0);
    record.macro = inputs.macroMode != 0;
    if (record.macro) {
        record.tolerance = static_cast<double>(tuning.looseTolerance);
        record.macroCentreDistance = MacroCentreDistance(inputs);
        SetChecks(record.checks, ScaleChecks(dS, dX, dY, record.tolerance),
                  MacroPointsCheck(inputs.matchedPointsNum, record.macroCentreDistance, tuning));
    } else {
        const Check points =
            HostPointsCheck(inputs.matchedPointsNum, inputs.apertureMode != 0, tuning, record.tolerance);
        SetChecks(record.checks, points, ScaleChecks(dS, dX, dY, record.tolerance));
    }
    record.plausible = FirstFailed(record.checks) == nullptr;
    return record;
}

bool IsOrbResultValid(const double *homography, const ValidationInputs &inputs, const ValidationTuning &tuning)
{
    return ValidateHomography(homography, inputs, tuning).plausible;
}

CentreShift ShiftImageCentre(int width, int height, const double *homography, const ValidationInputs &inputs,
                             const ValidationTuning &tuning)
{
    CentreShift shift {};
    shift.validation = ValidateHomography(homography, inputs, tuning);
    if (!shift.validation.plausible) {
        TRESK_LOGD("%s: invalid orb result", "GetCenterShift");
        return shift;
    }
    /* Image centre in single precision, matching-image pixels. */
    const float cx = static_cast<float>(width) * HALF;
    const float cy = static_cast<float>(height) * HALF;
    const double cxd = static_cast<double>(cx);
    const double cyd = static_cast<double>(cy);

    /* Projection in double with the stored h8; a W of 0 gives an infinite or NaN shift, which the caller rejects. */
    const double x = homography[2] + (homography[0] * cxd + homography[1] * cyd);
    const double y = homography[5] + (homography[3] * cxd + homography[4] * cyd);
    const double w = homography[8] + (homography[6] * cxd + homography[7] * cyd);
    const float xf = static_cast<float>(x);
    const float yf = static_cast<float>(y);
    const float wf = static_cast<float>(w);
    shift.shifted = true;
    shift.shiftX = xf / wf - cx;
    shift.shiftY = yf / wf - cy;
    TRESK_LOGD("%s, Orb matchedPoints=%d, w/h=%d/%d, offset=%f/%f", "GetCenterShift",
               static_cast<int32_t>(inputs.matchedPointsNum), width, height, static_cast<double>(shift.shiftX),
               static_cast<double>(shift.shiftY));
    return shift;
}

bool GetCenterShift(int width, int height, const double *homography, const ValidationInputs &inputs,
                    const ValidationTuning &tuning, float &shiftX, float &shiftY)
{
    const CentreShift shift = ShiftImageCentre(width, height, homography, inputs, tuning);
    if (shift.shifted) {
        shiftX = shift.shiftX;
        shiftY = shift.shiftY;
    }
    return shift.shifted;
}

} // namespace HalCamera
