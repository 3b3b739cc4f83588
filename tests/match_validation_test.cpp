/*
 * Plausibility of a homography (scale terms, point counts, macro and aperture rules, own-preview corrections) and
 * the centre shift it implies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "algo/tresk_algo.h"
#include "offset/match_validation.h"
#include "test_support.h"

namespace {

using TreskTest::operator<<;
using HalCamera::TreskAlgo;
using HalCamera::ValidationInputs;
using TreskTest::LogCapture;

const HalCamera::ValidationTuning &DEFAULTS = HalCamera::DEFAULT_TUNING.validation;

constexpr double TIGHT = static_cast<double>(0.2f);
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t NEGATIVE_AS_INT32 = 0x80000000u; /* a count the macro rule reads as INT32_MIN */
/* (1 + HALF_LOOSE) - (1 - HALF_LOOSE) is exactly (double)0.3f: the scale difference at the loose tolerance. */
constexpr double HALF_LOOSE = 0.15000000596046448;

enum Preview { SHARED, REF_OWN, CROP_OWN, BOTH_OWN };

struct ValidityCase {
    const char *name;
    double h0;
    double h4;
    double other; /* every entry off the diagonal, and h8 - 1 */
    int32_t macroMode;
    uint8_t apertureMode;
    uint32_t points;
    int32_t oriX;
    int32_t oriY;
    Preview preview;
    bool valid;
};

const ValidityCase VALIDITY_CASES[] = {
    {"Identity51Points", 1.0, 1.0, 0.0, 0, 0, 51, 0, 0, SHARED, true},
    {"Identity50Points", 1.0, 1.0, 0.0, 0, 0, 50, 0, 0, SHARED, false},
    {"ApertureIdentity71Points", 1.0, 1.0, 0.0, 0, 1, 71, 0, 0, SHARED, true},
    {"ApertureIdentity70Points", 1.0, 1.0, 0.0, 0, 1, 70, 0, 0, SHARED, false},
    {"Scale125With100Points", 1.25, 1.0, 0.0, 0, 0, 100, 0, 0, SHARED, false},
    {"Scale125With101Points", 1.25, 1.0, 0.0, 0, 0, 101, 0, 0, SHARED, true},
    {"ApertureScale125With101Points", 1.25, 1.0, 0.0, 0, 1, 101, 0, 0, SHARED, true},
    {"ApertureScale125With100Points", 1.25, 1.0, 0.0, 0, 1, 100, 0, 0, SHARED, false},
    {"BothScales12Below02f", 1.2, 1.2, 0.0, 0, 0, 60, 0, 0, SHARED, true},
    {"DeviationEqualToToleranceFails", 1.0 + TIGHT, 1.0 + TIGHT, 0.0, 0, 0, 60, 0, 0, SHARED, false},
    /* h0 off 1 by exactly the tolerance, dS and dY 0.1: the strict comparison on dX alone refuses it. */
    {"HorizontalDeviationEqualToToleranceFails", 1.0 + TIGHT, 1.1, 0.0, 0, 0, 60, 0, 0, SHARED, false},
    {"ScalesApartFailsOnDS", 1.15, 0.85, 0.0, 0, 0, 60, 0, 0, SHARED, false},
    /* dS 0.15 and dY 0.1 pass: h0's own deviation from 1 alone refuses these two, above and below 1. */
    {"H0AloneAboveOneFails", 1.25, 1.1, 0.0, 0, 0, 60, 0, 0, SHARED, false},
    {"H0AloneBelowOneFails", 0.75, 0.9, 0.0, 0, 0, 60, 0, 0, SHARED, false},
    {"BothScalesBelowOnePass", 0.85, 0.85, 0.0, 0, 0, 60, 0, 0, SHARED, true},
    {"NaNScaleFails", NAN_VALUE, 1.0, 0.0, 0, 0, 500, 0, 0, SHARED, false},
    {"OtherTermsIgnored", 1.0, 1.0, 7.0, 0, 0, 60, 0, 0, SHARED, true},
    {"RefOwnPreviewCorrects", 1.0, 4.0 / 3.0, 0.0, 0, 0, 60, 0, 0, REF_OWN, true},
    {"SharedPreviewNoCorrection", 1.0, 4.0 / 3.0, 0.0, 0, 0, 60, 0, 0, SHARED, false},
    {"CropOwnPreviewCorrects", 1.0, 0.75, 0.0, 0, 0, 60, 0, 0, CROP_OWN, true},
    {"BothOwnRefWins", 1.0, 4.0 / 3.0, 0.0, 0, 0, 60, 0, 0, BOTH_OWN, true},
    {"BothOwnNoDivision", 1.0, 0.75, 0.0, 0, 0, 60, 0, 0, BOTH_OWN, false},
    {"MacroNearCentre200Points", 1.0, 1.0, 0.0, 1, 0, 200, 60, -39, SHARED, false},
    {"MacroNearCentre201Points", 1.0, 1.0, 0.0, 1, 0, 201, 60, -39, SHARED, true},
    {"MacroOffCentre101Points", 1.0, 1.0, 0.0, 1, 0, 101, 60, -40, SHARED, true},
    {"MacroOffCentre100Points", 1.0, 1.0, 0.0, 1, 0, 100, 60, -40, SHARED, false},
    {"MacroLooseToleranceNoAperture", 1.25, 1.25, 0.0, -1, 0, 201, 0, 0, SHARED, true},
    {"MacroIgnoresAperture", 1.25, 1.25, 0.0, 1, 1, 201, 0, 0, SHARED, true},
    {"MacroAtLooseToleranceFails", 1.0 + static_cast<double>(0.3f), 1.0, 0.0, 1, 0, 500, 0, 0, SHARED, false},
    {"MacroCountIsSigned", 1.0, 1.0, 0.0, 1, 0, NEGATIVE_AS_INT32, 500, 0, SHARED, false},
    /* |INT32_MIN| + |INT32_MIN| does not fit int32; it is far from the centre. */
    {"MacroExtremeCentreOffsets", 1.0, 1.0, 0.0, 1, 0, 101, INT32_MIN, INT32_MIN, SHARED, true},
    /* Each scale within 0.3f of 1, their difference exactly 0.3f: the strict comparison on dS fails it. */
    {"ScaleDifferenceAtLooseToleranceFails", 1.0 + HALF_LOOSE, 1.0 - HALF_LOOSE, 0.0, 0, 0, 500, 0, 0, SHARED, false},
    {"MacroScaleDifferenceAtLooseToleranceFails", 1.0 + HALF_LOOSE, 1.0 - HALF_LOOSE, 0.0, 1, 0, 500, 500, 0, SHARED,
     false},
};

class ValidityTest : public testing::TestWithParam<ValidityCase> {};

TEST_P(ValidityTest, Plausibility)
{
    const ValidityCase &c = GetParam();
    ValidationInputs inputs;
    inputs.macroMode = c.macroMode;
    inputs.apertureMode = c.apertureMode;
    inputs.matchedPointsNum = c.points;
    inputs.refUseOwnPreview = (c.preview == REF_OWN || c.preview == BOTH_OWN);
    inputs.cropUseOwnPreview = (c.preview == CROP_OWN || c.preview == BOTH_OWN);
    inputs.oriOffsetX = c.oriX;
    inputs.oriOffsetY = c.oriY;
    const double h[9] = {c.h0, c.other, c.other, c.other, c.h4, c.other, c.other, c.other, 1.0 + c.other};
    EXPECT_EQ(HalCamera::IsOrbResultValid(h, inputs, DEFAULTS), c.valid);
}

/* The object's check reads the same inputs from its members and the frame's record: both cameras' own-preview
 * flags, the window centre offset, the modes and the point count. */
TEST_P(ValidityTest, ObjectReadsItsMembersAndTheRecord)
{
    const ValidityCase &c = GetParam();
    auto in = std::make_unique<HalCamera::FovParamIn>();
    in->macroMode = c.macroMode;
    in->apertureMode = c.apertureMode;
    in->matchedPointsNum = c.points;
    auto algo = std::make_unique<TreskAlgo>();
    algo->mParamIn = in.get();
    algo->mRefUseOwnPreview = (c.preview == REF_OWN || c.preview == BOTH_OWN);
    algo->mCropUseOwnPreview = (c.preview == CROP_OWN || c.preview == BOTH_OWN);
    algo->mOriOffsetX = c.oriX;
    algo->mOriOffsetY = c.oriY;
    const double h[9] = {c.h0, c.other, c.other, c.other, c.h4, c.other, c.other, c.other, 1.0 + c.other};
    EXPECT_EQ(algo->IsOrbResultValid(h), c.valid);
}

INSTANTIATE_TEST_SUITE_P(Table, ValidityTest, testing::ValuesIn(VALIDITY_CASES), TreskTest::CaseName());

/* Enough points for the identity and a pure translation; no matrix at all is never plausible. */
TEST(ValidityGuardTest, NullMatrixIsImplausible)
{
    ValidationInputs inputs;
    inputs.matchedPointsNum = 500;
    EXPECT_FALSE(HalCamera::IsOrbResultValid(nullptr, inputs, DEFAULTS));
    float shiftX = 7.5f;
    float shiftY = -2.25f;
    LogCapture log;
    EXPECT_FALSE(HalCamera::GetCenterShift(640, 480, nullptr, inputs, DEFAULTS, shiftX, shiftY));
    EXPECT_EQ(shiftX, 7.5f);
    EXPECT_EQ(shiftY, -2.25f);
    EXPECT_TRUE(log.Has('D', "GetCenterShift: invalid orb result"));
}

/* The object's methods before its first frame: no record to read, so nothing is plausible. */
TEST(ValidityGuardTest, ObjectWithoutFrameFindsNothingPlausible)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto algo = std::make_unique<TreskAlgo>();
    EXPECT_FALSE(algo->IsOrbResultValid(identity));
    float shiftX = 7.5f;
    float shiftY = 0.0f;
    LogCapture log;
    EXPECT_FALSE(algo->GetCenterShift(640, 480, identity, shiftX, shiftY));
    EXPECT_EQ(shiftX, 7.5f);
    EXPECT_TRUE(log.Has('D', "GetCenterShift: invalid orb result"));
}

class CenterShiftTest : public testing::Test {
protected:
    void SetUp() override { inputs_.matchedPointsNum = 60; }

    bool Shift(int width, int height, const double *homography, float &shiftX, float &shiftY) const
    {
        return HalCamera::GetCenterShift(width, height, homography, inputs_, DEFAULTS, shiftX, shiftY);
    }

    ValidationInputs inputs_;
};

TEST_F(CenterShiftTest, IdentityDoesNotMoveTheCentre)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int sizes[][2] = {{640, 480}, {1, 1}, {0, 0}, {4095, 3071}};
    for (const auto &size : sizes) {
        float shiftX = 9.0f;
        float shiftY = 9.0f;
        EXPECT_TRUE(Shift(size[0], size[1], identity, shiftX, shiftY));
        EXPECT_EQ(shiftX, 0.0f) << size[0];
        EXPECT_EQ(shiftY, 0.0f) << size[1];
    }
}

TEST_F(CenterShiftTest, TranslationIsTheShiftAndIsLogged)
{
    const double translation[9] = {1, 0, 5, 0, 1, -3, 0, 0, 1};
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    LogCapture log;
    ASSERT_TRUE(Shift(640, 480, translation, shiftX, shiftY));
    EXPECT_EQ(shiftX, 5.0f);
    EXPECT_EQ(shiftY, -3.0f);
    EXPECT_TRUE(log.Has('D', "GetCenterShift, Orb matchedPoints=60, w/h=640/480, offset=5.000000/-3.000000"));
}

TEST_F(CenterShiftTest, ProjectiveTermsAndStoredH8Divide)
{
    /* h8 = 2 halves the projected centre: (320, 240) -> (160, 120). */
    const double halving[9] = {1, 0, 0, 0, 1, 0, 0, 0, 2};
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    ASSERT_TRUE(Shift(640, 480, halving, shiftX, shiftY));
    EXPECT_EQ(shiftX, -160.0f);
    EXPECT_EQ(shiftY, -120.0f);

    /* (352, 264) / 1.032 - (320, 240). */
    const double projective[9] = {1.1, 0, 0, 0, 1.1, 0, 0.0001, 0, 1};
    ASSERT_TRUE(Shift(640, 480, projective, shiftX, shiftY));
    EXPECT_NEAR(shiftX, 21.0853f, 1e-3f);
    EXPECT_NEAR(shiftY, 15.8140f, 1e-3f);
}

TEST_F(CenterShiftTest, FailedTestLeavesShiftsUntouched)
{
    const double implausible[9] = {2, 0, 5, 0, 1, -3, 0, 0, 1};
    float shiftX = 7.5f;
    float shiftY = -2.25f;
    LogCapture log;
    EXPECT_FALSE(Shift(640, 480, implausible, shiftX, shiftY));
    EXPECT_EQ(shiftX, 7.5f);
    EXPECT_EQ(shiftY, -2.25f);
    EXPECT_TRUE(log.Has('D', "GetCenterShift: invalid orb result"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(CenterShiftTest, ZeroDenominatorGivesNonFiniteShift)
{
    /* Plausible scales, W = 0 at the centre: the shift is not finite and the caller must reject it. */
    const double degenerate[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    ASSERT_TRUE(Shift(640, 480, degenerate, shiftX, shiftY));
    EXPECT_FALSE(std::isfinite(shiftX));
    EXPECT_FALSE(std::isfinite(shiftY));
}

} // namespace
