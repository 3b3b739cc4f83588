/*
 * The filters' split searches count whole-number distances and radix-sort fixed-point displacements instead of
 * sorting copies of doubles, and add their sums in integers. Each must return the very bits MaxVarianceSplit returns
 * on a comparison-sorted copy (NaN last), for the host's lists and for every list that has to take the comparison
 * way: -0, NaN, infinities, fractions finer than 1/128, values beyond the counted or keyed range, wide spans.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "match/split_search.h"
#include "test_support.h"
#include "testkit/synthetic_pairs.h"

namespace {

using TreskTest::operator<<;
using HalCamera::OrbInfo;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();
constexpr double UNIT = 1.0 / 128.0;                /* the host's fixed point, pixels */
constexpr double LARGEST_KEYED = 16777216.0 - UNIT; /* 2^31 - 1 units of 1/128 */
constexpr uint64_t SEED = 0x5EED5EED;

struct Fractions {
    float start;
    int count;
};
/* The filters' two searches, a full grid, a single fraction and none. */
const Fractions FRACTIONS[] = {{0.7f, 3}, {0.1f, 5}, {0.0f, 10}, {0.05f, 1}, {0.5f, 0}};

uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double Reference(std::vector<double> values, const Fractions &f)
{
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    return HalCamera::MaxVarianceSplit(values, f.start, f.count);
}

/* Zeros of alternating sign, most of the list, and a few larger values: the split lands on a zero. */
std::vector<double> SignedZeros()
{
    std::vector<double> values;
    for (int i = 0; i < 60; ++i) {
        values.push_back(i % 2 == 0 ? -0.0 : 0.0);
    }
    values.insert(values.end(), 10, 9.0);
    return values;
}

/* `count` values `offset + scale * k` for k uniform in 0 .. range - 1, then `extra` appended. */
std::vector<double> Drawn(int count, uint32_t range, double scale, double offset, std::vector<double> extra = {})
{
    TreskTest::Lcg random(SEED);
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(offset + scale * static_cast<double>(random.Below(range)));
    }
    values.insert(values.end(), extra.begin(), extra.end());
    return values;
}

struct ListCase {
    const char *name;
    std::function<std::vector<double>()> values;
};

/* Descriptor distances: whole numbers 0 .. 1023 are counted; anything else is sorted by comparison. */
const ListCase DISTANCE_CASES[] = {
    {"HostDistances", [] { return Drawn(727, 256, 1.0, 0.0); }},
    {"ManyTies", [] { return Drawn(1600, 4, 1.0, 30.0); }},
    {"AllEqual", [] { return std::vector<double>(50, 7.0); }},
    {"OneValue", [] { return std::vector<double> {42.0}; }},
    {"Empty", [] { return std::vector<double> {}; }},
    {"CountedBounds",
     [] {
         return Drawn(300, 1024, 1.0, 0.0, {0.0, 1023.0});
     }},
    {"AboveCounted", [] { return Drawn(300, 1024, 1.0, 0.0, {1024.0}); }},
    {"NegativeZero", SignedZeros},
    {"NegativeValue", [] { return Drawn(40, 8, 1.0, 0.0, {-1.0}); }},
    {"NaN",
     [] {
         return Drawn(40, 8, 1.0, 0.0, {NOT_A_NUMBER, 3.0});
     }},
    {"Infinity", [] { return Drawn(40, 8, 1.0, 0.0, {INFINITE}); }},
    {"Fractions", [] { return Drawn(200, 512, 0.25, 0.0); }},
};

class DistanceSplitTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(DistanceSplitTest, SameBitsAsTheSortedCopy)
{
    const std::vector<double> values = GetParam().values();
    for (const Fractions &f : FRACTIONS) {
        SCOPED_TRACE(f.start);
        EXPECT_EQ(Bits(HalCamera::SplitOfValues(values, f.start, f.count)), Bits(Reference(values, f)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DistanceSplitTest, ::testing::ValuesIn(DISTANCE_CASES), TreskTest::CaseName());

/*
 * Displacements: multiples of 1/128 whose keys span at most 2^20 steps are radix-sorted; anything else is sorted by
 * comparison. Each value d becomes a pair with srcX - dstX = d (and srcY - dstY = -d, which the vertical search
 * reads), both points at or above 0 where d allows.
 */
const ListCase DISPLACEMENT_CASES[] = {
    {"HostRows", [] { return Drawn(1146, 640 * 128, UNIT, -320.0); }},
    {"NarrowSpan", [] { return Drawn(700, 512, UNIT, -2.0); }},
    {"WholePixels", [] { return Drawn(700, 1280, 1.0, -640.0); }},
    {"LargestRadixSpan",
     [] {
         return Drawn(500, 1U << 20, UNIT, 0.0, {0.0, 8192.0 - UNIT});
     }},
    {"BeyondRadixSpan", [] { return Drawn(500, 1U << 20, UNIT, 0.0, {8192.0}); }},
    {"SmallestKeys", [] { return Drawn(300, 1000, UNIT, -16777216.0); }},
    {"LargestKeys", [] { return Drawn(300, 1000, -UNIT, LARGEST_KEYED); }},
    {"BeyondKeys", [] { return Drawn(300, 1000, UNIT, 0.0, {16777216.0}); }},
    {"FinerThanUnit", [] { return Drawn(300, 1000, UNIT, 0.0, {UNIT / 2.0}); }},
    {"NegativeZero", SignedZeros},
    {"NaN", [] { return Drawn(300, 1000, UNIT, -1.0, {NOT_A_NUMBER}); }},
    {"Infinity", [] { return Drawn(300, 1000, UNIT, -1.0, {-INFINITE}); }},
    {"AllEqual", [] { return std::vector<double>(64, -3.5); }},
    {"OnePair", [] { return std::vector<double> {12.25}; }},
    {"NoPairs", [] { return std::vector<double> {}; }},
};

class DisplacementSplitTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(DisplacementSplitTest, SameBitsAsTheSortedCopyOnEitherAxis)
{
    const std::vector<double> values = GetParam().values();
    ASSERT_LE(values.size(), static_cast<size_t>(HalCamera::ORB_CAPACITY));
    auto pairs = std::make_unique<OrbInfo>();
    std::memset(pairs.get(), 0, sizeof(OrbInfo));
    pairs->matchNum = static_cast<int32_t>(values.size());
    std::vector<double> negated;
    for (size_t i = 0; i < values.size(); ++i) {
        /* -0 is kept as it is: -0 - 0 gives -0, and 0 - -0 would give +0. */
        pairs->srcX[i] = values[i];
        pairs->dstY[i] = values[i];
        negated.push_back(pairs->srcY[i] - pairs->dstY[i]);
    }
    for (const Fractions &f : FRACTIONS) {
        SCOPED_TRACE(f.start);
        EXPECT_EQ(Bits(HalCamera::SplitOfDisplacements(*pairs, pairs->matchNum, false, f.start, f.count)),
                  Bits(Reference(values, f)));
        EXPECT_EQ(Bits(HalCamera::SplitOfDisplacements(*pairs, pairs->matchNum, true, f.start, f.count)),
                  Bits(Reference(negated, f)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DisplacementSplitTest, ::testing::ValuesIn(DISPLACEMENT_CASES), TreskTest::CaseName());

/*
 * A sweep of drawn lists, sizes 1 to 1600 and spans from a few values to the full radix span, whole numbers and
 * 1/128 multiples, so that a wrong sum or order that happens to keep one list's split changes some other's.
 */
TEST(SplitSweep, DrawnListsGiveTheSortedCopysBits)
{
    constexpr int LISTS = 200;
    constexpr uint32_t LARGEST_SPAN = 1U << 20;
    TreskTest::Lcg random(SEED);
    auto pairs = std::make_unique<OrbInfo>();
    std::memset(pairs.get(), 0, sizeof(OrbInfo));
    for (int list = 0; list < LISTS; ++list) {
        const auto size = static_cast<int32_t>(1 + random.Below(HalCamera::ORB_CAPACITY));
        const uint32_t span = 1U + random.Below(list % 2 == 0 ? 1024U : LARGEST_SPAN);
        const double scale = list % 3 == 0 ? 1.0 : UNIT;
        const double offset = -static_cast<double>(random.Below(span)) * scale;
        std::vector<double> values;
        for (int32_t i = 0; i < size; ++i) {
            values.push_back(offset + scale * static_cast<double>(random.Below(span)));
            pairs->srcX[i] = values.back();
        }
        pairs->matchNum = size;
        std::vector<double> distances;
        for (double value : values) {
            distances.push_back(std::floor(std::fabs(value)));
        }
        for (const Fractions &f : FRACTIONS) {
            SCOPED_TRACE(::testing::Message() << "list " << list << ", start " << f.start);
            EXPECT_EQ(Bits(HalCamera::SplitOfDisplacements(*pairs, size, false, f.start, f.count)),
                      Bits(Reference(values, f)));
            EXPECT_EQ(Bits(HalCamera::SplitOfValues(distances, f.start, f.count)), Bits(Reference(distances, f)));
        }
    }
}

} // namespace
