/*
 * Match record helpers: clearing and conversion of the host's fixed-point rows.
 */
#include "match/orb_info.h"

#include "securec.h"

namespace HalCamera {
namespace {

constexpr double FIXED_POINT_TO_PIXEL = 0.0078125; /* 1/128 pixel per unit: 7 fractional bits, exact in double */

} // namespace

bool ClearOrb(OrbInfo &orb)
{
    return memset_s(&orb, sizeof(orb), 0, sizeof(orb)) == EOK;
}

void ConvertHostRows(const FovParamIn &in, OrbInfo &orb, std::vector<double> &distances)
{
    /* The host promises at most KP_PAIR_CAPACITY rows; a larger count must not read past the table. */
    const uint32_t rows = std::min(in.matchedKpsNum, KP_PAIR_CAPACITY);
    orb.matchNum = static_cast<int32_t>(rows);
    for (uint32_t i = 0; i < rows; ++i) {
        const KpPair &row = in.kpPairs[i];
        orb.srcX[i] = static_cast<double>(row.firstX) * FIXED_POINT_TO_PIXEL;
        orb.srcY[i] = static_cast<double>(row.firstY) * FIXED_POINT_TO_PIXEL;
        orb.dstX[i] = static_cast<double>(row.secondX) * FIXED_POINT_TO_PIXEL;
        orb.dstY[i] = static_cast<double>(row.secondY) * FIXED_POINT_TO_PIXEL;
        distances.push_back(static_cast<double>(row.distance));
    }
}

} // namespace HalCamera
