/*
 * Match filter chain: border, descriptor-distance and disparity filters with data-driven cut-offs.
 *
 * Coordinates and displacements are in matching-image pixels; descriptor distances are the host's, unscaled.
 * The cut-offs come from MaxVarianceSplit, a between-class variance (Otsu) search evaluated only at a few fixed
 * split fractions of the sorted values.
 */
#include "match/match_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/tresk_log.h"

namespace HalCamera {
namespace {

constexpr float FRACTION_STEP = 0.1f; /* between candidate split fractions */
/*
 * Ascending order that also stays a strict weak order when a NaN is present (NaN sorts last), so a corrupt value
 * cannot break the sort; finite values are ordered exactly as by operator<.
 */
bool Ascending(double a, double b)
{
    return a < b || (!std::isnan(a) && std::isnan(b));
}

/* The same order as a function object, so that std::sort inlines each comparison instead of calling a pointer. */
struct AscendingOrder {
    bool operator()(double a, double b) const { return Ascending(a, b); }
};

/* Whole numbers below this are sorted by counting; the host's descriptor distances are such numbers. */
constexpr int32_t COUNTED_VALUES = 1024;
using ValueCounts = std::array<uint32_t, COUNTED_VALUES>;

/* Counts each value into `counts`; false when one is not a whole number in 0 .. COUNTED_VALUES - 1 (or is -0). */
bool CountWholeValues(const std::vector<double> &values, ValueCounts &counts)
{
    for (double value : values) {
        if (!(value >= 0.0 && value < static_cast<double>(COUNTED_VALUES)) || std::signbit(value)) {
            return false;
        }
        const auto whole = static_cast<int32_t>(value);
        if (static_cast<double>(whole) != value) {
            return false;
        }
        ++counts[static_cast<size_t>(whole)];
    }
    return true;
}

/*
 * Sorts ascending by Ascending. A list of whole numbers 0 .. 1023 (the descriptor distances) is rebuilt from its
 * value counts, which gives the very list a comparison sort gives (equal values have equal bits), in linear time:
 * the many equal distances make a comparison sort slow. Any other list goes to std::sort.
 */
void SortAscending(std::vector<double> &values)
{
    ValueCounts counts {};
    if (!CountWholeValues(values, counts)) {
        std::sort(values.begin(), values.end(), AscendingOrder {});
        return;
    }
    size_t next = 0;
    for (int32_t value = 0; value < COUNTED_VALUES; ++value) {
        for (uint32_t n = 0; n < counts[static_cast<size_t>(value)]; ++n) {
            values[next++] = static_cast<double>(value);
        }
    }
}

bool WithinBorder(double value, double margin, double limit)
{
    return value >= margin && value <= limit;
}

/* Pairs the filter may judge: a pair without a distance entry (a list shorter than the record) is dropped. */
int32_t PairsWithDistance(const OrbInfo &in, const std::vector<double> &distances)
{
    return static_cast<int32_t>(std::min(static_cast<size_t>(ValidPairs(in)), distances.size()));
}

/* Sorted copy of `values` and the value at its best split over `count` fractions from `start`. */
double SplitOf(const std::vector<double> &values, float start, int count)
{
    std::vector<double> sorted = values;
    SortAscending(sorted);
    return MaxVarianceSplit(sorted, start, count);
}

} // namespace

double MaxVarianceSplit(const std::vector<double> &sorted, float start, int count)
{
    /* An empty list (the border filter kept nothing) has no element to return; nothing is compared with it. */
    if (sorted.empty()) {
        return 0.0;
    }
    if (count < 1) {
        return sorted[0];
    }
    const size_t size = sorted.size();
    const float sizeF = static_cast<float>(size);
    double total = 0.0;
    for (double value : sorted) {
        total += value;
    }
    const double mean = total / static_cast<double>(size);
    double best = 0.0;
    float bestR = 0.0f;
    /*
     * For each fraction r the lower r-part of the N values has mean meanLow and the rest meanHigh; the split with
     * the largest between-class variance r (1 - r) (meanLow - meanHigh)^2 wins, ties keeping the smaller r.
     * lowSum = sorted[0] + ... + sorted[covered - 1], added in index order. The splits grow with j, so each lower
     * sum continues the previous one with the same additions a sum from 0 would make.
     */
    double lowSum = 0.0;
    size_t covered = 0;
    for (int j = 0; j < count; ++j) {
        const float r = static_cast<float>(j) * FRACTION_STEP + start;
        const float splitF = r * sizeF;
        /*
         * A split with an empty lower or upper part has a 0/0 mean or a 0 weight, so its variance is NaN and can
         * never win; it is skipped before any division. This also keeps every index inside the list.
         */
        if (!(splitF >= 1.0f && splitF < sizeF)) {
            continue;
        }
        const auto split = static_cast<size_t>(splitF);
        if (split < covered) {
            lowSum = 0.0;
            covered = 0;
        }
        for (; covered < split; ++covered) {
            lowSum += sorted[covered];
        }
        const double meanLow = lowSum / static_cast<double>(split);
        const float oneMinusR = 1.0f - r;
        const double meanHigh = (mean - meanLow * static_cast<double>(r)) / static_cast<double>(oneMinusR);
        const float weight = r * oneMinusR;
        const double gap = meanLow - meanHigh;
        const double variance = gap * (gap * static_cast<double>(weight));
        if (variance > best) {
            best = variance;
            bestR = r;
        }
    }
    return sorted[static_cast<size_t>(bestR * sizeF)];
}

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
    const double cut = SplitOf(distances, tuning.descriptorSplitStart, tuning.descriptorSplitCount);
    CompactOrbWhere(
        in, PairsWithDistance(in, distances),
        [&distances, cut](int32_t i) { return distances[static_cast<size_t>(i)] <= cut; }, [](int32_t, int32_t) {},
        out);
    return cut;
}

double KeepFrontPairs(const OrbInfo &in, OrbInfo &out, bool vertical, const FilterTuning &tuning)
{
    const int32_t pairs = ValidPairs(in);
    std::vector<double> displacement(static_cast<size_t>(pairs));
    for (int32_t i = 0; i < pairs; ++i) {
        displacement[static_cast<size_t>(i)] = vertical ? in.srcY[i] - in.dstY[i] : in.srcX[i] - in.dstX[i];
    }
    const double cut = SplitOf(displacement, tuning.disparitySplitStart, tuning.disparitySplitCount);
    CompactOrbWhere(
        in, pairs, [&displacement, cut](int32_t i) { return displacement[static_cast<size_t>(i)] >= cut; },
        [](int32_t, int32_t) {}, out);
    return cut;
}

bool RunFilterChain(const OrbInfo &in, OrbInfo &out, const std::vector<double> &distances, const FilterInputs &inputs,
                    const FilterTuning &tuning, FilterRecord &record)
{
    /*
     * out is the working record of all three steps: the border filter fills it from in, and the two data-driven
     * filters compact it in place. No working record of about 50 KB is needed on the stack.
     */
    if (!ClearOrb(out)) {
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
                       const FilterInputs &inputs, const FilterTuning &tuning)
{
    FilterRecord record {};
    if (!RunFilterChain(in, out, distances, inputs, tuning, record)) {
        TRESK_LOGE("orb Initialization failed.");
        return record;
    }
    TRESK_LOGI("ori matchnum : %d, valid matchnum : %d, filterdist matchnum : %d, front matchnum : %d", in.matchNum,
               record.valid, record.filterDist, record.front);
    return record;
}

} // namespace HalCamera
