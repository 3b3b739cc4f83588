/*
 * RANSAC match stage: path choice on the converted and the filtered pair counts, the threshold of each path, the
 * compaction of the verified pairs and the stage's log lines, run through the real filter chain.
 *
 * The rows are built so that the chain's result is known: pairs inside the border all share one descriptor
 * distance and one horizontal displacement (so the descriptor and disparity filters keep all of them), pairs in
 * the 10-pixel margin are dropped by the border filter. The inside pairs follow a pure translation, except pair 0
 * whose second point lies a case's distance off it (3.5 pixels: an inlier at 4 pixels, an outlier at 3).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "algo/ransac_stage.h"
#include "algo/tresk_algo.h"
#include "base/fixed_point.h"
#include "test_support.h"
#include "testkit/synthetic_pairs.h"

namespace {

using HalCamera::FovParamIn;
using HalCamera::KpPair;
using HalCamera::OrbInfo;
using HalCamera::TreskAlgo;
using TreskTest::LogCapture;

constexpr uint32_t UNITS_PER_PIXEL = HalCamera::FIXED_POINT_UNITS; /* host rows: 1/128 pixel */
constexpr uint32_t DMAP_WIDTH = 640;                               /* matching-image pixels */
constexpr uint32_t DMAP_HEIGHT = 480;                              /* matching-image pixels */
constexpr uint32_t INSIDE_MIN = 40 * UNITS_PER_PIXEL;              /* first points of inside pairs, 1/128 pixel */
constexpr uint32_t INSIDE_SPAN_X = 520 * UNITS_PER_PIXEL;
constexpr uint32_t INSIDE_SPAN_Y = 400 * UNITS_PER_PIXEL;
constexpr uint32_t SHIFT_X = 16 * UNITS_PER_PIXEL; /* second point = first point - 16 pixels in x */
/* Vertical offsets of pair 0, 1/128 pixel: each side of both thresholds. */
constexpr uint32_t ODD_OFFSET_Y = 448;             /* 3.5 pixels */
constexpr uint32_t STRICT_INSIDE = 377;            /* about 2.95 pixels */
constexpr uint32_t STRICT_OUTSIDE = 390;           /* about 3.05 pixels */
constexpr uint32_t LENIENT_INSIDE = 505;           /* about 3.95 pixels */
constexpr uint32_t LENIENT_OUTSIDE = 518;          /* about 4.05 pixels */
constexpr uint32_t MARGIN_X = 5 * UNITS_PER_PIXEL; /* inside the 10-pixel border margin */
constexpr uint32_t DISTANCE = 30;
constexpr double TRANSLATION_X = -16.0; /* pixels */
constexpr double MATRIX_TOLERANCE = 1e-6;

struct StageCase {
    const char *name;
    uint32_t inside;       /* rows that survive the filter chain, pair 0 the odd one */
    uint32_t margin;       /* rows the border filter drops */
    uint32_t reportedRows; /* matchedKpsNum; 0: inside + margin */
    int32_t filtered;      /* expected matchNum of the filter-chain target */
    const char *line;      /* the stage's Info line */
    int32_t ransaced;
    bool oddKept;
    uint32_t oddOffsetY = ODD_OFFSET_Y; /* pair 0's distance from the translation, 1/128 pixel */
};

std::ostream &operator<<(std::ostream &os, const StageCase &c)
{
    return os << c.name;
}

const StageCase STAGE_CASES[] = {
    {"direct_150_lenient", 150, 0, 0, 0, "soft ransac, ori matchnum : 150, ransaced matchnum : 150", 150, true},
    {"filter_151_strict_at_100", 100, 51, 0, 100, "filter and hard ransac, ransaced matchnum : 99", 99, false},
    {"filter_151_lenient_at_99", 99, 52, 0, 99, "filter and soft ransac, ransaced matchnum : 99", 99, true},
    {"no_rows", 0, 0, 0, 0, "soft ransac, ori matchnum : 0, ransaced matchnum : 0", 0, false},
    {"direct_3_rows", 3, 0, 0, 0, "soft ransac, ori matchnum : 3, ransaced matchnum : 0", 0, false},
    {"filter_leaves_3", 3, 148, 0, 3, "filter and soft ransac, ransaced matchnum : 0", 0, false},
    /* More rows reported than kpPairs holds: only the first 1600 are converted. */
    {"rows_over_capacity", 1600, 0, 5000, 1600, "filter and hard ransac, ransaced matchnum : 1599", 1599, false},
    /* Pair 0 just inside and just outside each threshold. */
    {"direct_4px_keeps_3_95", 150, 0, 0, 0, "soft ransac, ori matchnum : 150, ransaced matchnum : 150", 150, true,
     LENIENT_INSIDE},
    {"direct_4px_drops_4_05", 150, 0, 0, 0, "soft ransac, ori matchnum : 150, ransaced matchnum : 149", 149, false,
     LENIENT_OUTSIDE},
    {"filter_3px_keeps_2_95", 100, 51, 0, 100, "filter and hard ransac, ransaced matchnum : 100", 100, true,
     STRICT_INSIDE},
    {"filter_3px_drops_3_05", 100, 51, 0, 100, "filter and hard ransac, ransaced matchnum : 99", 99, false,
     STRICT_OUTSIDE},
    {"filter_4px_keeps_3_95", 99, 52, 0, 99, "filter and soft ransac, ransaced matchnum : 99", 99, true,
     LENIENT_INSIDE},
    {"filter_4px_drops_4_05", 99, 52, 0, 99, "filter and soft ransac, ransaced matchnum : 98", 98, false,
     LENIENT_OUTSIDE},
};

class RansacStageFixture : public testing::Test {
protected:
    void SetUp() override
    {
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        in_->moduleLayout = 0;
        algo_ = std::make_unique<TreskAlgo>();
        algo_->mParamIn = in_.get();
        algo_->mDmapWidth = DMAP_WIDTH;
        algo_->mDmapHeight = DMAP_HEIGHT;
        /* What the matching pass does before the stage. */
        for (double &h : algo_->mHomoMat) {
            h = 0.0;
        }
        ASSERT_TRUE(HalCamera::ClearOrb(algo_->mFilteredOrb));
        ASSERT_TRUE(HalCamera::ClearOrb(algo_->mRansacedOrb));
    }

    void FillRows(const StageCase &c)
    {
        std::mt19937 rng(7);
        for (uint32_t i = 0; i < c.inside + c.margin; ++i) {
            KpPair &row = in_->kpPairs[i];
            row.firstX = i < c.inside ? INSIDE_MIN + static_cast<uint32_t>(rng() % INSIDE_SPAN_X) : MARGIN_X;
            row.firstY = INSIDE_MIN + static_cast<uint32_t>(rng() % INSIDE_SPAN_Y);
            row.secondX = row.firstX - (i < c.inside ? SHIFT_X : 0);
            row.secondY = row.firstY + (i == 0 ? c.oddOffsetY : 0);
            row.distance = DISTANCE;
        }
        in_->matchedKpsNum = c.reportedRows != 0 ? c.reportedRows : c.inside + c.margin;
    }

    /* The stage on records of its own, with the filter chain over side-by-side 640 x 480 matching images. */
    void RunStage()
    {
        const HalCamera::FilterInputs filterInputs {DMAP_WIDTH, DMAP_HEIGHT, false};
        HalCamera::FilterByRansac(*in_, {matcher_.get(), filtered_.get(), ransaced_.get(), homography_, nullptr}, {},
                                  filterInputs, HalCamera::DEFAULT_TUNING.filter, HalCamera::DEFAULT_TUNING.ransac);
    }

    std::unique_ptr<FovParamIn> in_;
    std::unique_ptr<TreskAlgo> algo_;
    /* What the matching pass presets: empty records and an all-zero matrix. */
    std::unique_ptr<OrbInfo> matcher_ = std::make_unique<OrbInfo>();
    std::unique_ptr<OrbInfo> filtered_ = std::make_unique<OrbInfo>();
    std::unique_ptr<OrbInfo> ransaced_ = std::make_unique<OrbInfo>();
    double homography_[HalCamera::HOMOGRAPHY_SIZE] = {};
};

class RansacStageTest : public RansacStageFixture, public testing::WithParamInterface<StageCase> {};

int CountLinesWith(const LogCapture &log, const std::string &part)
{
    int count = 0;
    for (const TreskTest::LogLine &line : log.Lines()) {
        count += line.text.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

bool SamePair(const OrbInfo &a, int32_t i, const OrbInfo &b, int32_t j)
{
    return a.srcX[i] == b.srcX[j] && a.srcY[i] == b.srcY[j] && a.dstX[i] == b.dstX[j] && a.dstY[i] == b.dstY[j];
}

TEST_P(RansacStageTest, PathThresholdCompactionAndLog)
{
    const StageCase &c = GetParam();
    FillRows(c);
    LogCapture log;
    RunStage();

    const uint32_t converted = std::min(in_->matchedKpsNum, HalCamera::KP_PAIR_CAPACITY);
    EXPECT_EQ(matcher_->matchNum, static_cast<int32_t>(converted));
    EXPECT_EQ(filtered_->matchNum, c.filtered);
    EXPECT_TRUE(log.Has('I', c.line));
    EXPECT_EQ(CountLinesWith(log, "ransaced matchnum"), 1);

    const OrbInfo &ransaced = *ransaced_;
    ASSERT_EQ(ransaced.matchNum, c.ransaced);
    if (c.ransaced == 0) {
        for (double h : homography_) {
            EXPECT_EQ(h, 0.0);
        }
        return;
    }
    const double translation[9] = {1, 0, TRANSLATION_X, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(homography_[i], translation[i], MATRIX_TOLERANCE) << i;
    }
    /* The verified pairs in their order, pair 0 dropped when it lies outside the threshold. */
    const OrbInfo &verified = c.filtered > 0 ? *filtered_ : *matcher_;
    const int32_t skip = c.oddKept ? 0 : 1;
    for (int32_t k = 0; k < ransaced.matchNum; ++k) {
        ASSERT_TRUE(SamePair(ransaced, k, verified, k + skip)) << k;
    }
}

/* The homography goes to mHomoMat even when the stage is handed records other than the members. */
TEST_F(RansacStageFixture, HomographyAlwaysGoesToTheMember)
{
    FillRows(STAGE_CASES[0]);
    auto matcher = std::make_unique<OrbInfo>();
    auto filtered = std::make_unique<OrbInfo>();
    auto ransaced = std::make_unique<OrbInfo>();
    algo_->FilterByRansac(*in_, *matcher, *filtered, *ransaced, {});
    EXPECT_EQ(ransaced->matchNum, STAGE_CASES[0].ransaced);
    EXPECT_NEAR(algo_->mHomoMat[2], TRANSLATION_X, MATRIX_TOLERANCE);
    EXPECT_EQ(algo_->mMatcherOrb.matchNum, 0);
    EXPECT_EQ(algo_->mRansacedOrb.matchNum, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, RansacStageTest, testing::ValuesIn(STAGE_CASES), TreskTest::CaseName());

/* Pair index from which the four arrays of `orb` hold only zero bytes. */
int32_t ZeroFrom(const OrbInfo &orb)
{
    const double zero[HalCamera::ORB_CAPACITY] = {};
    for (int32_t i = HalCamera::ORB_CAPACITY; i > 0; --i) {
        const size_t at = static_cast<size_t>(i - 1);
        for (const double *array : {orb.srcX, orb.srcY, orb.dstX, orb.dstY}) {
            if (std::memcmp(array + at, zero, sizeof(double)) != 0) {
                return i;
            }
        }
    }
    return 0;
}

/*
 * A run of stages on the same records with their extents clears them to exactly the bytes a whole clear gives,
 * through larger and smaller frames, both paths, no rows, and records written between the stages from outside: all
 * bytes garbage (a count that says nothing), or pairs written up to a count the writer set.
 */
TEST_F(RansacStageFixture, ExtentsClearWhatAWholeClearWould)
{
    enum class Outside { NONE, GARBAGE, UP_TO_COUNT };
    struct Step {
        const char *name;
        int32_t rows;
        int32_t outliers;
        Outside written;
    };
    const Step steps[] = {
        {"all rows", 1600, 160, Outside::NONE},           {"fewer rows", 400, 40, Outside::NONE},
        {"mostly outliers", 1600, 1300, Outside::NONE},   {"fewest filtered", 151, 15, Outside::NONE},
        {"direct path", 150, 15, Outside::NONE},          {"no rows", 0, 0, Outside::NONE},
        {"all rows again", 1600, 160, Outside::NONE},     {"after garbage", 200, 20, Outside::GARBAGE},
        {"all rows once more", 1600, 160, Outside::NONE}, {"after a counted write", 30, 3, Outside::UP_TO_COUNT},
    };
    constexpr uint64_t SEED = 77;
    constexpr uint8_t GARBAGE = 0xA5;
    constexpr int32_t WRITTEN = 1500; /* pairs an outside writer fills, with its count */
    const HalCamera::FilterInputs filterInputs {DMAP_WIDTH, DMAP_HEIGHT, false};
    HalCamera::RecordExtents extents {0, 0}; /* the records start zeroed */
    LogCapture quiet;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        TreskTest::MakeRows(in_->kpPairs, step.rows, step.outliers, SEED);
        in_->matchedKpsNum = static_cast<uint32_t>(step.rows);
        if (step.written == Outside::GARBAGE) {
            TreskTest::FillPattern(filtered_.get(), sizeof(OrbInfo), GARBAGE);
            TreskTest::FillPattern(ransaced_.get(), sizeof(OrbInfo), GARBAGE);
        } else if (step.written == Outside::UP_TO_COUNT) {
            filtered_->matchNum = WRITTEN;
            ransaced_->matchNum = WRITTEN;
            std::fill_n(filtered_->dstY, WRITTEN, 1.0);
            std::fill_n(ransaced_->srcX, WRITTEN, 1.0);
        }
        (void)HalCamera::RunRansacStage(*in_, {matcher_.get(), filtered_.get(), ransaced_.get(), homography_, &extents},
                                        filterInputs, HalCamera::DEFAULT_TUNING.filter,
                                        HalCamera::DEFAULT_TUNING.ransac);
        auto wholeMatcher = std::make_unique<OrbInfo>();
        auto wholeFiltered = std::make_unique<OrbInfo>();
        auto wholeRansaced = std::make_unique<OrbInfo>();
        double wholeHomography[HalCamera::HOMOGRAPHY_SIZE] = {};
        (void)HalCamera::RunRansacStage(
            *in_, {wholeMatcher.get(), wholeFiltered.get(), wholeRansaced.get(), wholeHomography, nullptr},
            filterInputs, HalCamera::DEFAULT_TUNING.filter, HalCamera::DEFAULT_TUNING.ransac);
        EXPECT_EQ(std::memcmp(filtered_.get(), wholeFiltered.get(), sizeof(OrbInfo)), 0);
        EXPECT_EQ(std::memcmp(ransaced_.get(), wholeRansaced.get(), sizeof(OrbInfo)), 0);
        EXPECT_LE(ZeroFrom(*filtered_), extents.filteredPairs);
        EXPECT_LE(ZeroFrom(*ransaced_), extents.ransacedPairs);
    }
}

} // namespace
