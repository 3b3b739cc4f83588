/*
 * Match filter chain: the split search, the border, descriptor and disparity filters, and the whole chain with its
 * summary line. Coordinates are matching-image pixels of a 640 x 480 image.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "match/match_filter.h"
#include "test_support.h"

namespace {

using TreskTest::operator<<;
using HalCamera::FovParamIn;
using HalCamera::OrbInfo;
using HalCamera::TreskAlgo;
using TreskTest::LogCapture;

const HalCamera::FilterTuning &DEFAULTS = HalCamera::DEFAULT_TUNING.filter;

constexpr uint32_t IMAGE_WIDTH = 640;  /* pixels */
constexpr uint32_t IMAGE_HEIGHT = 480; /* pixels */
constexpr double INSIDE = 100.0;       /* a coordinate well inside the image on both axes */
constexpr uint8_t STALE = 0xA5;

struct Pair {
    double srcX, srcY, dstX, dstY;
};

/* Pair with a horizontal displacement dx and a vertical one dy (first point minus second point). */
Pair Displaced(double dx, double dy)
{
    return {INSIDE + dx, INSIDE + dy, INSIDE, INSIDE};
}

class FilterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        algo_ = std::make_unique<TreskAlgo>();
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        algo_->mParamIn = in_.get();
        algo_->mDmapWidth = IMAGE_WIDTH;
        algo_->mDmapHeight = IMAGE_HEIGHT;
        src_ = std::make_unique<OrbInfo>();
        out_ = std::make_unique<OrbInfo>();
        TreskTest::FillPattern(src_.get(), sizeof(OrbInfo), STALE);
        TreskTest::FillPattern(out_.get(), sizeof(OrbInfo), STALE);
    }

    void SetPairs(const std::vector<Pair> &pairs)
    {
        src_->matchNum = static_cast<int32_t>(pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i) {
            src_->srcX[i] = pairs[i].srcX;
            src_->srcY[i] = pairs[i].srcY;
            src_->dstX[i] = pairs[i].dstX;
            src_->dstY[i] = pairs[i].dstY;
        }
    }

    /* out must hold exactly the source pairs at these indices, in this order. */
    void ExpectKept(const std::vector<int> &indices) const
    {
        ASSERT_EQ(out_->matchNum, static_cast<int32_t>(indices.size()));
        for (size_t k = 0; k < indices.size(); ++k) {
            SCOPED_TRACE("kept pair " + std::to_string(k));
            const int i = indices[k];
            EXPECT_EQ(out_->srcX[k], src_->srcX[i]);
            EXPECT_EQ(out_->srcY[k], src_->srcY[i]);
            EXPECT_EQ(out_->dstX[k], src_->dstX[i]);
            EXPECT_EQ(out_->dstY[k], src_->dstY[i]);
        }
    }

    std::unique_ptr<TreskAlgo> algo_;
    std::unique_ptr<FovParamIn> in_;
    std::unique_ptr<OrbInfo> src_;
    std::unique_ptr<OrbInfo> out_;
};

std::vector<double> OneTo(int n)
{
    std::vector<double> values(static_cast<size_t>(n));
    std::iota(values.begin(), values.end(), 1.0);
    return values;
}

/* ---------------------------------------------------------------- split search */

struct SplitCase {
    const char *name;
    std::vector<double> sorted;
    float start;
    int count;
    double cut;
};

const SplitCase SPLIT_CASES[] = {
    /* Variances 185.4, 113.4, 52.8 for 0.7, 0.8, 0.9: index 7. */
    {"Distances", {10, 10, 11, 11, 12, 12, 13, 40, 41, 42}, 0.7f, 3, 40.0},
    /* 0.5 wins: index 5. */
    {"Displacements", {-3, 0, 1, 2, 2, 3, 25, 26, 27, 30}, 0.1f, 5, 3.0},
    {"OneToTwentyUpper", OneTo(20), 0.7f, 3, 15.0},
    {"OneToTwentyLower", OneTo(20), 0.1f, 5, 11.0},
    /* Every split leaves an empty lower part (k = 0), so no fraction wins and the first value is returned. */
    {"NoSplitReturnsFirst", {7, 9}, 0.1f, 3, 7.0},
    {"SingleValue", {4}, 0.7f, 3, 4.0},
    {"EqualValuesReturnFirst", {6, 6, 6, 6, 6, 6}, 0.1f, 5, 6.0},
    {"NoFractionsReturnsFirst", {3, 8, 9}, 0.7f, 0, 3.0},
    /* Nothing to read: the chain then ends empty. */
    {"EmptyList", {}, 0.7f, 3, 0.0},
    /* 0.6 would split best (index 6, value 40) but is not a candidate: 0.7 wins, index 7. */
    {"FirstFractionIsTheStart", {1, 1, 1, 1, 1, 1, 40, 50, 50, 50}, 0.7f, 3, 50.0},
};

class SplitTest : public FilterFixture, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTest, ReturnsTheValueAtTheBestSplit)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(HalCamera::MaxVarianceSplit(c.sorted, c.start, c.count), c.cut);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitTest, ::testing::ValuesIn(SPLIT_CASES), TreskTest::CaseName());

/* ---------------------------------------------------------------- border filter */

TEST_F(FilterFixture, BorderBoundsAreInclusiveOnBothKeypoints)
{
    struct BorderCase {
        Pair pair;
        bool passes;
    };
    const double below = 9.9921875;  /* 10 - 1/128 */
    const double rightEdge = 630.0;  /* width - 10 */
    const double bottomEdge = 470.0; /* height - 10 */
    const double pastRight = 630.0078125;
    const double pastBottom = 470.0078125;
    const BorderCase cases[] = {
        {{10.0, 10.0, 10.0, 10.0}, true},
        {{below, INSIDE, INSIDE, INSIDE}, false},
        {{INSIDE, below, INSIDE, INSIDE}, false},
        {{INSIDE, INSIDE, below, INSIDE}, false},
        {{INSIDE, INSIDE, INSIDE, below}, false},
        {{rightEdge, bottomEdge, rightEdge, bottomEdge}, true},
        {{pastRight, INSIDE, INSIDE, INSIDE}, false},
        {{INSIDE, INSIDE, pastRight, INSIDE}, false},
        {{INSIDE, pastBottom, INSIDE, INSIDE}, false},
        {{INSIDE, INSIDE, INSIDE, pastBottom}, false},
        /* x and y have their own limits. */
        {{pastBottom, INSIDE, pastBottom, INSIDE}, true},
        {{INSIDE, rightEdge, INSIDE, INSIDE}, false},
    };
    std::vector<Pair> pairs;
    std::vector<double> distances;
    std::vector<int> kept;
    std::vector<double> keptDistances;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        pairs.push_back(cases[i].pair);
        distances.push_back(static_cast<double>(i) * 1.5);
        if (cases[i].passes) {
            kept.push_back(static_cast<int>(i));
            keptDistances.push_back(distances.back());
        }
    }
    SetPairs(pairs);
    std::vector<double> appended;

    HalCamera::KeepInsideBorder(*src_, *out_, appended, distances, IMAGE_WIDTH, IMAGE_HEIGHT, DEFAULTS);

    ExpectKept(kept);
    EXPECT_EQ(appended, keptDistances);
}

/*
 * The filter judges two pairs at a time in vector lanes and the last one of an odd count alone: a pair outside the
 * border, or with a NaN coordinate, is dropped wherever it lies (either lane, either side of a 64-pair word, the
 * last pair), and every other pair is kept, in order, with its distance.
 */
TEST_F(FilterFixture, BorderFilterJudgesEveryPlaceAlike)
{
    constexpr int32_t PAIRS = 131; /* two words and an odd last pair */
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double below = 9.9921875;   /* 10 - 1/128 */
    const double pastX = 630.0078125; /* width - 10 + 1/128 */
    const double pastY = 470.0078125; /* height - 10 + 1/128 */
    const Pair outside[] = {{below, INSIDE, INSIDE, INSIDE},      {pastX, INSIDE, INSIDE, INSIDE},
                            {INSIDE, below, INSIDE, INSIDE},      {INSIDE, pastY, INSIDE, INSIDE},
                            {INSIDE, INSIDE, below, INSIDE},      {INSIDE, INSIDE, pastX, INSIDE},
                            {INSIDE, INSIDE, INSIDE, below},      {INSIDE, INSIDE, INSIDE, pastY},
                            {notANumber, INSIDE, INSIDE, INSIDE}, {INSIDE, INSIDE, INSIDE, notANumber}};
    const int32_t places[] = {0, 1, 62, 63, 64, 65, PAIRS - 2, PAIRS - 1};
    std::vector<double> distances(PAIRS);
    std::iota(distances.begin(), distances.end(), 0.0);
    for (const Pair &dropped : outside) {
        for (int32_t place : places) {
            SCOPED_TRACE(::testing::Message() << "pair " << place << ": " << dropped.srcX << ", " << dropped.srcY
                                              << ", " << dropped.dstX << ", " << dropped.dstY);
            std::vector<Pair> pairs;
            std::vector<int> kept;
            std::vector<double> keptDistances;
            for (int32_t i = 0; i < PAIRS; ++i) {
                /* The kept pairs differ from each other, so a pair out of place shows. */
                pairs.push_back(i == place ? dropped : Displaced(i, -i / 2.0));
                if (i != place) {
                    kept.push_back(i);
                    keptDistances.push_back(distances[static_cast<size_t>(i)]);
                }
            }
            SetPairs(pairs);
            std::vector<double> appended;
            HalCamera::KeepInsideBorder(*src_, *out_, appended, distances, IMAGE_WIDTH, IMAGE_HEIGHT, DEFAULTS);
            ExpectKept(kept);
            EXPECT_EQ(appended, keptDistances);
        }
    }
}

TEST_F(FilterFixture, BorderFilterWithoutPairsOrRoomKeepsNothing)
{
    SetPairs({{INSIDE, INSIDE, INSIDE, INSIDE}, {20.0, 20.0, 20.0, 20.0}});
    const std::vector<double> distances = {1.0, 2.0};
    struct RoomCase {
        const char *name;
        int32_t matchNum;
        uint32_t width, height;
    };
    /* An image under 20 pixels leaves no interior; the limits are unsigned sizes minus 10. */
    const RoomCase cases[] = {{"NoPairs", 0, IMAGE_WIDTH, IMAGE_HEIGHT},
                              {"NegativeCount", -4, IMAGE_WIDTH, IMAGE_HEIGHT},
                              {"NarrowImage", 2, 19, IMAGE_HEIGHT},
                              {"FlatImage", 2, IMAGE_WIDTH, 0}};
    for (const RoomCase &c : cases) {
        SCOPED_TRACE(c.name);
        src_->matchNum = c.matchNum;
        out_->matchNum = 99;
        std::vector<double> appended;
        HalCamera::KeepInsideBorder(*src_, *out_, appended, distances, c.width, c.height, DEFAULTS);
        EXPECT_EQ(out_->matchNum, 0);
        EXPECT_TRUE(appended.empty());
    }
}

TEST_F(FilterFixture, BorderFilterDropsPairsWithoutADistance)
{
    SetPairs({{INSIDE, INSIDE, INSIDE, INSIDE}, {INSIDE, INSIDE, INSIDE, INSIDE}, {INSIDE, INSIDE, INSIDE, INSIDE}});
    std::vector<double> appended;
    algo_->FilterInvalid(*src_, *out_, appended, {4.0, 5.0});
    ExpectKept({0, 1});
    EXPECT_EQ(appended, (std::vector<double> {4.0, 5.0}));
}

/* ---------------------------------------------------------------- descriptor filter */

struct DescriptorCase {
    const char *name;
    std::vector<double> distances;
    std::vector<int> kept;
};

const DescriptorCase DESCRIPTOR_CASES[] = {
    /* Cut 40: the pair at the cut stays, 41 and 42 go. */
    {"DropsTheLargestDistances", {10, 12, 11, 13, 40, 42, 41, 12, 11, 10}, {0, 1, 2, 3, 4, 7, 8, 9}},
    {"EqualDistancesKeepAll", {6, 6, 6, 6, 6}, {0, 1, 2, 3, 4}},
    {"SinglePair", {9}, {0}},
    {"NoPairs", {}, {}},
    /* The search starts at 0.7: cut 50 keeps all; a start at 0.6 would cut at 40. */
    {"SplitSearchStartsAtSevenTenths", {50, 1, 40, 1, 50, 1, 1, 50, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
};

class DescriptorTest : public FilterFixture, public ::testing::WithParamInterface<DescriptorCase> {};

TEST_P(DescriptorTest, KeepsDistancesUpToTheCut)
{
    const DescriptorCase &c = GetParam();
    std::vector<Pair> pairs;
    for (size_t i = 0; i < c.distances.size(); ++i) {
        pairs.push_back(Displaced(static_cast<double>(i), -static_cast<double>(i)));
    }
    SetPairs(pairs);
    HalCamera::KeepCloseDescriptors(*src_, *out_, c.distances, DEFAULTS);
    ExpectKept(c.kept);
}

INSTANTIATE_TEST_SUITE_P(Table, DescriptorTest, ::testing::ValuesIn(DESCRIPTOR_CASES), TreskTest::CaseName());

/* ---------------------------------------------------------------- disparity filter */

struct DisparityCase {
    const char *name;
    int32_t moduleLayout;
    bool hasRecord;
    std::vector<double> dx, dy;
    std::vector<int> kept;
};

/* The displacements of the worked example (cut 3) in two different orders, one per axis. */
const std::vector<double> DX = {25, -3, 3, 0, 30, 1, 2, 26, 2, 27};
const std::vector<double> DY = {-3, 30, 0, 27, 1, 26, 2, 25, 2, 3};
const std::vector<int> KEPT_BY_DX = {0, 2, 4, 7, 9};
const std::vector<int> KEPT_BY_DY = {1, 3, 5, 7, 9};

const DisparityCase DISPARITY_CASES[] = {
    {"SideBySide", 0, true, DX, DY, KEPT_BY_DX},
    {"LayoutOne", 1, true, DX, DY, KEPT_BY_DX},
    {"OneAboveTheOther", 2, true, DX, DY, KEPT_BY_DY},
    {"LayoutThree", 3, true, DX, DY, KEPT_BY_DX},
    {"LayoutNegative", -2, true, DX, DY, KEPT_BY_DX},
    {"WithoutFrameRecord", 2, false, DX, DY, KEPT_BY_DX},
    {"EqualDisplacementsKeepAll", 0, true, {4, 4, 4, 4}, {1, 2, 3, 4}, {0, 1, 2, 3}},
    {"SinglePair", 0, true, {-7}, {0}, {0}},
    {"NoPairs", 0, true, {}, {}, {}},
};

class DisparityTest : public FilterFixture, public ::testing::WithParamInterface<DisparityCase> {};

TEST_P(DisparityTest, KeepsSignedDisplacementsFromTheCut)
{
    const DisparityCase &c = GetParam();
    in_->moduleLayout = c.moduleLayout;
    if (!c.hasRecord) {
        algo_->mParamIn = nullptr;
    }
    std::vector<Pair> pairs;
    for (size_t i = 0; i < c.dx.size(); ++i) {
        pairs.push_back(Displaced(c.dx[i], c.dy[i]));
    }
    SetPairs(pairs);
    algo_->FilterFront(*src_, *out_);
    ExpectKept(c.kept);
}

INSTANTIATE_TEST_SUITE_P(Table, DisparityTest, ::testing::ValuesIn(DISPARITY_CASES), TreskTest::CaseName());

/* ---------------------------------------------------------------- whole chain */

/*
 * Pairs 0-9 carry the worked distances; 10 and 11 lie in the left margin. The descriptor filter keeps 0-4 and 7-9,
 * whose displacements -3, 0, 1, 2, 25, 26, 27, 30 split at 25 (fraction 0.5 of 8).
 */
class ChainTest : public FilterFixture {
protected:
    void SetUp() override
    {
        FilterFixture::SetUp();
        const double dx[] = {-3, 0, 1, 2, 25, 100, 100, 26, 27, 30};
        std::vector<Pair> pairs;
        for (double d : dx) {
            pairs.push_back(Displaced(d, 0.0));
        }
        pairs.push_back({5.0, INSIDE, INSIDE, INSIDE});
        pairs.push_back({INSIDE, INSIDE, 5.0, INSIDE});
        SetPairs(pairs);
    }

    const std::vector<double> distances_ = {10, 12, 11, 13, 40, 42, 41, 12, 11, 10, 10, 10};
};

TEST_F(ChainTest, BorderThenDescriptorThenDisparity)
{
    LogCapture capture;
    algo_->FilterOrb(*src_, *out_, distances_);
    ExpectKept({4, 7, 8, 9});
    EXPECT_TRUE(
        capture.Has('I', "ori matchnum : 12, valid matchnum : 10, filterdist matchnum : 8, front matchnum : 4"));
}

/* The layout picks the disparity axis: every pair has a vertical displacement of 0, so along y all 8 stay. */
TEST_F(ChainTest, CountsAfterEachFilterOnEitherAxis)
{
    struct AxisCase {
        bool vertical;
        int32_t front;
        std::vector<int> kept;
    };
    const AxisCase cases[] = {{false, 4, {4, 7, 8, 9}}, {true, 8, {0, 1, 2, 3, 4, 7, 8, 9}}};
    for (const AxisCase &c : cases) {
        SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
        HalCamera::FilterRecord counts {};
        ASSERT_TRUE(HalCamera::RunFilterChain(*src_, *out_, distances_, {IMAGE_WIDTH, IMAGE_HEIGHT, c.vertical},
                                              DEFAULTS, counts));
        EXPECT_EQ(counts.valid, 10);
        EXPECT_EQ(counts.filterDist, 8);
        EXPECT_EQ(counts.front, c.front);
        ExpectKept(c.kept);
    }
}

TEST_F(ChainTest, NothingInsideTheBorderEndsEmpty)
{
    algo_->mDmapWidth = 15;
    LogCapture capture;
    algo_->FilterOrb(*src_, *out_, distances_);
    EXPECT_EQ(out_->matchNum, 0);
    EXPECT_TRUE(capture.Has('I', "ori matchnum : 12, valid matchnum : 0, filterdist matchnum : 0, front matchnum : 0"));
}

} // namespace
