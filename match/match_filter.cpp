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
#include <utility>
#include <vector>

#include "base/tresk_log.h"
#include "match/split_search.h"

namespace HalCamera {
namespace {

bool WithinBorder(double value, double margin, double limit)
{
    return value >= margin && value <= limit;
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
    const auto inside = [&in, margin, limitX, limitY](int32_t i) {
        return WithinBorder(in.srcX[i], margin, limitX) && WithinBorder(in.srcY[i], margin, limitY) &&
               WithinBorder(in.dstX[i], margin, limitX) && WithinBorder(in.dstY[i], margin, limitY);
    };
    /* Sized for every pair first, so that each kept distance is a plain store; cut to the kept ones after. */
    const size_t first = keptDistances.size();
    const int32_t pairs = PairsWithDistance(in, distances);
    keptDistances.resize(first + static_cast<size_t>(pairs));
    double *kept = keptDistances.data() + first;
    CompactOrbWhere(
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
