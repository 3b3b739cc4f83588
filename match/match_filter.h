/*
 * Match filter chain: border, descriptor-distance and disparity filters with data-driven cut-offs.
 *
 * Coordinates and displacements are in matching-image pixels of the crop camera; descriptor distances are the
 * host's, unscaled. Each filter judges each pair and compacts the kept ones, in input order, to the front of its
 * output record (CompactOrbWhere); the output may be the input record itself. The split search and
 * MaxVarianceSplit are in match/split_search.h.
 */
#ifndef MATCH_MATCH_FILTER_H
#define MATCH_MATCH_FILTER_H

#include <cstdint>
#include <vector>

#include "base/tuning.h"
#include "match/split_search.h"
#include "pairs/orb_info.h"

namespace HalCamera {

/* moduleLayout of cameras one above the other; every other value means side by side. */
constexpr int32_t VERTICAL_LAYOUT = 2;

/*
 * Border filter: keeps the pairs whose four coordinates all lie in [m, size - m] of a dmapWidth x dmapHeight
 * matching image (bounds inclusive, m = tuning.borderMarginPx) and appends each kept pair's distance to
 * keptDistances. A pair without an entry in `distances` is dropped.
 */
void KeepInsideBorder(const OrbInfo &in, OrbInfo &out, std::vector<double> &keptDistances,
                      const std::vector<double> &distances, uint32_t dmapWidth, uint32_t dmapHeight,
                      const FilterTuning &tuning);

/*
 * Descriptor filter: keeps the pairs whose distance is at most the split of the distances at the tuned fractions
 * (tuning.descriptorSplitCount of them from tuning.descriptorSplitStart). Returns that split, host distance units.
 */
double KeepCloseDescriptors(const OrbInfo &in, OrbInfo &out, const std::vector<double> &distances,
                            const FilterTuning &tuning);

/*
 * Disparity filter: keeps the pairs whose signed displacement (first point minus second, along y when `vertical`,
 * else along x) is at least the split of the displacements at the tuned fractions (tuning.disparitySplitCount of
 * them from tuning.disparitySplitStart). Returns that split, matching-image pixels.
 */
double KeepFrontPairs(const OrbInfo &in, OrbInfo &out, bool vertical, const FilterTuning &tuning);

/* What the chain reads besides the pairs. */
struct FilterInputs {
    uint32_t dmapWidth;  /* crop camera's matching image, pixels */
    uint32_t dmapHeight; /* pixels */
    bool vertical;       /* the cameras are one above the other */
};

/* What one chain run decided: the pair count after each filter and the split each data-driven filter chose. */
struct FilterRecord {
    bool ran;             /* false: the chain did not run, or its output record could not be cleared */
    int32_t input;        /* pairs in (matchNum of the input record) */
    int32_t valid;        /* after the border filter */
    double descriptorCut; /* the descriptor filter's split, host distance units */
    int32_t filterDist;   /* after the descriptor filter */
    double disparityCut;  /* the disparity filter's split, matching-image pixels */
    int32_t front;        /* after the disparity filter: out.matchNum */
};

/*
 * The three filters in sequence from `in` into `out`, which serves as the working record of every step (in and
 * out must differ). out is cleared first (every byte zero; a caller that knows out to be zero from pair
 * `outDirtyPairs` on lets it zero only the pairs below, ClearOrbPairs). False, with out untouched, when clearing out
 * fails.
 */
bool RunFilterChain(const OrbInfo &in, OrbInfo &out, const std::vector<double> &distances, const FilterInputs &inputs,
                    const FilterTuning &tuning, FilterRecord &record, int32_t outDirtyPairs = ORB_CAPACITY);

/*
 * The chain as a frame runs it: RunFilterChain and its log line with the count after each filter ("ori matchnum
 * ..."), or an Error line when out cannot be cleared (the record then says it did not run).
 */
FilterRecord FilterOrb(const OrbInfo &in, OrbInfo &out, const std::vector<double> &distances,
                       const FilterInputs &inputs, const FilterTuning &tuning, int32_t outDirtyPairs = ORB_CAPACITY);

} // namespace HalCamera

#endif // MATCH_MATCH_FILTER_H
