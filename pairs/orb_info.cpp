/*
 * Match record helpers: clearing (whole, or the pairs a record may hold) and conversion of the host's fixed-point
 * rows.
 */
#include "pairs/orb_info.h"

#include <cstddef>

#include "base/fixed_point.h"
#include "securec.h"

namespace HalCamera {

bool ClearOrb(OrbInfo &orb)
{
    return memset_s(&orb, sizeof(orb), 0, sizeof(orb)) == EOK;
}

bool ClearOrbPairs(OrbInfo &orb, int32_t pairs)
{
    const auto count = static_cast<size_t>(std::max(0, std::min(pairs, ORB_CAPACITY)));
    if (count == static_cast<size_t>(ORB_CAPACITY)) {
        return ClearOrb(orb);
    }
    constexpr size_t HEADER = offsetof(OrbInfo, srcX); /* matchNum and the padding before the arrays */
    const size_t bytes = count * sizeof(double);
    return memset_s(&orb, HEADER, 0, HEADER) == EOK && memset_s(orb.srcX, sizeof(orb.srcX), 0, bytes) == EOK &&
           memset_s(orb.srcY, sizeof(orb.srcY), 0, bytes) == EOK &&
           memset_s(orb.dstX, sizeof(orb.dstX), 0, bytes) == EOK &&
           memset_s(orb.dstY, sizeof(orb.dstY), 0, bytes) == EOK;
}

void ConvertHostRows(const FovParamIn &in, OrbInfo &orb, std::vector<double> &distances)
{
    /* The host promises at most KP_PAIR_CAPACITY rows; a larger count must not read past the table. */
    const uint32_t rows = std::min(in.matchedKpsNum, KP_PAIR_CAPACITY);
    orb.matchNum = static_cast<int32_t>(rows);
    for (uint32_t i = 0; i < rows; ++i) {
        const KpPair &row = in.kpPairs[i];
        orb.srcX[i] = static_cast<double>(row.firstX) * PIXELS_PER_FIXED_POINT_UNIT;
        orb.srcY[i] = static_cast<double>(row.firstY) * PIXELS_PER_FIXED_POINT_UNIT;
        orb.dstX[i] = static_cast<double>(row.secondX) * PIXELS_PER_FIXED_POINT_UNIT;
        orb.dstY[i] = static_cast<double>(row.secondY) * PIXELS_PER_FIXED_POINT_UNIT;
        distances.push_back(static_cast<double>(row.distance));
    }
}

} // namespace HalCamera
