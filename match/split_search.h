// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Split search of the filter chain: the between-class variance (Otsu) search over a list in ascending order,
 * evaluated only at a few fixed split fractions, and the value at the winning split.
 *
 * The descriptor and disparity filters search their lists without sorting copies of doubles where the values are
 * the host's fixed point: descriptor distances that are whole numbers below 1024 are counted per value, and
 * displacements that are multiples of 1/128 pixel are sorted as integers in two radix passes. Such lists hold no
 * NaN and no -0, so values that compare equal have equal bits and the counted or sorted values are exactly the list
 * a comparison sort gives; and every addition of the search's sums is exact (multiples of 1/128 far below 2^53
 * units), so those sums are computed in integers and give the very bits of the floating-point sums in index order.
 * Any other list is copied and sorted by comparison, NaN last.
 */
#ifndef MATCH_SPLIT_SEARCH_H
#define MATCH_SPLIT_SEARCH_H

#include <cstdint>
#include <vector>

#include "pairs/orb_info.h"

namespace HalCamera {

/*
 * The search over `sorted` (ascending) at the `count` fractions start, start + 0.1, ... (single precision).
 * Returns the value at the winning split, the first value when no split wins or count < 1, and 0 for an empty list.
 */
double MaxVarianceSplit(const std::vector<double> &sorted, float start, int count);

/* MaxVarianceSplit over `values` in ascending order (the descriptor filter's distances, host units). */
double SplitOfValues(const std::vector<double> &values, float start, int count);

/* Signed displacement of pair i, first point minus second, along y when `vertical` else x; matching-image pixels. */
inline double PairDisplacement(const OrbInfo &pairs, int32_t i, bool vertical)
{
    return vertical ? pairs.srcY[i] - pairs.dstY[i] : pairs.srcX[i] - pairs.dstX[i];
}

/* MaxVarianceSplit over the displacements of pairs 0 .. pairs - 1 of `in` in ascending order (disparity filter). */
double SplitOfDisplacements(const OrbInfo &in, int32_t pairs, bool vertical, float start, int count);

} // namespace HalCamera

#endif // MATCH_SPLIT_SEARCH_H
