/*
 * Plausibility of a homography between the two matching images, and the shift of the image centre under it.
 *
 * The homography is 9 doubles, row-major (h0 h1 h2 / h3 h4 h5 / h6 h7 h8), mapping matching-image pixels of one
 * camera onto the other's. The test reads only the two diagonal scale terms; the shift reads all nine.
 */
#include "offset/match_validation.h"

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

/* Tolerance of the non-macro rule for this point count; 0 when the count is too small for any. */
double NonMacroTolerance(uint32_t points, bool aperture, const ValidationTuning &tuning)
{
    if (points >= tuning.looseMinPoints) {
        return tuning.looseTolerance;
    }
    uint32_t tightMin = aperture ? tuning.tightMinPointsAperture : tuning.tightMinPoints;
    return (points >= tightMin) ? tuning.tightTolerance : 0.0;
}

/* Strict comparisons: a deviation equal to the tolerance fails, and so does NaN. */
bool AllBelow(double dS, double dX, double dY, double tolerance)
{
    return dS < tolerance && dX < tolerance && dY < tolerance;
}

} // namespace

bool IsOrbResultValid(const double *homography, const ValidationInputs &inputs, const ValidationTuning &tuning)
{
    if (homography == nullptr) {
        return false;
    }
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

    if (inputs.macroMode != 0) {
        /* Distance in int64: the magnitude of INT32_MIN and the sum of two magnitudes do not fit int32. */
        const int64_t distance =
            std::llabs(static_cast<int64_t>(inputs.oriOffsetX)) + std::llabs(static_cast<int64_t>(inputs.oriOffsetY));
        const int32_t required =
            (distance < tuning.macroCentreDistancePx) ? tuning.macroPointsNearCentre : tuning.macroPointsOffCentre;
        /* The macro rule compares the host's count as a signed value: counts of 2^31 and more fail. */
        const int32_t points = static_cast<int32_t>(inputs.matchedPointsNum);
        return AllBelow(dS, dX, dY, tuning.looseTolerance) && points > required;
    }
    const double tolerance = NonMacroTolerance(inputs.matchedPointsNum, inputs.apertureMode != 0, tuning);
    return AllBelow(dS, dX, dY, tolerance);
}

bool GetCenterShift(int width, int height, const double *homography, const ValidationInputs &inputs,
                    const ValidationTuning &tuning, float &shiftX, float &shiftY)
{
    if (!IsOrbResultValid(homography, inputs, tuning)) {
        TRESK_LOGD("%s: invalid orb result", "GetCenterShift");
        return false;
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
    shiftX = xf / wf - cx;
    shiftY = yf / wf - cy;
    TRESK_LOGD("%s, Orb matchedPoints=%d, w/h=%d/%d, offset=%f/%f", "GetCenterShift",
               static_cast<int32_t>(inputs.matchedPointsNum), width, height, static_cast<double>(shiftX),
               static_cast<double>(shiftY));
    return true;
}

} // namespace HalCamera
