/*
 * The frame trace: the outcome of a frame, the check that decided it with its value and limit, the RANSAC stage's
 * path, threshold and iterations, and a changed tuning record reaching the rules.
 *
 * Frames are main-tele switch frames from the frame builder (4000 x 3000 main sensor with a centred crop, 640 x 480
 * matching images) with a host matcher that reports a translation in matCenter: without a software result the
 * main-tele scene takes that matrix. A shift of 10 matching-image pixels is 31.375 sensor pixels of the crop
 * window (2008 pixels wide), so such a frame measures (31, 0).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "base/tuning_settings.h"
#include "ransac/homography_ransac.h"
#include "test_support.h"
#include "testkit/synthetic_pairs.h"
#include "trace_fields.h"
#include "trace_fields_expected.h"

namespace {

using TreskTest::operator<<;
using HalCamera::FovParamIn;
using HalCamera::FovParamOut;
using HalCamera::FrameGuard;
using HalCamera::FrameOutcome;
using HalCamera::FrameTrace;
using HalCamera::RansacPath;
using HalCamera::Refusal;
using HalCamera::TreskAlgo;

constexpr double SHIFT_PX = 10.0;           /* matCenter translation, matching-image pixels */
constexpr int32_t MEASURED_X = 31;          /* the offset it measures, sensor pixels */
constexpr double INT32_SPAN = 2147483648.0; /* 2^31 */
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double LOOSE = static_cast<double>(0.3f);

/* What the host matcher reports: a result, a point count and matCenter = [h0 0 h2; 0 1 0; 0 0 h8]. */
struct HostMatch {
    bool present = true;
    int result = 0;
    uint32_t points = 200;
    double h0 = 1.0;
    double h2 = SHIFT_PX;
    double h8 = 1.0;
};

TreskMatcher MatcherFor(const HostMatch &match)
{
    if (!match.present) {
        return {};
    }
    return [match](FovParamIn *in) {
        const double centre[HalCamera::HOMOGRAPHY_SIZE] = {match.h0, 0.0, match.h2, 0.0, 1.0, 0.0, 0.0, 0.0, match.h8};
        std::memcpy(in->matCenter, centre, sizeof(centre));
        in->matchedPointsNum = match.points;
        return match.result;
    };
}

class TraceFixture : public testing::Test {
protected:
    void SetUp() override
    {
        algo_ = std::make_unique<TreskAlgo>();
        ASSERT_TRUE(algo_->InitAlgo());
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
    }

    const FrameTrace &Run(const HostMatch &match)
    {
        FovParamOut out {};
        (void)algo_->Process(*in_, MatcherFor(match), out);
        return algo_->mTrace;
    }

    std::unique_ptr<TreskAlgo> algo_;
    std::unique_ptr<FovParamIn> in_;
};

struct OutcomeCase {
    const char *name;
    void (*prepare)(FovParamIn &in, HostMatch &match);
    bool earlierFrame; /* a frame that measures (31, 0) comes first */
    FrameOutcome outcome;
    FrameGuard guard;
    Refusal refusal;
    const char *check; /* the deciding check; null: none */
    double value;
    double limit;
};

void AsBuilt(FovParamIn &, HostMatch &)
{
}

const OutcomeCase OUTCOME_CASES[] = {
    {"NoPreview", [](FovParamIn &in, HostMatch &) { in.previewWidth = 0; }, false, FrameOutcome::NOT_HANDLED,
     FrameGuard::NO_PREVIEW, Refusal::NONE, "preview width", 0.0, 0.0},
    {"NoMatcher", [](FovParamIn &, HostMatch &m) { m.present = false; }, false, FrameOutcome::NOT_HANDLED,
     FrameGuard::NO_MATCHER, Refusal::NONE, "matcher present", 0.0, 1.0},
    {"UnknownPair", [](FovParamIn &in, HostMatch &) { in.targetCam.physicalId = HalCamera::CAM_MAIN; }, false,
     FrameOutcome::NOT_HANDLED, FrameGuard::UNKNOWN_PAIR, Refusal::NONE, "known camera pair", 0.0, 1.0},
    {"ApertureInMainWide",
     [](FovParamIn &in, HostMatch &) {
         in.targetCam.physicalId = HalCamera::CAM_WIDE;
         in.apertureMode = 1;
     },
     false, FrameOutcome::NOT_HANDLED, FrameGuard::APERTURE_MAIN_WIDE, Refusal::NONE, "aperture mode", 1.0, 0.0},
    {"MacroMainTeleOutsideSwitch",
     [](FovParamIn &in, HostMatch &) {
         in.macroMode = 1;
         in.duringT = 0;
     },
     false, FrameOutcome::STORED_WITHOUT_MATCHING, FrameGuard::NONE, Refusal::NONE, nullptr, 0.0, 0.0},
    /* The crop moved 1000 sensor pixels right: the window centre lies 1000 off the sensor centre. */
    {"CentreBeyondLimit", [](FovParamIn &in, HostMatch &) { in.curCam.cropRegion.left += 1000; }, false,
     FrameOutcome::STORED_AFTER_REFUSAL, FrameGuard::NONE, Refusal::CENTRE_LIMITS, "centre offset |x|+|y|", 1000.0,
     800.0},
    /* A 320-pixel-wide reference image beside the 640-pixel crop image: the matcher is not called. */
    {"ImageSizesDiffer", [](FovParamIn &in, HostMatch &) { in.targetCam.dmapWidth = 320; }, false,
     FrameOutcome::STORED_AFTER_REFUSAL, FrameGuard::NONE, Refusal::IMAGE_SIZES_DIFFER, "reference image width", 320.0,
     640.0},
    {"MatcherFails", [](FovParamIn &, HostMatch &m) { m.result = 7; }, false, FrameOutcome::STORED_AFTER_REFUSAL,
     FrameGuard::NONE, Refusal::MATCHER_RESULT, "matcher result", 7.0, 0.0},
    {"TooFewHostPoints", [](FovParamIn &, HostMatch &m) { m.points = 40; }, false, FrameOutcome::STORED_AFTER_REFUSAL,
     FrameGuard::NONE, Refusal::IMPLAUSIBLE_HOMOGRAPHY, "host points", 40.0, 51.0},
    {"ScaleTooFarFromOne", [](FovParamIn &, HostMatch &m) { m.h0 = 1.35; }, false, FrameOutcome::STORED_AFTER_REFUSAL,
     FrameGuard::NONE, Refusal::IMPLAUSIBLE_HOMOGRAPHY, "scale difference", std::fabs(1.35 - 1.0), LOOSE},
    /* A zero projective denominator shifts the centre to infinity. */
    {"ZeroDenominator", [](FovParamIn &, HostMatch &m) { m.h8 = 0.0; }, false, FrameOutcome::STORED_AFTER_REFUSAL,
     FrameGuard::NONE, Refusal::OFFSET_OUT_OF_RANGE, "candidate |x|", INF, INT32_SPAN},
    /* Calibrated x offset -100 against a measured +31: the product -3100 is below -2499. */
    {"LoneAgainstCalibration", [](FovParamIn &in, HostMatch &) { in.calib.item[0].xOffset = -100; }, false,
     FrameOutcome::STORED_AFTER_REFUSAL, FrameGuard::NONE, Refusal::LONE_AGAINST_CALIBRATION, "calibration product x",
     -3100.0, -2499.0},
    {"LoneWithTooFewPoints", [](FovParamIn &, HostMatch &m) { m.points = 120; }, false,
     FrameOutcome::STORED_AFTER_REFUSAL, FrameGuard::NONE, Refusal::LONE_TOO_FEW_POINTS, "lone candidate points", 120.0,
     151.0},
    {"MeasuredNewest", AsBuilt, false, FrameOutcome::MEASURED_NEWEST, FrameGuard::NONE, Refusal::NONE, nullptr, 0.0,
     0.0},
    {"MeasuredMean", AsBuilt, true, FrameOutcome::MEASURED_MEAN, FrameGuard::NONE, Refusal::NONE, nullptr, 0.0, 0.0},
    /* 100 matching-image pixels measure 313: 282 away from the earlier 31, so only the newest agrees with itself. */
    {"TooFewAgreeing", [](FovParamIn &, HostMatch &m) { m.h2 = 100.0; }, true, FrameOutcome::STORED_AFTER_REFUSAL,
     FrameGuard::NONE, Refusal::TOO_FEW_AGREEING, "agreeing entries", 1.0, 2.0},
};

class OutcomeTest : public TraceFixture, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, OutcomeAndDecidingCheck)
{
    const OutcomeCase &c = GetParam();
    if (c.earlierFrame) {
        ASSERT_EQ(Run({}).outcome, FrameOutcome::MEASURED_NEWEST);
    }
    HostMatch match;
    c.prepare(*in_, match);
    const FrameTrace &trace = Run(match);
    EXPECT_EQ(trace.outcome, c.outcome) << HalCamera::FrameOutcomeName(trace.outcome);
    EXPECT_EQ(trace.guard, c.guard) << HalCamera::FrameGuardName(trace.guard);
    EXPECT_EQ(trace.refusal, c.refusal) << HalCamera::RefusalName(trace.refusal);
    if (c.check == nullptr) {
        EXPECT_EQ(trace.deciding.name, nullptr) << trace.deciding.name;
        return;
    }
    ASSERT_NE(trace.deciding.name, nullptr);
    EXPECT_STREQ(trace.deciding.name, c.check);
    EXPECT_EQ(trace.deciding.value, c.value);
    EXPECT_EQ(trace.deciding.limit, c.limit);
    EXPECT_FALSE(trace.deciding.passed);
}

INSTANTIATE_TEST_SUITE_P(Table, OutcomeTest, testing::ValuesIn(OUTCOME_CASES), TreskTest::CaseName());

TEST_F(TraceFixture, CloseSwitchReportsZeroAsValid)
{
    algo_->mIsClose = 1;
    const FrameTrace &trace = Run({});
    EXPECT_EQ(trace.outcome, FrameOutcome::CLOSE_SWITCH);
    EXPECT_TRUE(trace.answer.valid);
    EXPECT_EQ(trace.answer.x, 0);
}

/* The raw measurement, the histories and the reported offset are told apart: the second frame reports a mean. */
TEST_F(TraceFixture, CandidateHistoryAndAnswerOfTwoFrames)
{
    (void)Run({});
    HostMatch second;
    second.h2 = 12.0; /* 37.65 sensor pixels: 37, within 9 of 31 */
    const FrameTrace &trace = Run(second);
    EXPECT_EQ(trace.offset.candidate.x, 37);
    ASSERT_EQ(trace.offset.historyBefore.count, 1);
    EXPECT_EQ(trace.offset.historyBefore.entries[0].x, MEASURED_X);
    ASSERT_EQ(trace.offset.historyAfter.count, 2);
    EXPECT_EQ(trace.offset.historyAfter.entries[1].x, 37);
    EXPECT_EQ(trace.offset.smoothing.agreement.value, 2.0);
    EXPECT_EQ(trace.offset.smoothing.storedBefore.x, 0);
    EXPECT_EQ(trace.offset.smoothing.storedAfter.x, 34);
    EXPECT_EQ(trace.answer.x, 34);
    EXPECT_EQ(trace.answer.cropId, 0);
    EXPECT_TRUE(trace.answer.valid);
    EXPECT_EQ(trace.offset.source, HalCamera::HomographySource::CENTRE);
    EXPECT_EQ(trace.offset.reason, HalCamera::MatrixReason::CENTRE_IN_MAIN_TELE);
    EXPECT_EQ(trace.offset.matrix[2], 12.0);
}

/* A frame after a refused one starts from an empty trace: nothing of the earlier frame's decisions remains. */
TEST_F(TraceFixture, EveryFrameStartsFromAnEmptyTrace)
{
    HostMatch failing;
    failing.result = 7;
    (void)Run(failing);
    in_->previewHeight = 0;
    const FrameTrace &trace = Run({});
    EXPECT_EQ(trace.guard, FrameGuard::NO_PREVIEW);
    EXPECT_STREQ(trace.deciding.name, "preview height");
    EXPECT_FALSE(trace.matched);
    EXPECT_FALSE(trace.matcher.called);
    EXPECT_EQ(trace.refusal, Refusal::NONE);
}

/* What one frame of a sequence changes in the main-tele frame and in the host's match. */
using FramePrep = void (*)(FovParamIn &in, HostMatch &match);

void MainWide(FovParamIn &in, HostMatch &)
{
    in.targetCam.physicalId = HalCamera::CAM_WIDE;
}

void ShiftedBy12(FovParamIn &, HostMatch &m)
{
    m.h2 = 12.0; /* 37 sensor pixels, within 9 of 31 */
}

struct FieldsCase {
    const char *name;
    std::vector<FramePrep> frames; /* run in order on one object from a fresh frame each; the last one is compared */
    bool close;                    /* the close switch is on */
};

/*
 * One sequence per outcome, on frames that fill each part of the trace with values other than its zero: the wide
 * camera's crop id 1, a switch in progress, stored offsets and histories from earlier frames, the RANSAC stage.
 */
const FieldsCase FIELDS_CASES[] = {
    {"NotHandled",
     {[](FovParamIn &in, HostMatch &m) {
         MainWide(in, m);
         in.apertureMode = 1;
     }},
     false},
    {"StoredWithoutMatching",
     {[](FovParamIn &in, HostMatch &) {
         in.macroMode = 1;
         in.duringT = 0;
     }},
     false},
    {"StoredAfterRefusal", {AsBuilt, ShiftedBy12, [](FovParamIn &, HostMatch &m) { m.h0 = 1.35; }}, false},
    {"MeasuredNewestFromTheSoftwareResult",
     {[](FovParamIn &in, HostMatch &m) {
         MainWide(in, m);
         TreskTest::MakeRows(in.kpPairs, 600, 120, 5);
         in.matchedKpsNum = 600;
         in.softOrbEnable = 1;
     }},
     false},
    {"MeasuredMean", {AsBuilt, ShiftedBy12, [](FovParamIn &, HostMatch &m) { m.h2 = 11.0; }}, false},
    {"CloseSwitch", {AsBuilt}, true},
};

/* The first line where two texts differ, as "expected: ..., actual: ...". */
std::string FirstDifference(const std::string &expected, const std::string &actual)
{
    std::istringstream e(expected);
    std::istringstream a(actual);
    std::string lineE;
    std::string lineA;
    while (true) {
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        if (!moreE && !moreA) {
            return "none";
        }
        if (!moreE || !moreA || lineE != lineA) {
            return "expected \"" + (moreE ? lineE : "(end)") + "\", actual \"" + (moreA ? lineA : "(end)") + "\"";
        }
    }
}

class TraceFieldsTest : public TraceFixture, public testing::WithParamInterface<FieldsCase> {};

/*
 * Every field of the trace against its expected line (trace_fields_expected.h): a field the frame no longer fills,
 * or fills otherwise, fails here. On a failure the whole entry as this run gives it is written into a temporary
 * directory, to replace the entry when the change is intended.
 */
TEST_P(TraceFieldsTest, EveryFieldAsExpected)
{
    const FieldsCase &c = GetParam();
    algo_->mIsClose = c.close ? 1 : 0;
    for (const FramePrep prepare : c.frames) {
        *in_ = TreskTest::MakeMainTeleFrame();
        HostMatch match;
        prepare(*in_, match);
        (void)Run(match);
    }
    const std::string actual = TreskTest::TraceFields(algo_->mTrace);
    const char *expected = TreskTest::ExpectedTraceFields(c.name);
    ASSERT_NE(expected, nullptr) << "no expected fields for " << c.name;
    if (actual != expected) {
        const std::string dir = TreskTest::MakeTempDir("tresk-trace-fields-");
        const std::string path = dir + "/" + c.name + ".txt";
        std::ofstream(path) << "    {\"" << c.name << "\", R\"(" << actual << ")\"},\n";
        ADD_FAILURE() << c.name << ": first difference " << FirstDifference(expected, actual)
                      << "; the entry as this run gives it is in " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TraceFieldsTest, testing::ValuesIn(FIELDS_CASES), TreskTest::CaseName());

struct RansacCase {
    const char *name;
    int32_t rows;
    int32_t outliers;
    RansacPath path;
    double threshold;
    int iterations;  /* samples drawn */
    int finalBudget; /* after the adaptive cuts */
};

/*
 * Golden rows (testkit's generator, seed 5). A set of mostly right pairs cuts the budget within a few samples (below
 * the samples already drawn: the search ends there); a mostly wrong one never does.
 */
const RansacCase RANSAC_CASES[] = {
    {"DirectPathLenient", 120, 12, RansacPath::DIRECT, 4.0, 6, 5},
    {"FilterPathStrict", 600, 120, RansacPath::FILTER_STRICT, 3.0, 4, 1},
    {"FilterPathLenient", 151, 80, RansacPath::FILTER_LENIENT, 4.0, 19, 19},
    /* Every filtered pair an inlier: the budget drops to 0 after the second sample. */
    {"AllInliersEndTheSearchAtOnce", 151, 0, RansacPath::FILTER_LENIENT, 4.0, 2, 0},
    {"MostlyWrongKeepsTheBudget", 1600, 1440, RansacPath::FILTER_STRICT, 3.0, 200, 200},
};

class RansacTraceTest : public TraceFixture, public testing::WithParamInterface<RansacCase> {};

TEST_P(RansacTraceTest, PathThresholdAndIterations)
{
    const RansacCase &c = GetParam();
    TreskTest::MakeRows(in_->kpPairs, c.rows, c.outliers, 5);
    in_->matchedKpsNum = static_cast<uint32_t>(c.rows);
    in_->softOrbEnable = 1;
    const HalCamera::RansacStageRecord &ransac = Run({}).ransac;
    EXPECT_EQ(ransac.path, c.path) << HalCamera::RansacPathName(ransac.path);
    EXPECT_EQ(ransac.converted, c.rows);
    EXPECT_EQ(ransac.threshold, c.threshold);
    EXPECT_EQ(ransac.budget, 200);
    EXPECT_EQ(ransac.search.iterations, c.iterations);
    EXPECT_EQ(ransac.search.finalBudget, c.finalBudget);
    EXPECT_EQ(ransac.inliers, algo_->mRansacedOrb.matchNum);
    EXPECT_EQ(std::memcmp(ransac.homography, algo_->mHomoMat, sizeof(ransac.homography)), 0);
    EXPECT_EQ(ransac.filter.ran, c.path != RansacPath::DIRECT);
    if (ransac.filter.ran) {
        EXPECT_EQ(ransac.filter.input, c.rows);
        EXPECT_EQ(ransac.filter.front, algo_->mFilteredOrb.matchNum);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RansacTraceTest, testing::ValuesIn(RANSAC_CASES), TreskTest::CaseName());

/* The tuning record reaches the rules: a tighter loose tolerance refuses a matrix the default accepts. */
TEST_F(TraceFixture, ChangedToleranceRefusesWhatTheDefaultAccepts)
{
    HostMatch scaled;
    scaled.h0 = 1.25;
    EXPECT_EQ(Run(scaled).outcome, FrameOutcome::MEASURED_NEWEST);

    HalCamera::Tuning tighter = HalCamera::DEFAULT_TUNING;
    ASSERT_EQ(HalCamera::SetTuningValue(tighter, "validation.loose_tolerance", 0.2), HalCamera::SettingResult::SET);
    algo_->mTuning = &tighter;
    const FrameTrace &trace = Run(scaled);
    EXPECT_EQ(trace.refusal, Refusal::IMPLAUSIBLE_HOMOGRAPHY);
    EXPECT_STREQ(trace.deciding.name, "scale difference");
    EXPECT_EQ(trace.deciding.value, 0.25);
    EXPECT_EQ(trace.deciding.limit, static_cast<double>(0.2f)); /* a single-precision field, widened */
}

/* A changed strict threshold is the one the estimator runs with. */
TEST_F(TraceFixture, ChangedStrictThresholdReachesTheEstimator)
{
    TreskTest::MakeRows(in_->kpPairs, 600, 120, 5);
    in_->matchedKpsNum = 600;
    in_->softOrbEnable = 1;
    HalCamera::Tuning tuning = HalCamera::DEFAULT_TUNING;
    ASSERT_EQ(HalCamera::SetTuningValue(tuning, "ransac.strict_threshold_px", 0.25), HalCamera::SettingResult::SET);
    const int32_t defaultInliers = Run({}).ransac.inliers;
    algo_->mTuning = &tuning;
    const HalCamera::RansacStageRecord &ransac = Run({}).ransac;
    EXPECT_EQ(ransac.threshold, 0.25);
    EXPECT_LT(ransac.inliers, defaultInliers);
}

/* A deciding check reaches the tools by its name alone: no two checks share one. */
TEST(CheckNameTest, EveryCheckHasANameOfItsOwn)
{
    const char *const names[] = {
        HalCamera::CHECK_PREVIEW_WIDTH,    HalCamera::CHECK_PREVIEW_HEIGHT, HalCamera::CHECK_MATCHER_PRESENT,
        HalCamera::CHECK_KNOWN_PAIR,       HalCamera::CHECK_APERTURE_MODE,  HalCamera::CHECK_MATCHER_RESULT,
        HalCamera::CHECK_CENTRE_SUM,       HalCamera::CHECK_CENTRE_X,       HalCamera::CHECK_CENTRE_Y,
        HalCamera::CHECK_IMAGE_WIDTH,      HalCamera::CHECK_IMAGE_HEIGHT,   HalCamera::CHECK_SOFT_INLIERS,
        HalCamera::CHECK_CANDIDATE_X,      HalCamera::CHECK_CANDIDATE_Y,    HalCamera::CHECK_CALIB_PRODUCT_X,
        HalCamera::CHECK_CALIB_PRODUCT_Y,  HalCamera::CHECK_LONE_POINTS,    HalCamera::CHECK_AGREEING_ENTRIES,
        HalCamera::CHECK_MATRIX_PRESENT,   HalCamera::CHECK_HOST_POINTS,    HalCamera::CHECK_SCALE_DIFFERENCE,
        HalCamera::CHECK_HORIZONTAL_SCALE, HalCamera::CHECK_VERTICAL_SCALE, HalCamera::CHECK_MACRO_POINTS,
    };
    std::set<std::string> seen;
    for (const char *name : names) {
        EXPECT_TRUE(seen.insert(name).second) << "two checks print as \"" << name << "\"";
    }
}

} // namespace
