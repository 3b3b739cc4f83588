// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Split search over sorted lists of doubles, over counted whole numbers and over radix-sorted fixed-point steps.
 */
#include "match/split_search.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/fixed_point.h"

namespace HalCamera {
namespace {

constexpr float FRACTION_STEP = 0.1f; /* between candidate split fractions */

/*
 * Lists shorter than this have exact sums: each value below 2^31 units of 1/128 in magnitude, every partial sum of
 * fewer values stays below 2^53 units, which a double holds exactly, and an int64_t too.
 */
constexpr size_t MAX_EXACT_VALUES = size_t {1} << 22;

constexpr int COUNT_BITS = 10;                    /* whole numbers below 2^10 are counted per value */
constexpr uint32_t COUNT_BINS = 1U << COUNT_BITS; /* bins of a count, and of one radix pass */
constexpr double LARGEST_COUNTED = COUNT_BINS - 1U;
constexpr uint64_t MAX_STEP_SPAN = (uint64_t {1} << (2 * COUNT_BITS)) - 1U; /* two radix passes */
constexpr int WHOLE_NUMBER_BITS = 7;       /* the low key bits a whole number has zero: 128 = 2^7 */
constexpr double SMALLEST_KEY = INT32_MIN; /* 1/128 units */
constexpr double LARGEST_KEY = INT32_MAX;

using BinCounts = std::array<uint32_t, COUNT_BINS>;

uint64_t BitsOf(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

int BitWidth(uint64_t value)
{
    int width = 0;
    for (; value != 0; value >>= 1) {
        ++width;
    }
    return width;
}

/*
 * A sorted list of doubles as the search reads it: its size, the value at an index, and the sum of its first
 * values as adding them to 0.0 in index order gives it. Each sum continues the previous one when the end has not
 * shrunk, with the same additions a sum from 0 would make.
 */
class SortedValues {
public:
    explicit SortedValues(const std::vector<double> &sorted) : sorted_(sorted) {}
    size_t Size() const { return sorted_.size(); }
    double ValueAt(size_t index) const { return sorted_[index]; }
    double SumThrough(size_t end)
    {
        if (end < covered_) {
            covered_ = 0;
            sum_ = 0.0;
        }
        for (; covered_ < end; ++covered_) {
            sum_ += sorted_[covered_];
        }
        return sum_;
    }

private:
    const std::vector<double> &sorted_;
    size_t covered_ = 0;
    double sum_ = 0.0;
};

/* Whole numbers 0 .. COUNT_BINS - 1 as the count of each value (bins 0 .. bins - 1 used), read like SortedValues. */
class CountedValues {
public:
    CountedValues(const BinCounts &counts, uint32_t bins, size_t size) : counts_(counts), bins_(bins), size_(size) {}
    size_t Size() const { return size_; }
    double ValueAt(size_t index) const
    {
        size_t seen = 0;
        uint32_t bin = 0;
        for (; bin + 1U < bins_; ++bin) {
            seen += counts_[bin];
            if (index < seen) {
                break;
            }
        }
        return static_cast<double>(bin);
    }
    /* The values below `end` fill whole bins below bin_ and end-covered_ entries of bin_. */
    double SumThrough(size_t end)
    {
        if (end < covered_) {
            bin_ = 0;
            covered_ = 0;
            sum_ = 0;
        }
        for (; bin_ < bins_ && covered_ + counts_[bin_] <= end; ++bin_) {
            covered_ += counts_[bin_];
            sum_ += static_cast<uint64_t>(counts_[bin_]) * bin_;
        }
        return static_cast<double>(sum_ + static_cast<uint64_t>(end - covered_) * bin_);
    }

private:
    const BinCounts &counts_;
    uint32_t bins_;
    size_t size_;
    uint32_t bin_ = 0;
    size_t covered_ = 0;
    uint64_t sum_ = 0;
};

/*
 * A fixed-point list as steps: key = value * 128 (exact), step = (key - lowest) >> shift, where shift counts the
 * low bits every key has zero, at most 7. The steps are sorted; read like SortedValues, with the sums of the keys.
 */
struct KeySteps {
    int64_t lowest;
    int shift;
    uint64_t span; /* the largest step */
};

class SortedSteps {
public:
    SortedSteps(const uint32_t *steps, size_t size, const KeySteps &keys) : steps_(steps), size_(size), keys_(keys) {}
    size_t Size() const { return size_; }
    double ValueAt(size_t index) const
    {
        return static_cast<double>(keys_.lowest + (static_cast<int64_t>(steps_[index]) << keys_.shift)) *
               PIXELS_PER_FIXED_POINT_UNIT;
    }
    double SumThrough(size_t end)
    {
        if (end < covered_) {
            covered_ = 0;
            stepSum_ = 0;
        }
        for (; covered_ < end; ++covered_) {
            stepSum_ += steps_[covered_];
        }
        const int64_t keySum = static_cast<int64_t>(end) * keys_.lowest + static_cast<int64_t>(stepSum_ << keys_.shift);
        return static_cast<double>(keySum) * PIXELS_PER_FIXED_POINT_UNIT;
    }

private:
    const uint32_t *steps_;
    size_t size_;
    KeySteps keys_;
    size_t covered_ = 0;
    uint64_t stepSum_ = 0;
};

template <typename SortedT> double SplitSearch(SortedT sorted, float start, int count)
{
    /* An empty list (the border filter kept nothing) has no element to return; nothing is compared with it. */
    if (sorted.Size() == 0) {
        return 0.0;
    }
    if (count < 1) {
        return sorted.ValueAt(0);
    }
    const size_t size = sorted.Size();
    const float sizeF = static_cast<float>(size);
    const double mean = SortedT(sorted).SumThrough(size) / static_cast<double>(size);
    double best = 0.0;
    float bestR = 0.0f;
    /*
     * For each fraction r the lower r-part of the N values has mean meanLow and the rest meanHigh; the split with
     * the largest between-class variance r (1 - r) (meanLow - meanHigh)^2 wins, ties keeping the smaller r. The
     * splits grow with j, so each lower sum continues the previous one.
     */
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
        const double meanLow = sorted.SumThrough(split) / static_cast<double>(split);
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
    return sorted.ValueAt(static_cast<size_t>(bestR * sizeF));
}

/* The search over a sorted copy of valueAt(0 .. size - 1), sorted by comparison with NaN last. */
template <typename ValueAt> double SplitOfSortedCopy(size_t size, ValueAt valueAt, float start, int count)
{
    std::vector<double> sorted(size);
    for (size_t i = 0; i < size; ++i) {
        sorted[i] = valueAt(i);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    return SplitSearch(SortedValues(sorted), start, count);
}

/*
 * Counts each value; false when one is not a whole number 0 .. COUNT_BINS - 1 (or is -0, NaN). The value is
 * clamped before its conversion, and the test compares bits, so that the loop takes no branch on a value.
 */
bool CountWholeValues(const std::vector<double> &values, BinCounts &counts, uint32_t &bins)
{
    bool whole = true;
    int32_t largest = 0;
    for (double value : values) {
        const auto number = static_cast<int32_t>(std::min(LARGEST_COUNTED, std::max(0.0, value)));
        whole = (BitsOf(static_cast<double>(number)) == BitsOf(value)) & whole;
        ++counts[static_cast<size_t>(number)];
        largest = std::max(largest, number);
    }
    bins = static_cast<uint32_t>(largest) + 1U;
    return whole;
}

/*
 * Writes the key (value * 128) of each displacement into keys and finds their steps; false when one is not a
 * multiple of 1/128 with a 32-bit key (or is -0, NaN). Clamped and compared by bits, without a branch on a value.
 */
bool KeysOfDisplacements(const OrbInfo &in, size_t size, bool vertical, uint32_t *keys, KeySteps &steps)
{
    bool keyed = true;
    int32_t lowest = INT32_MAX;
    int32_t highest = INT32_MIN;
    uint32_t keyBits = 1U << WHOLE_NUMBER_BITS; /* caps the shift at 7 */
    for (size_t i = 0; i < size; ++i) {
        const double scaled =
            PairDisplacement(in, static_cast<int32_t>(i), vertical) * static_cast<double>(FIXED_POINT_UNITS);
        const auto key = static_cast<int32_t>(std::min(LARGEST_KEY, std::max(SMALLEST_KEY, scaled)));
        keyed = (BitsOf(static_cast<double>(key)) == BitsOf(scaled)) & keyed;
        lowest = std::min(lowest, key);
        highest = std::max(highest, key);
        keyBits |= static_cast<uint32_t>(key);
        keys[i] = static_cast<uint32_t>(key);
    }
    int shift = 0;
    while (((keyBits >> shift) & 1U) == 0U) {
        ++shift;
    }
    steps = {lowest, shift, static_cast<uint64_t>(static_cast<int64_t>(highest) - lowest) >> shift};
    return keyed;
}

/* Turns bin counts into the index of each bin's first entry. */
void StartsOfBins(BinCounts &counts, uint32_t bins)
{
    uint32_t start = 0;
    for (uint32_t bin = 0; bin < bins; ++bin) {
        const uint32_t count = counts[bin];
        counts[bin] = start;
        start += count;
    }
}

/*
 * Turns the keys into steps and sorts them ascending, in two stable radix passes over the low and the high half of
 * the span's bits (span <= MAX_STEP_SPAN), through room[0 .. size).
 */
void SortSteps(uint32_t *keys, uint32_t *room, size_t size, const KeySteps &steps)
{
    const int width = BitWidth(steps.span);
    const int lowBits = (width + 1) / 2;
    const uint32_t lowBins = 1U << lowBits;
    const uint32_t lowMask = lowBins - 1U;
    const uint32_t highBins = 1U << (width - lowBits);
    BinCounts lowCounts;
    BinCounts highCounts;
    std::fill_n(lowCounts.begin(), lowBins, 0U);
    std::fill_n(highCounts.begin(), highBins, 0U);
    for (size_t i = 0; i < size; ++i) {
        const auto key = static_cast<int32_t>(keys[i]);
        const auto step = static_cast<uint32_t>(static_cast<uint64_t>(key - steps.lowest) >> steps.shift);
        keys[i] = step;
        ++lowCounts[step & lowMask];
        ++highCounts[step >> lowBits];
    }
    StartsOfBins(lowCounts, lowBins);
    StartsOfBins(highCounts, highBins);
    /* Low bits first; the stable second pass then leaves the steps ordered by all their bits. */
    for (size_t i = 0; i < size; ++i) {
        room[lowCounts[keys[i] & lowMask]++] = keys[i];
    }
    for (size_t i = 0; i < size; ++i) {
        keys[highCounts[room[i] >> lowBits]++] = room[i];
    }
}

} // namespace

double MaxVarianceSplit(const std::vector<double> &sorted, float start, int count)
{
    return SplitSearch(SortedValues(sorted), start, count);
}

double SplitOfValues(const std::vector<double> &values, float start, int count)
{
    if (!values.empty() && values.size() < MAX_EXACT_VALUES) {
        BinCounts counts {};
        uint32_t bins = 0;
        if (CountWholeValues(values, counts, bins)) {
            return SplitSearch(CountedValues(counts, bins, values.size()), start, count);
        }
    }
    return SplitOfSortedCopy(
        values.size(), [&values](size_t i) { return values[i]; }, start, count);
}

double SplitOfDisplacements(const OrbInfo &in, int32_t pairs, bool vertical, float start, int count)
{
    const auto size = static_cast<size_t>(std::max(pairs, 0));
    if (size > 0 && size < MAX_EXACT_VALUES) {
        /* The keys and the radix passes' room in one allocation, as many as a list and its sorted copy were. */
        std::unique_ptr<uint32_t[]> keys(new uint32_t[2 * size]);
        KeySteps steps {};
        if (KeysOfDisplacements(in, size, vertical, keys.get(), steps) && steps.span <= MAX_STEP_SPAN) {
            SortSteps(keys.get(), keys.get() + size, size, steps);
            return SplitSearch(SortedSteps(keys.get(), size, steps), start, count);
        }
    }
    return SplitOfSortedCopy(
        size, [&in, vertical](size_t i) { return PairDisplacement(in, static_cast<int32_t>(i), vertical); }, start,
        count);
}

} // namespace HalCamera
