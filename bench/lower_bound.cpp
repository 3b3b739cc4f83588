/*
 * Bare projection-and-count loops, the floor the estimator's scoring pass is measured against.
 */
#include "lower_bound.h"

namespace TreskBench {
namespace {

constexpr int32_t BLOCK = 2; /* pairs per block of the paired loop */

inline int32_t Within(const double *h, double x, double y, double bigX, double bigY, double thresholdSquared)
{
    const double w = 1.0 / (h[6] * x + h[7] * y + 1.0);
    const double u = (h[2] + (h[0] * x + h[1] * y)) * w - bigX;
    const double v = (h[5] + (h[3] * x + h[4] * y)) * w - bigY;
    return (u * u + v * v <= thresholdSquared) ? 1 : 0;
}

} // namespace

int32_t CountWithinThreshold(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                             double thresholdSquared)
{
    int32_t within = 0;
    for (int32_t k = 0; k < count; ++k) {
        within += Within(model, pairs.srcX[k], pairs.srcY[k], pairs.dstX[k], pairs.dstY[k], thresholdSquared);
    }
    return within;
}

int32_t CountWithinThresholdPaired(const double *model, const HalCamera::OrbInfo &pairs, int32_t count,
                                   double thresholdSquared)
{
    const double h[9] = {model[0], model[1], model[2], model[3], model[4], model[5], model[6], model[7], 1.0};
    int32_t within[BLOCK] = {0, 0};
    int32_t k = 0;
    for (; k + BLOCK <= count; k += BLOCK) {
        for (int32_t lane = 0; lane < BLOCK; ++lane) {
            within[lane] += Within(h, pairs.srcX[k + lane], pairs.srcY[k + lane], pairs.dstX[k + lane],
                                   pairs.dstY[k + lane], thresholdSquared);
        }
    }
    int32_t total = within[0] + within[1];
    for (; k < count; ++k) {
        total += Within(h, pairs.srcX[k], pairs.srcY[k], pairs.dstX[k], pairs.dstY[k], thresholdSquared);
    }
    return total;
}

} // namespace TreskBench
