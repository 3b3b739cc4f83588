/*
 * Match record helpers: clearing (whole, or the pairs a record may hold) and conversion of the host's fixed-point
 * rows.
 */
#include "pairs/orb_info.h"

#include <cstddef>
#include <cstring>

#include "base/fixed_point.h"
#include "securec.h"

namespace HalCamera {
namespace {

/* Two doubles; GCC's and Clang's vector extension rounds each lane like the scalar operation (SSE2, NEON). */
using Lanes2 = double __attribute__((vector_size(2 * sizeof(double))));
using Words2 = uint64_t __attribute__((vector_size(2 * sizeof(uint64_t))));

/* The bits of the double 2^52, whose last significand bit weighs 1. */
constexpr uint64_t TWO_TO_52_BITS = 0x4330000000000000ULL;
constexpr double TWO_TO_52 = 4503599627370496.0;

/*
 * Two unsigned 32-bit values as doubles, exactly: 2^52 + v is a double whose significand holds v in its low bits,
 * and subtracting 2^52 leaves v, as a conversion gives it. The values go from memory to the vector registers
 * directly, instead of through one integer-to-double conversion each (of which the processor does one per cycle).
 */
Lanes2 ValuesOf(uint32_t a, uint32_t b)
{
    const Words2 words = Words2 {a, b} | TWO_TO_52_BITS;
    Lanes2 lanes;
    std::memcpy(&lanes, &words, sizeof(lanes));
    return lanes - TWO_TO_52;
}

void StoreLanes(double *to, Lanes2 lanes)
{
    std::memcpy(to, &lanes, sizeof(lanes));
}

} // namespace

bool ClearOrb(OrbInfo &orb)
{
    return memset_s(&orb, sizeof(orb), 0, sizeof(orb)) == EOK;
}

bool ClearOrbPairs(OrbInfo &orb, int32_t pairs)
{
    const auto count = static_cast<size_t>(PairsWithin(pairs));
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
    const uint32_t rows = HostRowsRead(in.matchedKpsNum);
    orb.matchNum = static_cast<int32_t>(rows);
    /* Sized once, so that each distance is a plain store rather than a push_back that rereads the list's end. */
    const size_t first = distances.size();
    distances.resize(first + rows);
    double *distance = distances.data() + first;
    uint32_t i = 0;
    for (; i + 1U < rows; i += 2U) {
        const KpPair &a = in.kpPairs[i];
        const KpPair &b = in.kpPairs[i + 1U];
        StoreLanes(orb.srcX + i, ValuesOf(a.firstX, b.firstX) * PIXELS_PER_FIXED_POINT_UNIT);
        StoreLanes(orb.srcY + i, ValuesOf(a.firstY, b.firstY) * PIXELS_PER_FIXED_POINT_UNIT);
        StoreLanes(orb.dstX + i, ValuesOf(a.secondX, b.secondX) * PIXELS_PER_FIXED_POINT_UNIT);
        StoreLanes(orb.dstY + i, ValuesOf(a.secondY, b.secondY) * PIXELS_PER_FIXED_POINT_UNIT);
        StoreLanes(distance + i, ValuesOf(a.distance, b.distance));
    }
    for (; i < rows; ++i) {
        const KpPair &row = in.kpPairs[i];
        orb.srcX[i] = static_cast<double>(row.firstX) * PIXELS_PER_FIXED_POINT_UNIT;
        orb.srcY[i] = static_cast<double>(row.firstY) * PIXELS_PER_FIXED_POINT_UNIT;
        orb.dstX[i] = static_cast<double>(row.secondX) * PIXELS_PER_FIXED_POINT_UNIT;
        orb.dstY[i] = static_cast<double>(row.secondY) * PIXELS_PER_FIXED_POINT_UNIT;
        distance[i] = static_cast<double>(row.distance);
    }
}

} // namespace HalCamera
