/*
 * One minimal sample of the homography RANSAC in vector lanes, as the draws (sample_draw.cpp), the exact fit
 * (homography_model.cpp) and its shortcut (split_fit.cpp) pass it on: lane 0 holds a first point's coordinate, lane 1
 * the second point's. Internal to the estimator.
 */
#ifndef RANSAC_SAMPLE_LANES_H
#define RANSAC_SAMPLE_LANES_H

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "pairs/orb_info.h"
#include "ransac/homography_model.h"
#include "ransac/lanes.h"

namespace HalCamera {

/* Linear system of the exact fit: two rows per pair, for h0 .. h7; h8, fixed at 1, is model entry SYSTEM_ROWS. */
constexpr int32_t SYSTEM_ROWS = 2 * RANSAC_SAMPLE_SIZE;
constexpr double PIVOT_EPSILON = DBL_EPSILON; /* 2^-52: smaller pivots count as zero */

using LaneMask2 = decltype(Lanes2 {} < Lanes2 {}); /* per lane all ones (true) or zero */

/* |v| per lane by clearing the sign bit, without a branch or a call. */
inline Lanes2 Magnitudes(const Lanes2 &values)
{
    LaneMask2 bits;
    std::memcpy(&bits, &values, sizeof(bits));
    const LaneMask2 magnitudeBits = {INT64_MAX, INT64_MAX};
    bits &= magnitudeBits;
    Lanes2 magnitudes;
    std::memcpy(&magnitudes, &bits, sizeof(magnitudes));
    return magnitudes;
}

/* One sample in lanes: for each slot, lane 0 holds the first point's coordinate and lane 1 the second point's. */
struct SampleLanes {
    Lanes2 x[RANSAC_SAMPLE_SIZE];
    Lanes2 y[RANSAC_SAMPLE_SIZE];
};

inline SampleLanes ToLanes(const modelPairs &sample)
{
    SampleLanes lanes;
    for (int32_t j = 0; j < RANSAC_SAMPLE_SIZE; ++j) {
        lanes.x[j] = Lanes2 {sample.srcX[j], sample.dstX[j]};
        lanes.y[j] = Lanes2 {sample.srcY[j], sample.dstY[j]};
    }
    return lanes;
}

inline void ToModelPairs(const SampleLanes &lanes, modelPairs &sample)
{
    for (int32_t j = 0; j < RANSAC_SAMPLE_SIZE; ++j) {
        sample.srcX[j] = lanes.x[j][0];
        sample.dstX[j] = lanes.x[j][1];
        sample.srcY[j] = lanes.y[j][0];
        sample.dstY[j] = lanes.y[j][1];
    }
}

/*
 * Draws samples until one passes the check, in lanes, as DrawUsableSample does (sample_draw.cpp). The lanes go to the
 * fit as they are: read back from the arrays of a modelPairs just written pair by pair, they would wait for the
 * stores.
 */
bool DrawUsableLanes(const OrbInfo &pairs, uint64_t *randomState, SampleLanes &lanes);

/* The exact fit through the split system (split_fit.cpp); false, model untouched, when it needs the full elimination.
 */
bool SolveSplit(const SampleLanes &sample, double *model);

} // namespace HalCamera

#endif // RANSAC_SAMPLE_LANES_H
