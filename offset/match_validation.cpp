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

/* Vertical scale correction when one camera of the pair works on its own preview size instead of the shared one. */
constexpr double OWN_PREVIEW_SCALE = 0.75;

/* Scale tolerances, single-precision constants widened to double: 0.20000000298023224 and 0.30000001192092896. */
constexpr double TOLERANCE_TIGHT = static_cast<double>(0.2f);
constexpr double TOLERANCE_LOOSE = static_cast<double>(0.3f);

/* Matched-point counts (host matcher points) from which each tolerance applies outside macro mode. */
constexpr uint32_t LOOSE_MIN_POINTS = 101;
constexpr uint32_t TIGHT_MIN_POINTS = 51;
constexpr uint32_t TIGHT_MIN_POINTS_APERTURE = 71;

/* Macro mode: a match window within this distance of the sensor centre (|x| + |y|, sensor pixels) needs more points. */
constexpr int64_t MACRO_CENTRE_DISTANCE = 100;
constexpr int32_t MACRO_POINTS_NEAR_CENTRE = 200; /* points must exceed this */
constexpr int32_t MACRO_POINTS_OFF_CENTRE = 100;

constexpr float HALF = 0.5f;

/* IEEE 754 conversions: a projected coordinate beyond the float range becomes an infinity, which is defined here. */
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559, "IEEE 754 floats");

/* Tolerance of the non-macro rule for this point count; 0 when the count is too small for any. */
double NonMacroTolerance(uint32_t points, bool aperture)
{
    if (points >= LOOSE_MIN_POINTS) {
        return TOLERANCE_LOOSE;
    }
    uint32_t tightMin = aperture ? TIGHT_MIN_POINTS_APERTURE : TIGHT_MIN_POINTS;
    return (points >= tightMin) ? TOLERANCE_TIGHT : 0.0;
}

/* Strict comparisons: a deviation equal to the tolerance fails, and so does NaN. */
bool AllBelow(double dS, double dX, double dY, double tolerance)
{
    return dS < tolerance && dX < tolerance && dY < tolerance;
}

} // namespace

bool IsOrbResultValid(const double *homography, const ValidationInputs &inputs)
{
    if (homography == nullptr) {
        return false;
    }
    const double h0 = homography[0];
    const double h4 = homography[4];
    double s = h4;
    if (inputs.refUseOwnPreview) {
        s = h4 * OWN_PREVIEW_SCALE;
    } else if (inputs.cropUseOwnPreview) {
        s = h4 / OWN_PREVIEW_SCALE;
    }
    const double dS = std::fabs(h0 - s);
    const double dX = std::fabs(h0 - 1.0);
    const double dY = std::fabs(s - 1.0);

    if (inputs.macroMode != 0) {
        /* Distance in int64: the magnitude of INT32_MIN and the sum of two magnitudes do not fit int32. */
        const int64_t distance =
            std::llabs(static_cast<int64_t>(inputs.oriOffsetX)) + std::llabs(static_cast<int64_t>(inputs.oriOffsetY));
        const int32_t required =
            (distance < MACRO_CENTRE_DISTANCE) ? MACRO_POINTS_NEAR_CENTRE : MACRO_POINTS_OFF_CENTRE;
        /* The macro rule compares the host's count as a signed value: counts of 2^31 and more fail. */
        const int32_t points = static_cast<int32_t>(inputs.matchedPointsNum);
        return AllBelow(dS, dX, dY, TOLERANCE_LOOSE) && points > required;
    }
    const double tolerance = NonMacroTolerance(inputs.matchedPointsNum, inputs.apertureMode != 0);
    return AllBelow(dS, dX, dY, tolerance);
}

bool GetCenterShift(int width, int height, const double *homography, const ValidationInputs &inputs, float &shiftX,
                    float &shiftY)
{
    if (!IsOrbResultValid(homography, inputs)) {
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
