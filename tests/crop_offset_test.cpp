/*
 * Frame offset (homography choice, scaling to sensor pixels, history append) and the smoothed crop offset (lone
 * candidate against the calibration, agreement averaging, stored offset).
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "offset/crop_offset.h"
#include "test_support.h"

namespace {

using TreskTest::operator<<;
using HalCamera::CalibInfo;
using HalCamera::FrameOffsetInputs;
using HalCamera::HomographySource;
using HalCamera::OffsetPair;
using HalCamera::OffsetRecord;
using HalCamera::SmoothingInputs;
using TreskTest::LogCapture;
using TreskTest::SetTranslation;

constexpr int32_t SCENE = HalCamera::MAIN_TELE;
constexpr OffsetPair STORED = {40, 41}; /* stored offset preset where a fallback must be told apart */

/*
 * A main-tele frame with a 500 x 400 crop-camera matching image under a 2000 x 1600 match window: 4 sensor pixels
 * per matching-image pixel. Identity matrices, no RANSAC inliers (so the host matrix is used), 200 host points, no
 * calibration (count 0), so a lone candidate is accepted.
 */
class CropOffsetTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTranslation(soft_, 0, 0);
        SetTranslation(host_, 0, 0);
        SetTranslation(centre_, 0, 0);
        inputs_.isUseSoft = 1;
        inputs_.softOrbEnable = 1;
        inputs_.sceneId = SCENE;
        inputs_.softHomography = soft_;
        inputs_.hostHomography = host_;
        inputs_.centreHomography = centre_;
        inputs_.validation.matchedPointsNum = 200;
        inputs_.shiftWidth = 500;
        inputs_.shiftHeight = 400;
        inputs_.cropDmapWidth = 500;
        inputs_.cropDmapHeight = 400;
        inputs_.cropWindowWidth = 2000;
        inputs_.cropWindowHeight = 1600;
        inputs_.calib = &calib_;
        inputs_.cropId = 0;
    }

    OffsetRecord Run()
    {
        return HalCamera::CalcMatchResult(inputs_, tuning_.validation, tuning_.offset, history_, stored_);
    }

    /* A frame on the history {(1, 2)} and the stored offset STORED that falls back: STORED, the history kept. */
    void ExpectStoredReported()
    {
        history_ = {{1, 2}};
        stored_ = STORED;
        result_ = Run();
        EXPECT_EQ(OffsetPair(result_.x, result_.y), STORED);
        EXPECT_TRUE(result_.valid);
        EXPECT_EQ(history_, std::list<OffsetPair>({{1, 2}}));
    }

    /* The smoothing alone, with the frame's calibration, crop id, point count and aperture mode. */
    void Smooth(int &x, int &y)
    {
        const SmoothingInputs smoothing {&calib_, inputs_.cropId, inputs_.validation.matchedPointsNum,
                                         inputs_.validation.apertureMode};
        HalCamera::CalcCropOffset(history_, stored_, smoothing, tuning_.offset, x, y);
    }

    HalCamera::Tuning tuning_ = HalCamera::DEFAULT_TUNING;
    double soft_[9] = {};
    double host_[9] = {};
    double centre_[9] = {};
    CalibInfo calib_ {};
    FrameOffsetInputs inputs_;
    std::list<OffsetPair> history_;
    OffsetPair stored_ {0, 0};
    OffsetRecord result_ {}; /* of the last Run */
};

TEST_F(CropOffsetTest, CloseSwitchReportsZeroWithoutHistory)
{
    inputs_.isClose = 1;
    SetTranslation(host_, 3, 0);
    LogCapture log;
    result_ = Run();
    EXPECT_EQ(result_.x, 0);
    EXPECT_EQ(result_.y, 0);
    EXPECT_TRUE(result_.valid);
    EXPECT_TRUE(history_.empty());
    EXPECT_TRUE(log.Lines().empty());

    inputs_.isClose = 2; /* only exactly 1 closes */
    result_ = Run();
    EXPECT_EQ(result_.x, 12);
    EXPECT_EQ(history_.size(), 1u);
}

constexpr HomographySource SOFT = HomographySource::SOFT;
constexpr HomographySource HOST = HomographySource::HOST;
constexpr HomographySource CENTRE = HomographySource::CENTRE;

struct ChoiceCase {
    const char *name;
    uint8_t softOrbEnable;
    uint32_t isUseSoft;
    int32_t scene;
    int32_t inliers;
    bool softPlausible;
    HomographySource source;
};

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
    inputs_.softOrbEnable = c.softOrbEnable;
    inputs_.isUseSoft = c.isUseSoft;
    inputs_.sceneId = c.scene;
    inputs_.softInliers = c.inliers;
    SetTranslation(soft_, 1, 0);
    soft_[0] = c.softPlausible ? 1.0 : 2.0;
    SetTranslation(host_, 2, 0);
    SetTranslation(centre_, 3, 0);
    LogCapture log;
    result_ = Run();
    const int32_t expected = (c.source == SOFT) ? 4 : (c.source == HOST) ? 8 : 12;
    EXPECT_EQ(result_.x, expected);
    EXPECT_EQ(result_.y, 0);
    EXPECT_TRUE(result_.valid);
    const bool softOk = c.softPlausible && c.inliers > 30;
    EXPECT_TRUE(log.Has('D', softOk ? "isusesoftorb :1" : "isusesoftorb :0"));
    /* The same choice as the tools ask for it. */
    EXPECT_EQ(HalCamera::ChooseHomography(c.softOrbEnable, softOk, c.isUseSoft == 1, c.scene), c.source);
}

INSTANTIATE_TEST_SUITE_P(Table, MatrixChoiceTest, testing::ValuesIn(CHOICE_CASES), TreskTest::CaseName());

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
        history_.clear();
        inputs_.validation.oriOffsetX = c.ori;
        SetTranslation(soft_, c.shift, 0);
        inputs_.softInliers = 31;
        result_ = Run();
        ASSERT_EQ(history_.size(), 1u);
        EXPECT_EQ(history_.back().first, c.finalX) << c.shift << " " << c.ori;
        EXPECT_EQ(result_.x, c.finalX);
    }
}

TEST_F(CropOffsetTest, FrameLogLineShowsAppendedEntry)
{
    inputs_.validation.oriOffsetX = 7;
    inputs_.validation.oriOffsetY = -5;
    SetTranslation(host_, 0.5, -0.25); /* (2, -1) sensor pixels */
    inputs_.softOrbEnable = 1;
    history_ = {{9, -6}};
    stored_ = {0, 0};
    LogCapture log;
    result_ = Run();
    EXPECT_TRUE(log.Has('I', "deltaOffsetX=[2.000000,-1.000000], oriOffset=[7,-5], final=[9,-6], cropId=0"));
    EXPECT_TRUE(log.Has('I', "calcOffset finish: 9, -6"));
    EXPECT_EQ(stored_, OffsetPair(9, -6));
}

TEST_F(CropOffsetTest, FailedShiftKeepsHistoryAndReportsStored)
{
    host_[0] = 2.0; /* implausible scale */
    LogCapture log;
    ExpectStoredReported();
    EXPECT_TRUE(log.Has('D', "GetCenterShift fail"));

    stored_ = {0, 0};
    result_ = Run();
    EXPECT_FALSE(result_.valid);
}

struct UnusableCase {
    const char *name;
    uint32_t cropDmapWidth;
    double h2;
    double h8;
    int32_t oriX;
};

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
    inputs_.cropDmapWidth = c.cropDmapWidth;
    SetTranslation(host_, c.h2, 0);
    host_[8] = c.h8;
    inputs_.validation.oriOffsetX = c.oriX;
    LogCapture log;
    ExpectStoredReported();
    EXPECT_TRUE(log.Contains("CalcMatchResult: offset out of range"));
    EXPECT_FALSE(log.Contains("deltaOffsetX="));
}

INSTANTIATE_TEST_SUITE_P(Table, UnusableCandidateTest, testing::ValuesIn(UNUSABLE_CASES), TreskTest::CaseName());

TEST_F(CropOffsetTest, OriginAtInt32MinIsStillACandidate)
{
    inputs_.validation.oriOffsetX = INT32_MIN; /* float(-2^31) truncates to INT32_MIN exactly */
    result_ = Run();
    EXPECT_EQ(history_, std::list<OffsetPair>({{INT32_MIN, 0}}));
    EXPECT_EQ(result_.x, INT32_MIN);
}

TEST_F(CropOffsetTest, HistoryKeepsTheSixNewest)
{
    for (int32_t frame = 1; frame <= 7; ++frame) {
        inputs_.validation.oriOffsetX = frame;
        result_ = Run();
    }
    EXPECT_EQ(history_, std::list<OffsetPair>({{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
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

const LoneCase LONE_CASES[] = {
    {"ProductMinus2500Rejected", 2, 0, 50, 0, 151, {-50, 3}, false},
    {"ProductMinus2450Accepted", 2, 0, 50, 0, 151, {-49, 3}, true},
    {"ProductMinus2499Accepted", 1, 0, 2499, 0, 151, {-1, 3}, true},
    {"YProductRejected", 2, 0, 0, -50, 151, {5, 50}, false},
    {"YProductMinus2499Accepted", 1, 0, 0, 2499, 151, {3, -1}, true},
    {"YProductMinus2500Rejected", 1, 0, 0, 2500, 151, {3, -1}, false},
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
    calib_.count = c.calibCount;
    inputs_.cropId = c.cropId;
    const int32_t item = (c.cropId < HalCamera::CALIB_ITEM_CAPACITY) ? c.cropId : 0;
    calib_.item[item].xOffset = c.calibX;
    calib_.item[item].yOffset = c.calibY;
    inputs_.validation.matchedPointsNum = c.points;
    history_ = {c.entry};
    stored_ = STORED;
    LogCapture log;
    int x = 0;
    int y = 0;
    Smooth(x, y);
    EXPECT_EQ(OffsetPair(x, y), c.accepted ? c.entry : STORED);
    EXPECT_EQ(stored_, STORED);
    const std::string line =
        "calcOffset finish(using newest): " + std::to_string(c.entry.first) + ", " + std::to_string(c.entry.second);
    EXPECT_EQ(log.Has('I', line), c.accepted);
    EXPECT_EQ(log.Lines().size(), c.accepted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, LoneCandidateTest, testing::ValuesIn(LONE_CASES), TreskTest::CaseName());

TEST_F(CropOffsetTest, RejectedFirstFrameIsNotValid)
{
    calib_.count = 2;
    calib_.item[0].xOffset = 50;
    inputs_.validation.oriOffsetX = -50;
    result_ = Run();
    EXPECT_EQ(history_.size(), 1u);
    EXPECT_EQ(result_.x, 0);
    EXPECT_EQ(result_.y, 0);
    EXPECT_FALSE(result_.valid);
}

TEST_F(CropOffsetTest, LoneZeroBecomesOneWithoutStoring)
{
    history_ = {{0, 0}};
    LogCapture log;
    int x = 5;
    int y = 5;
    Smooth(x, y);
    EXPECT_EQ(OffsetPair(x, y), OffsetPair(1, 0));
    EXPECT_EQ(stored_, OffsetPair(0, 0));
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
    inputs_.validation.apertureMode = c.apertureMode;
    history_.assign(c.history.begin(), c.history.end());
    stored_ = STORED;
    LogCapture log;
    int x = 0;
    int y = 0;
    Smooth(x, y);
    const OffsetPair expected = c.averaged ? c.result : STORED;
    EXPECT_EQ(OffsetPair(x, y), expected);
    EXPECT_EQ(stored_, expected);
    if (c.line != nullptr) {
        EXPECT_TRUE(log.Has('I', c.line));
    } else {
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(log.Has('I', "match res is (0,0)"), std::string(c.name) == "ZeroMeanBecomesOne");
}

INSTANTIATE_TEST_SUITE_P(Table, AverageTest, testing::ValuesIn(AVERAGE_CASES), TreskTest::CaseName());

TEST_F(CropOffsetTest, ApertureNeedsFourFramesAfterClearing)
{
    inputs_.validation.apertureMode = 1;
    calib_.count = 0;
    std::vector<int32_t> reported;
    for (int32_t frame = 0; frame < 4; ++frame) {
        inputs_.validation.oriOffsetX = 20 + frame;
        result_ = Run();
        reported.push_back(result_.x);
    }
    /* Frame 1 is lone and reported as measured, frames 2 and 3 fall back to the stored (0, 0), frame 4 averages. */
    EXPECT_EQ(reported, std::vector<int32_t>({20, 0, 0, 21}));
    EXPECT_EQ(stored_, OffsetPair(21, 0));
}

/* A main-tele frame with 500 x 400 matching images and 200 host points, for the object's own methods. */
std::unique_ptr<HalCamera::FovParamIn> MakeForwardFrame()
{
    auto in = std::make_unique<HalCamera::FovParamIn>(TreskTest::MakeMainTeleFrame());
    in->curCam.dmapWidth = 500;
    in->curCam.dmapHeight = 400;
    in->matchedPointsNum = 200;
    return in;
}

/* An object in the middle of `in`'s frame: the current camera is the crop camera, its window 2000 x 1600 sensor px. */
std::unique_ptr<HalCamera::TreskAlgo> MakeForwardObject(HalCamera::FovParamIn &in, int32_t scene)
{
    auto algo = std::make_unique<HalCamera::TreskAlgo>();
    algo->mParamIn = &in;
    algo->mCropCam = &in.curCam;
    algo->mDmapWidth = in.curCam.dmapWidth;
    algo->mDmapHeight = in.curCam.dmapHeight;
    algo->mCropRect = {1000, 700, 2000, 1600};
    algo->mSceneId = scene;
    return algo;
}

/*
 * The object's methods read the frame from its members: here the soft matrix (a shift of 1.5 matching-image
 * pixels, 6 sensor pixels) over the crop camera of the frame, and the scene's own history and stored offset.
 */
TEST(CropOffsetForwardTest, MethodsGatherTheFrameFromTheObject)
{
    auto in = MakeForwardFrame();
    in->softOrbEnable = 1;
    auto algo = MakeForwardObject(*in, HalCamera::MAIN_WIDE);
    algo->mIsUseSoft = 1;
    algo->mOriOffsetX = 10;
    algo->mOriOffsetY = -20;
    SetTranslation(algo->mHomoMat, 1.5, 0);
    algo->mRansacedOrb.matchNum = 31;
    algo->mOffsetHist[HalCamera::MAIN_WIDE] = {{14, -20}};
    algo->CalcMatchResult();
    EXPECT_EQ(algo->mOffsetHist[HalCamera::MAIN_WIDE], std::list<OffsetPair>({{14, -20}, {16, -20}}));
    EXPECT_EQ(OffsetPair(algo->mOffsetX, algo->mOffsetY), OffsetPair(15, -20));
    EXPECT_TRUE(algo->mOffsetValid);
    EXPECT_EQ(algo->mLastOffset[HalCamera::MAIN_WIDE], OffsetPair(15, -20));
    EXPECT_TRUE(algo->mOffsetHist[SCENE].empty());

    in->apertureMode = 1; /* two agreeing entries are no longer enough */
    algo->mLastOffset[HalCamera::MAIN_WIDE] = STORED;
    int x = 0;
    int y = 0;
    algo->CalcCropOffset(x, y);
    EXPECT_EQ(OffsetPair(x, y), STORED);
}

/*
 * Without the software stage (softOrbEnable not 1) and with use-soft on, the object takes matCenter in main-tele
 * only and homoMatrix in every other scene: homoMatrix moves the centre by 2 matching-image pixels (8 sensor),
 * matCenter by 3 (12 sensor).
 */
TEST(CropOffsetForwardTest, ObjectTakesMatCenterInMainTeleOnly)
{
    const int32_t cropIds[HalCamera::SCENE_COUNT] = {0, 1, 1, 1, 0};
    for (const uint8_t softOrbEnable : {uint8_t {0}, uint8_t {2}}) {
        for (int32_t scene = 0; scene < HalCamera::SCENE_COUNT; ++scene) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ", softOrbEnable " + std::to_string(softOrbEnable));
            auto in = MakeForwardFrame();
            in->softOrbEnable = softOrbEnable;
            SetTranslation(in->homoMatrix, 2.0, 0);
            SetTranslation(in->matCenter, 3.0, 0);
            auto algo = MakeForwardObject(*in, scene);
            algo->mCropId = cropIds[scene];
            algo->mIsUseSoft = 1;
            algo->CalcMatchResult();
            EXPECT_EQ(algo->mOffsetX, scene == HalCamera::MAIN_TELE ? 12 : 8);
            EXPECT_TRUE(algo->mOffsetValid);
        }
    }
}

/* Before any frame the object has no record and no crop camera: closed it reports (0, 0), open its stored offset. */
TEST(CropOffsetForwardTest, ObjectWithoutFrameReportsCloseOrStored)
{
    auto algo = std::make_unique<HalCamera::TreskAlgo>();
    algo->mIsClose = 1;
    algo->CalcMatchResult();
    EXPECT_EQ(OffsetPair(algo->mOffsetX, algo->mOffsetY), OffsetPair(0, 0));
    EXPECT_TRUE(algo->mOffsetValid);

    algo->mIsClose = 0;
    algo->mLastOffset[SCENE] = STORED;
    algo->CalcMatchResult();
    EXPECT_EQ(OffsetPair(algo->mOffsetX, algo->mOffsetY), STORED);
    EXPECT_TRUE(algo->mOffsetHist[SCENE].empty());
}

} // namespace
