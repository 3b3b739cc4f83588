/*
 * Fixed-capacity record of matched keypoint pairs, structure of arrays, coordinates in matching-image pixels.
 */
#ifndef MATCH_ORB_INFO_H
#define MATCH_ORB_INFO_H

#include <cstdint>
#include <vector>

#include "interface/fov_param.h"

namespace HalCamera {

constexpr int32_t ORB_CAPACITY = 1600;

/* Pair i is (srcX[i], srcY[i]) -> (dstX[i], dstY[i]); entries from matchNum on carry no meaning. */
struct OrbInfo {
    int32_t matchNum;
    double srcX[ORB_CAPACITY];
    double srcY[ORB_CAPACITY];
    double dstX[ORB_CAPACITY];
    double dstY[ORB_CAPACITY];
};

/* Sets every byte of the record to zero: the empty state. */
void ClearOrb(OrbInfo &orb);

/* Copies the pairs whose keep[i] is nonzero, in order, to the front of out and sets out.matchNum. */
template <typename MaskT> void CompactOrb(const OrbInfo &in, const MaskT *keep, OrbInfo &out)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < in.matchNum; ++i) {
        if (keep[i] == 1) {
            out.srcX[kept] = in.srcX[i];
            out.srcY[kept] = in.srcY[i];
            out.dstX[kept] = in.dstX[i];
            out.dstY[kept] = in.dstY[i];
            ++kept;
        }
    }
    out.matchNum = kept;
}

/*
 * Converts the host rows (1/128-pixel fixed point) into pixel pairs and appends each row's descriptor distance.
 * At most ORB_CAPACITY rows are converted.
 */
void ConvertHostRows(const FovParamIn &in, OrbInfo &orb, std::vector<double> &distances);

} // namespace HalCamera

#endif // MATCH_ORB_INFO_H
