// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Match filter chain: border, descriptor-distance and disparity filters with data-driven cut-offs.
 *
 * Coordinates and displacements are in matching-image pixels; descriptor distances are the host's, unscaled.
 * The cut-offs come from the split search (match/split_search.h), a between-class variance (Otsu) search evaluated
 * only at a few fixed split fractions of the values in ascending order.
 */
#include "match/match_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/tresk_log.h"
#include "match/split_search.h"

namespace HalCamera {
namespace {

/* Two doubles; GCC's and Clang's vector extension compares each lane like the scalar comparison (SSE2, NEON). */
using Lanes2 = double __attribute__((vector_size(2 * sizeof(double))));
constexpr int32_t LANES = 2;

/* The border of the matching image, pixels: a coordinate is inside when in [margin, limit] (NaN is not). */
struct Border {
    double margin;
    double limitX;
    double limitY;
};

/* 1 when value lies in [margin, limit], else 0 (a NaN does not); both tests are made, without a branch. */
unsigned WithinBorder(double value, double margin, double limit)
{
    return static_cast<unsigned>(value >= margin) & static_cast<unsigned>(value <= limit);
}

bool PairInside(const OrbInfo &in, int32_t i, const Border &b)
{
    return (WithinBorder(in.srcX[i], b.margin, b.limitX) & WithinBorder(in.srcY[i], b.margin, b.limitY) &
            WithinBorder(in.dstX[i], b.margin, b.limitX) & WithinBorder(in.dstY[i], b.margin, b.limitY)) != 0U;
}

Lanes2 LoadLanes(const double *from)
{
    Lanes2 lanes;
    std::memcpy(&lanes, from, sizeof(lanes));
    return lanes;
}

/*
 * Bit j set when pair first + j has all four coordinates inside the border, for `judged` pairs; two pairs at a time
 * in vector lanes, with the same comparisons as PairInside and no branch on a value.
 */
uint64_t InsideBits(const OrbInfo &in, int32_t first, int32_t judged, const Border &b)
{
    const Lanes2 margin = {b.margin, b.margin};
    const Lanes2 limitX = {b.limitX, b.limitX};
    const Lanes2 limitY = {b.limitY, b.limitY};
    uint64_t bits = 0;
    int32_t j = 0;
    for (; j + LANES <= judged; j += LANES) {
        const int32_t i = first + j;
        const Lanes2 srcX = LoadLanes(in.srcX + i);
        const Lanes2 srcY = LoadLanes(in.srcY + i);
        const Lanes2 dstX = LoadLanes(in.dstX + i);
        const Lanes2 dstY = LoadLanes(in.dstY + i);
        const auto inside = (srcX >= margin) & (srcX <= limitX) & (srcY >= margin) & (srcY <= limitY) &
                            (dstX >= margin) & (dstX <= limitX) & (dstY >= margin) & (dstY <= limitY);
        const uint64_t both = static_cast<uint64_t>(inside[0] & 1) | (static_cast<uint64_t>(inside[1] & 1) << 1);
        bits |= both << j;
    }
    for (; j < judged; ++j) {
        bits |= static_cast<uint64_t>(PairInside(in, first + j, b) ? 1U : 0U) << j;
    }
    return bits;
}

/* Pairs the filter may judge: a pair without a distance entry (a list shorter than the record) is dropped. */
int32_t PairsWithDistance(const OrbInfo &in, const std::vector<double> &distances)
{
    return static_cast<int32_t>(std::min(static_cast<size_t>(ValidPairs(in)), distances.size()));
}

} // namespace

void KeepInsideBorder(const OrbInfo &in, OrbInfo &out, std::vector<double> &keptDistances,
                      const std::vector<double> &distances, uint32_t dmapWidth, uint32_t dmapHeight,
                      const FilterTuning &tuning)
{
    const double margin = tuning.borderMarginPx;
    const double limitX = static_cast<double>(dmapWidth) - margin;
    const double limitY = static_cast<double>(dmapHeight) - margin;
    if (in.matchNum < 1) {
        out.matchNum = 0;
        return;
    }
    const Border border {margin, limitX, limitY};
    const auto inside = [&in, &border](int32_t first, int32_t judged) { return InsideBits(in, first, judged, border); };
    /* Sized for every pair first, so that each kept distance is a plain store; cut to the kept ones after. */
    const size_t first = keptDistances.size();
    const int32_t pairs = PairsWithDistance(in, distances);
    keptDistances.resize(first + static_cast<size_t>(pairs));
    double *kept = keptDistances.data() + first;
    CompactOrbWords(
        in, pairs, inside, [kept, &distances](int32_t i, int32_t k) { kept[k] = distances[static_cast<size_t>(i)]; },
        out);
    keptDistances.resize(first + static_cast<size_t>(out.matchNum));
}

double KeepCloseDescriptors(const OrbInfo &in, OrbInfo &out, const std::vector<double> &distances,
                            const FilterTuning &tuning)
{
    const double cut = SplitOfValues(distances, tuning.descriptorSplitStart, tuning.descriptorSplitCount);
    CompactOrbWhere(
        in, PairsWithDistance(in, distances),
        [&distances, cut](int32_t i) { return distances[static_cast<size_t>(i)] <= cut; }, [](int32_t, int32_t) {},
        out);
    return cut;
}

double KeepFrontPairs(const OrbInfo &in, OrbInfo &out, bool vertical, const FilterTuning &tuning)
{
    const int32_t pairs = ValidPairs(in);
    const double cut =
        SplitOfDisplacements(in, pairs, vertical, tuning.disparitySplitStart, tuning.disparitySplitCount);
    CompactOrbWhere(
        in, pairs, [&in, vertical, cut](int32_t i) { return PairDisplacement(in, i, vertical) >= cut; },
        [](int32_t, int32_t) {}, out);
    return cut;
}

bool RunFilterChain(const OrbInfo &in, OrbInfo &out, const std::vector<double> &distances, const FilterInputs &inputs,
                    const FilterTuning &tuning, FilterRecord &record, int32_t outDirtyPairs)
{
    /*
     * out is the working record of all three steps: the border filter fills it from in, and the two data-driven
     * filters compact it in place. No working record of about 50 KB is needed on the stack.
     */
    if (!ClearOrbPairs(out, outDirtyPairs)) {
        return false;
    }
    /* One allocation for the list the border filter appends to, instead of one per doubling of its capacity. */
    std::vector<double> keptDistances;
    keptDistances.reserve(static_cast<size_t>(ValidPairs(in)));
    record.ran = true;
    record.input = in.matchNum;
    KeepInsideBorder(in, out, keptDistances, distances, inputs.dmapWidth, inputs.dmapHeight, tuning);
    record.valid = out.matchNum;
    record.descriptorCut = KeepCloseDescriptors(out, out, keptDistances, tuning);
    record.filterDist = out.matchNum;
    record.disparityCut = KeepFrontPairs(out, out, inputs.vertical, tuning);
    record.front = out.matchNum;
    return true;
}

FilterRecord FilterOrb(const OrbInfo &in, OrbInfo &out, const std::vector<double> &distances,
                       const FilterInputs &inputs, const FilterTuning &tuning, int32_t outDirtyPairs)
{
    FilterRecord record {};
    if (!RunFilterChain(in, out, distances, inputs, tuning, record, outDirtyPairs)) {
        TRESK_LOGE("orb Initialization failed.");
        return record;
    }
    TRESK_LOGI("ori matchnum : %d, valid matchnum : %d, filterdist matchnum : %d, front matchnum : %d", in.matchNum,
               record.valid, record.filterDist, record.front);
    return record;
}

} // namespace HalCamera
