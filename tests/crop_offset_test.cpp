/*
 * Frame offset (homography choice, scaling to sensor pixels, history append) and the smoothed crop offset (lone
 * candidate against the calibration, agreement averaging, stored offset).
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "test_support.h"

namespace {

using HalCamera::FovParamIn;
using HalCamera::OffsetPair;
using HalCamera::TreskAlgo;
using TreskTest::LogCapture;

constexpr int32_t SCENE = HalCamera::MAIN_TELE;
constexpr OffsetPair STORED = {40, 41}; /* stored offset preset where a fallback must be told apart */

void SetTranslation(double *h, double tx, double ty)
{
    const double translation[9] = {1, 0, tx, 0, 1, ty, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        h[i] = translation[i];
    }
}

/*
 * Main-tele frame with a 500 x 400 crop-camera matching image under a 2000 x 1600 match window: 4 sensor pixels per
 * matching-image pixel. No calibration (count 0), so a lone candidate is accepted.
 */
class CropOffsetTest : public testing::Test {
protected:
    void SetUp() override
    {
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        in_->curCam.dmapWidth = 500;
        in_->curCam.dmapHeight = 400;
        in_->matchedPointsNum = 200;
        in_->softOrbEnable = 1;
        algo_ = std::make_unique<TreskAlgo>();
        algo_->mParamIn = in_.get();
        algo_->mCropCam = &in_->curCam;
        algo_->mRefCam = &in_->targetCam;
        algo_->mDmapWidth = 500;
        algo_->mDmapHeight = 400;
        algo_->mCropRect = {1000, 700, 2000, 1600};
        algo_->mSceneId = SCENE;
        algo_->mCropId = 0;
        algo_->mIsUseSoft = 1;
        algo_->mCalib.count = 0;
    }

    std::list<OffsetPair> &History() { return algo_->mOffsetHist[SCENE]; }

    std::unique_ptr<FovParamIn> in_;
    std::unique_ptr<TreskAlgo> algo_;
};

TEST_F(CropOffsetTest, CloseSwitchReportsZeroWithoutHistory)
{
    algo_->mIsClose = 1;
    SetTranslation(in_->homoMatrix, 3, 0);
    LogCapture log;
    algo_->CalcMatchResult();
    EXPECT_EQ(algo_->mOffsetX, 0);
    EXPECT_EQ(algo_->mOffsetY, 0);
    EXPECT_TRUE(algo_->mOffsetValid);
    EXPECT_TRUE(History().empty());
    EXPECT_TRUE(log.Lines().empty());

    algo_->mIsClose = 2; /* only exactly 1 closes */
    algo_->CalcMatchResult();
    EXPECT_EQ(algo_->mOffsetX, 12);
    EXPECT_EQ(History().size(), 1u);
}

enum Source { SOFT, HOST, CENTRE };

struct ChoiceCase {
    const char *name;
    uint8_t softOrbEnable;
    uint32_t isUseSoft;
    int32_t scene;
    int32_t inliers;
    bool softPlausible;
    Source source;
};

/* Names the case in test output instead of dumping its bytes. */
void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

const ChoiceCase CHOICE_CASES[] = {
    {"SoftWith31Inliers", 1, 1, HalCamera::MAIN_TELE, 31, true, SOFT},
    {"SoftInMainWide", 1, 1, HalCamera::MAIN_WIDE, 31, true, SOFT},
    {"HostWith30Inliers", 1, 1, HalCamera::MAIN_TELE, 30, true, HOST},
    {"HostWhenSoftImplausible", 1, 1, HalCamera::MAIN_TELE, 500, false, HOST},
    {"HostWhenUseSoftOff", 1, 0, HalCamera::MAIN_TELE, 500, true, HOST},
    {"HostWhenUseSoftTwo", 1, 2, HalCamera::MAIN_TELE, 500, true, HOST},
    {"CentreInMainTele", 0, 1, HalCamera::MAIN_TELE, 500, true, CENTRE},
    {"CentreWhenSoftOrbTwo", 2, 1, HalCamera::MAIN_TELE, 500, true, CENTRE},
    {"HostInMainWide", 0, 1, HalCamera::MAIN_WIDE, 500, true, HOST},
    {"HostInMacroMainTele", 0, 1, HalCamera::MAIN_TELE_MACRO, 500, true, HOST},
    {"HostWithoutUseSoft", 0, 0, HalCamera::MAIN_TELE, 500, true, HOST},
};

class MatrixChoiceTest : public CropOffsetTest, public testing::WithParamInterface<ChoiceCase> {};

/* Each candidate matrix moves the centre by its own distance: 1, 2 or 3 matching-image pixels, 4, 8 or 12 sensor. */
TEST_P(MatrixChoiceTest, ChoosesHomography)
{
    const ChoiceCase &c = GetParam();
    in_->softOrbEnable = c.softOrbEnable;
    algo_->mIsUseSoft = c.isUseSoft;
    algo_->mSceneId = c.scene;
    algo_->mRansacedOrb.matchNum = c.inliers;
    SetTranslation(algo_->mHomoMat, 1, 0);
    algo_->mHomoMat[0] = c.softPlausible ? 1.0 : 2.0;
    SetTranslation(in_->homoMatrix, 2, 0);
    SetTranslation(in_->matCenter, 3, 0);
    LogCapture log;
    algo_->CalcMatchResult();
    const int32_t expected[] = {4, 8, 12};
    EXPECT_EQ(algo_->mOffsetX, expected[c.source]);
    EXPECT_EQ(algo_->mOffsetY, 0);
    EXPECT_TRUE(algo_->mOffsetValid);
    const bool softOk = c.softPlausible && c.inliers > 30;
    EXPECT_TRUE(log.Has('D', softOk ? "isusesoftorb :1" : "isusesoftorb :0"));
}

INSTANTIATE_TEST_SUITE_P(Table, MatrixChoiceTest, testing::ValuesIn(CHOICE_CASES),
                         [](const testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

TEST_F(CropOffsetTest, ShiftScalesToSensorPixelsAndTruncatesTheSum)
{
    struct {
        double shift;
        int32_t ori;
        int32_t finalX;
    } const cases[] = {
        {2.6, 0, 10},    /* 2.6 * 4 = 10.4 */
        {-2.6, 0, -10},  /* toward zero */
        {-2.6, 100, 89}, /* 100 - 10.4 = 89.6: the sum is truncated, not the delta */
        {2.6, -100, -89},
    };
    for (const auto &c : cases) {
        History().clear();
        algo_->mOriOffsetX = c.ori;
        SetTranslation(algo_->mHomoMat, c.shift, 0);
        algo_->mRansacedOrb.matchNum = 31;
        algo_->CalcMatchResult();
        ASSERT_EQ(History().size(), 1u);
        EXPECT_EQ(History().back().first, c.finalX) << c.shift << " " << c.ori;
        EXPECT_EQ(algo_->mOffsetX, c.finalX);
    }
}

TEST_F(CropOffsetTest, FrameLogLineShowsAppendedEntry)
{
    algo_->mOriOffsetX = 7;
    algo_->mOriOffsetY = -5;
    SetTranslation(in_->homoMatrix, 0.5, -0.25); /* (2, -1) sensor pixels */
    in_->softOrbEnable = 1;
    History() = {{9, -6}};
    algo_->mLastOffset[SCENE] = {0, 0};
    LogCapture log;
    algo_->CalcMatchResult();
    EXPECT_TRUE(log.Has('I', "deltaOffsetX=[2.000000,-1.000000], oriOffset=[7,-5], final=[9,-6], cropId=0"));
    EXPECT_TRUE(log.Has('I', "calcOffset finish: 9, -6"));
    EXPECT_EQ(algo_->mLastOffset[SCENE], OffsetPair(9, -6));
}

TEST_F(CropOffsetTest, FailedShiftKeepsHistoryAndReportsStored)
{
    in_->homoMatrix[0] = 2.0; /* implausible scale */
    History() = {{1, 2}};
    algo_->mLastOffset[SCENE] = STORED;
    LogCapture log;
    algo_->CalcMatchResult();
    EXPECT_EQ(OffsetPair(algo_->mOffsetX, algo_->mOffsetY), STORED);
    EXPECT_TRUE(algo_->mOffsetValid);
    EXPECT_EQ(History(), std::list<OffsetPair>({{1, 2}}));
    EXPECT_TRUE(log.Has('D', "GetCenterShift fail"));

    algo_->mLastOffset[SCENE] = {0, 0};
    algo_->CalcMatchResult();
    EXPECT_FALSE(algo_->mOffsetValid);
}

struct UnusableCase {
    const char *name;
    uint32_t cropDmapWidth;
    double h2;
    double h8;
    int32_t oriX;
};

/* Names the case in test output instead of dumping its bytes. */
void PrintTo(const UnusableCase &c, std::ostream *os)
{
    *os << c.name;
}

/* Frames whose candidate cannot be an int32: reported like a failed shift. */
const UnusableCase UNUSABLE_CASES[] = {
    {"ZeroDmapWidthWithShift", 0, 1.0, 1.0, 0},             /* ratio and delta infinite */
    {"ZeroDmapWidthWithoutShift", 0, 0.0, 1.0, 0},          /* 0 * infinity: NaN */
    {"ZeroDenominator", 500, 0.0, 0.0, 0},                  /* W = 0: infinite shift */
    {"ZeroOverZero", 500, -250.0, 0.0, 0},                  /* X = W = 0: NaN shift */
    {"HugeShift", 500, 1e12, 1.0, 0},                       /* finite, beyond int32 */
    {"OriginAtInt32MaxRoundsUp", 500, 0.0, 1.0, INT32_MAX}, /* float(2^31 - 1) is 2^31 */
};

class UnusableCandidateTest : public CropOffsetTest, public testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableCandidateTest, FallsBackToStored)
{
    const UnusableCase &c = GetParam();
    in_->curCam.dmapWidth = c.cropDmapWidth;
    SetTranslation(in_->homoMatrix, c.h2, 0);
    in_->homoMatrix[8] = c.h8;
    algo_->mOriOffsetX = c.oriX;
    History() = {{1, 2}};
    algo_->mLastOffset[SCENE] = STORED;
    LogCapture log;
    algo_->CalcMatchResult();
    EXPECT_EQ(OffsetPair(algo_->mOffsetX, algo_->mOffsetY), STORED);
    EXPECT_TRUE(algo_->mOffsetValid);
    EXPECT_EQ(History(), std::list<OffsetPair>({{1, 2}}));
    EXPECT_TRUE(log.Contains("CalcMatchResult: offset out of range"));
    EXPECT_FALSE(log.Contains("deltaOffsetX="));
}

INSTANTIATE_TEST_SUITE_P(Table, UnusableCandidateTest, testing::ValuesIn(UNUSABLE_CASES),
                         [](const testing::TestParamInfo<UnusableCase> &info) { return std::string(info.param.name); });

TEST_F(CropOffsetTest, OriginAtInt32MinIsStillACandidate)
{
    algo_->mOriOffsetX = INT32_MIN; /* float(-2^31) truncates to INT32_MIN exactly */
    algo_->CalcMatchResult();
    EXPECT_EQ(History(), std::list<OffsetPair>({{INT32_MIN, 0}}));
    EXPECT_EQ(algo_->mOffsetX, INT32_MIN);
}

TEST_F(CropOffsetTest, HistoryKeepsTheSixNewest)
{
    for (int32_t frame = 1; frame <= 7; ++frame) {
        algo_->mOriOffsetX = frame;
        algo_->CalcMatchResult();
    }
    EXPECT_EQ(History(), std::list<OffsetPair>({{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
}

struct LoneCase {
    const char *name;
    int32_t calibCount;
    int32_t cropId;
    int32_t calibX;
    int32_t calibY;
    uint32_t points;
    OffsetPair entry;
    bool accepted;
};

/* Names the case in test output instead of dumping its bytes. */
void PrintTo(const LoneCase &c, std::ostream *os)
{
    *os << c.name;
}

const LoneCase LONE_CASES[] = {
    {"ProductMinus2500Rejected", 2, 0, 50, 0, 151, {-50, 3}, false},
    {"ProductMinus2450Accepted", 2, 0, 50, 0, 151, {-49, 3}, true},
    {"ProductMinus2499Accepted", 1, 0, 2499, 0, 151, {-1, 3}, true},
    {"YProductRejected", 2, 0, 0, -50, 151, {5, 50}, false},
    {"150PointsRejected", 2, 0, 50, 0, 150, {-49, 3}, false},
    {"NoCalibrationAcceptsAnyCount", 0, 0, 50, 0, 0, {-50, 3}, true},
    {"CropIdBeyondCountUntested", 1, 1, 50, 0, 0, {-50, 3}, true},
    {"CropIdBeyondItemsUntested", 9, 5, 0, 0, 0, {-50, 3}, true},
    /* 50000 * 50000 wraps int32 to a negative number; the true product is positive. */
    {"LargeProductDoesNotWrap", 2, 0, 50000, 0, 151, {50000, 3}, true},
    {"LargeNegativeProductRejected", 2, 0, -50000, 0, 151, {50000, 3}, false},
};

class LoneCandidateTest : public CropOffsetTest, public testing::WithParamInterface<LoneCase> {};

TEST_P(LoneCandidateTest, SanityTest)
{
    const LoneCase &c = GetParam();
    algo_->mCalib.count = c.calibCount;
    algo_->mCropId = c.cropId;
    const int32_t item = (c.cropId < HalCamera::CALIB_ITEM_CAPACITY) ? c.cropId : 0;
    algo_->mCalib.item[item].xOffset = c.calibX;
    algo_->mCalib.item[item].yOffset = c.calibY;
    in_->matchedPointsNum = c.points;
    History() = {c.entry};
    algo_->mLastOffset[SCENE] = STORED;
    LogCapture log;
    int x = 0;
    int y = 0;
    algo_->CalcCropOffset(x, y);
    EXPECT_EQ(OffsetPair(x, y), c.accepted ? c.entry : STORED);
    EXPECT_EQ(algo_->mLastOffset[SCENE], STORED);
    const std::string line =
        "calcOffset finish(using newest): " + std::to_string(c.entry.first) + ", " + std::to_string(c.entry.second);
    EXPECT_EQ(log.Has('I', line), c.accepted);
    EXPECT_EQ(log.Lines().size(), c.accepted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, LoneCandidateTest, testing::ValuesIn(LONE_CASES),
                         [](const testing::TestParamInfo<LoneCase> &info) { return std::string(info.param.name); });

TEST_F(CropOffsetTest, RejectedFirstFrameIsNotValid)
{
    algo_->mCalib.count = 2;
    algo_->mCalib.item[0].xOffset = 50;
    algo_->mOriOffsetX = -50;
    algo_->CalcMatchResult();
    EXPECT_EQ(History().size(), 1u);
    EXPECT_EQ(algo_->mOffsetX, 0);
    EXPECT_EQ(algo_->mOffsetY, 0);
    EXPECT_FALSE(algo_->mOffsetValid);
}

TEST_F(CropOffsetTest, LoneZeroBecomesOneWithoutStoring)
{
    History() = {{0, 0}};
    LogCapture log;
    int x = 5;
    int y = 5;
    algo_->CalcCropOffset(x, y);
    EXPECT_EQ(OffsetPair(x, y), OffsetPair(1, 0));
    EXPECT_EQ(algo_->mLastOffset[SCENE], OffsetPair(0, 0));
    EXPECT_TRUE(log.Has('I', "calcOffset finish(using newest): 0, 0"));
    EXPECT_TRUE(log.Has('I', "match res is (0,0)"));
}

struct AverageCase {
    const char *name;
    std::vector<OffsetPair> history; /* oldest first */
    uint8_t apertureMode;
    bool averaged;
    OffsetPair result; /* of an averaged history, after the zero replacement */
    const char *line;
};

/* Names the case in test output instead of dumping its bytes. */
void PrintTo(const AverageCase &c, std::ostream *os)
{
    *os << c.name;
}

const int32_t MAX = INT32_MAX;
const int32_t MIN = INT32_MIN;

const AverageCase AVERAGE_CASES[] = {
    {"Empty", {}, 0, false, {}, nullptr},
    {"TenApartDoNotAgree", {{2, 5}, {12, 5}}, 0, false, {}, nullptr},
    {"NineApartAgree", {{3, 5}, {12, 5}}, 0, true, {7, 5}, "calcOffset finish: 7, 5"},
    {"NineApartOnY", {{0, 0}, {0, 9}}, 0, true, {0, 4}, "calcOffset finish: 0, 4"},
    {"TenApartOnY", {{0, 0}, {0, 10}}, 0, false, {}, nullptr},
    {"NegativeMeanTowardZero", {{-3, 0}, {-4, 0}}, 0, true, {-3, 0}, "calcOffset finish: -3, 0"},
    {"ZeroMeanBecomesOne", {{1, 0}, {-1, 0}}, 0, true, {1, 0}, "calcOffset finish: 0, 0"},
    {"OnlyAgreeingCount", {{100, 100}, {0, 0}, {5, 5}, {3, -4}}, 0, true, {2, 0}, "calcOffset finish: 2, 0"},
    {"ApertureThreeAgreeingNotEnough", {{1, 1}, {2, 2}, {3, 3}}, 1, false, {}, nullptr},
    {"ApertureFourAgreeing", {{50, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 1, true, {2, 2}, "calcOffset finish: 2, 2"},
    /* Sums beyond int32: the float mean of values near INT32_MAX rounds to 2^31 and is clamped. */
    {"SumAboveInt32", {{MAX, 0}, {MAX - 1, 0}}, 0, true, {MAX, 0}, "calcOffset finish: 2147483647, 0"},
    {"SumBelowInt32", {{MIN, 0}, {MIN + 1, 0}}, 0, true, {MIN, 0}, "calcOffset finish: -2147483648, 0"},
    {"DistanceBeyondInt32", {{MIN, 0}, {MAX, 0}}, 0, false, {}, nullptr},
};

class AverageTest : public CropOffsetTest, public testing::WithParamInterface<AverageCase> {};

TEST_P(AverageTest, AgreeingMeanOrStored)
{
    const AverageCase &c = GetParam();
    in_->apertureMode = c.apertureMode;
    History().assign(c.history.begin(), c.history.end());
    algo_->mLastOffset[SCENE] = STORED;
    LogCapture log;
    int x = 0;
    int y = 0;
    algo_->CalcCropOffset(x, y);
    const OffsetPair expected = c.averaged ? c.result : STORED;
    EXPECT_EQ(OffsetPair(x, y), expected);
    EXPECT_EQ(algo_->mLastOffset[SCENE], expected);
    if (c.line != nullptr) {
        EXPECT_TRUE(log.Has('I', c.line));
    } else {
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(log.Has('I', "match res is (0,0)"), std::string(c.name) == "ZeroMeanBecomesOne");
}

INSTANTIATE_TEST_SUITE_P(Table, AverageTest, testing::ValuesIn(AVERAGE_CASES),
                         [](const testing::TestParamInfo<AverageCase> &info) { return std::string(info.param.name); });

TEST_F(CropOffsetTest, ApertureNeedsFourFramesAfterClearing)
{
    in_->apertureMode = 1;
    algo_->mCalib.count = 0;
    std::vector<int32_t> reported;
    for (int32_t frame = 0; frame < 4; ++frame) {
        algo_->mOriOffsetX = 20 + frame;
        algo_->CalcMatchResult();
        reported.push_back(algo_->mOffsetX);
    }
    /* Frame 1 is lone and reported as measured, frames 2 and 3 fall back to the stored (0, 0), frame 4 averages. */
    EXPECT_EQ(reported, std::vector<int32_t>({20, 0, 0, 21}));
    EXPECT_EQ(algo_->mLastOffset[SCENE], OffsetPair(21, 0));
}

} // namespace
