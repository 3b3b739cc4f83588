/*
 * The frame trace as the tools print it: a table of traces, each with the reason, outcome, refusal and matrix the
 * tools show for it, and the row the runner fills from a trace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "testkit/frame_builder.h"
#include "tools/runner/frame_runner.h"
#include "tools/runner/trace_text.h"

using namespace TreskTools;
using HalCamera::FrameOutcome;
using HalCamera::FrameTrace;
using HalCamera::MakeCheck;
using HalCamera::Relation;

namespace {

// Whole numbers are expected in full and others with four significant digits: 2147483648 keeps
// every digit, while 3.4e9 + 0.5 shortens to 3.4e+09. Negative zero loses its sign.
TEST(TraceTextTest, NumbersReadAsTheRuleComparedThem)
{
    const std::pair<double, const char *> cases[] = {
        {842.0, "842"},
        {-2499.0, "-2499"},
        {-0.0, "0"},
        {0.30000001192092896, "0.3"}, /* a float tolerance widened to double */
        {0.351234, "0.3512"},
        {2147483648.0, "2147483648"},
        {3.4e9 + 0.5, "3.4e+09"},
        {NAN, "NaN"},
        {-HUGE_VAL, "-inf"},
    };
    // The streamed value identifies the failing entry, since the loop runs all of them within one
    // test.
    for (const auto &c : cases) {
        EXPECT_EQ(NumberText(c.first), c.second) << c.first;
    }
}

// One table entry: fill turns an empty trace into the case, and the four strings are what
// ReasonText, OutcomeCode, RefusalText and MatrixName must return for it.
struct ReasonCase {
    const char *name;
    // Receives a value-initialised trace, so a case sets just the fields that its texts depend on.
    std::function<void(FrameTrace &)> fill;
    const char *reason;
    const char *outcome;
    const char *refusal;
    const char *matrix;
};

// The common base of the refused cases. It returns a whole trace, so a case must assign it first
// and add its offset fields afterwards; the other way round they would be wiped.
FrameTrace Refused(HalCamera::Refusal refusal, const HalCamera::Check &deciding)
{
    FrameTrace t {};
    t.outcome = FrameOutcome::STORED_AFTER_REFUSAL;
    t.refusal = refusal;
    t.deciding = deciding;
    return t;
}

// The expected reasons print the relation that held, not the rule that failed: a failed "less or
// equal" appears as ">". The matrix is "-" where no offset decision was recorded and for the close
// switch.
const ReasonCase REASON_CASES[] = {
    {"NotRun", [](FrameTrace &) {}, "no frame ran", "not run", "", "-"},
    {"NoPreview",
     [](FrameTrace &t) {
         // This case sets a guard and no refusal, yet the refusal text is "no preview", so
         // RefusalText has to cover guards as well.
         t.outcome = FrameOutcome::NOT_HANDLED;
         t.guard = HalCamera::FrameGuard::NO_PREVIEW;
         t.deciding = MakeCheck(HalCamera::CHECK_PREVIEW_HEIGHT, 0.0, Relation::NOT_EQUAL, 0.0, false);
     },
     "no preview: preview height 0 == 0 px", "not handled", "no preview", "-"},
    {"CentreLimits",
     [](FrameTrace &t) {
         // The check asks for 912 <= 800 and fails, so the text reads "912 > 800", followed by the
         // unit that belongs to the check's name.
         t = Refused(HalCamera::Refusal::CENTRE_LIMITS,
                     MakeCheck(HalCamera::CHECK_CENTRE_SUM, 912.0, Relation::LESS_EQUAL, 800.0, false));
     },
     "centre limits: centre offset |x|+|y| 912 > 800 sensor px", "stored after refusal", "centre limits", "-"},
    {"ImplausibleHostMatrix",
     [](FrameTrace &t) {
         t = Refused(HalCamera::Refusal::IMPLAUSIBLE_HOMOGRAPHY,
                     MakeCheck(HalCamera::CHECK_SCALE_DIFFERENCE, 0.351234, Relation::LESS, 0.3f, false));
         // The decision together with the source makes the matrix name appear, both in its own
         // column and in parentheses in the reason.
         t.offset.decision = HalCamera::OffsetDecision::IMPLAUSIBLE_HOMOGRAPHY;
         t.offset.source = HalCamera::HomographySource::HOST;
     },
     "implausible homography (homoMatrix): scale difference 0.3512 >= 0.3", "stored after refusal",
     "implausible homography", "homoMatrix"},
    {"OffsetOutOfRange",
     [](FrameTrace &t) {
         // An infinite candidate must print as "inf", and the limit, 2 to the power 31, in full
         // rather than with an exponent.
         t = Refused(HalCamera::Refusal::OFFSET_OUT_OF_RANGE,
                     MakeCheck(HalCamera::CHECK_CANDIDATE_X, HUGE_VAL, Relation::LESS, 2147483648.0, false));
         t.offset.decision = HalCamera::OffsetDecision::OFFSET_OUT_OF_RANGE;
         t.offset.source = HalCamera::HomographySource::SOFT;
     },
     "offset out of range: candidate |x| inf >= 2147483648 sensor px", "stored after refusal", "offset out of range",
     "soft"},
    {"LoneWithTooFewPoints",
     [](FrameTrace &t) {
         t = Refused(HalCamera::Refusal::LONE_TOO_FEW_POINTS,
                     MakeCheck(HalCamera::CHECK_LONE_POINTS, 120.0, Relation::GREATER_EQUAL, 151.0, false));
         // The centre source is shown as "matCenter", but unlike the implausible matrix it is not
         // repeated in the reason.
         t.offset.decision = HalCamera::OffsetDecision::LONE_TOO_FEW_POINTS;
         t.offset.source = HalCamera::HomographySource::CENTRE;
     },
     "lone candidate with too few points: lone candidate points 120 < 151", "stored after refusal",
     "lone candidate with too few points", "matCenter"},
    {"MatcherMissingAtTheCall",
     [](FrameTrace &t) {
         // No offset decision is set, because the frame ended at the matcher call; the matrix
         // therefore stays "-".
         t = Refused(HalCamera::Refusal::MATCHER_RESULT,
                     MakeCheck(HalCamera::CHECK_MATCHER_PRESENT, 0.0, Relation::EQUAL, 1.0, false));
     },
     "matcher result: matcher present 0 != 1", "stored after refusal", "matcher result", "-"},
    {"MeanOfAgreeing",
     [](FrameTrace &t) {
         // The three numbers of the reason come from two places: 3 and 2 are the agreement check's
         // value and limit, and 6 is the history count. The source is left at its initial value,
         // which reads as "soft".
         t.outcome = FrameOutcome::MEASURED_MEAN;
         t.offset.decision = HalCamera::OffsetDecision::MEAN;
         t.offset.historyAfter.count = 6;
         t.offset.smoothing.agreement =
             MakeCheck(HalCamera::CHECK_AGREEING_ENTRIES, 3.0, Relation::GREATER_EQUAL, 2.0, true);
     },
     "mean of 3 agreeing entries (of 6, at least 2)", "measured mean", "", "soft"},
    {"LoneTestedAndZeroMoved",
     [](FrameTrace &t) {
         t.outcome = FrameOutcome::MEASURED_NEWEST;
         t.offset.decision = HalCamera::OffsetDecision::NEWEST;
         // The two calibration products have the same limit, so the text names it once after both
         // values. The replaced zero offset adds the last clause.
         HalCamera::SmoothingRecord &s = t.offset.smoothing;
         s.calibrationApplies = true;
         s.lonePoints = MakeCheck(HalCamera::CHECK_LONE_POINTS, 842.0, Relation::GREATER_EQUAL, 151.0, true);
         s.calibProductX = MakeCheck(HalCamera::CHECK_CALIB_PRODUCT_X, 0.0, Relation::GREATER_EQUAL, -2499.0, true);
         s.calibProductY = MakeCheck(HalCamera::CHECK_CALIB_PRODUCT_Y, 12.0, Relation::GREATER_EQUAL, -2499.0, true);
         s.zeroReplaced = true;
     },
     "lone candidate: lone candidate points 842 >= 151; calibration products x 0 y 12 >= -2499 sensor px^2; (0, 0) "
     "reported as "
     "(1, 0)",
     "measured newest", "", "soft"},
    {"LoneUntested",
     [](FrameTrace &t) {
         // With calibrationApplies left false, the reason must say that the lone candidate was
         // accepted untested instead of printing empty checks.
         t.outcome = FrameOutcome::MEASURED_NEWEST;
         t.offset.decision = HalCamera::OffsetDecision::NEWEST;
     },
     "lone candidate, not tested (no calibration item for the crop id)", "measured newest", "", "soft"},
    {"MacroMainTeleOutsideASwitch",
     [](FrameTrace &t) {
         t.outcome = FrameOutcome::STORED_WITHOUT_MATCHING;
         // Already 0 in an empty trace, but written out because the reason prints this value.
         t.duringT = 0;
     },
     "macro main-tele outside a switch (duringT 0): stored offset, not matched", "stored without matching", "", "-"},
    {"CloseSwitch",
     [](FrameTrace &t) {
         t.outcome = FrameOutcome::CLOSE_SWITCH;
         // A decision is recorded here, yet no matrix was involved, so MatrixName must still
         // return "-".
         t.offset.decision = HalCamera::OffsetDecision::CLOSE_SWITCH;
     },
     "close switch: (0, 0) reported as valid, not measured", "close switch", "", "-"},
};

class TraceReasonTest : public testing::TestWithParam<ReasonCase> {};

// Each table entry runs as a test of its own, so one wrong text does not hide the results of the
// other cases.
TEST_P(TraceReasonTest, ReasonOutcomeRefusalAndMatrix)
{
    const ReasonCase &c = GetParam();
    FrameTrace trace {};
    c.fill(trace);
    EXPECT_EQ(ReasonText(trace), c.reason);
    EXPECT_EQ(OutcomeCode(trace), c.outcome);
    EXPECT_EQ(RefusalText(trace), c.refusal);
    EXPECT_EQ(MatrixName(trace), c.matrix);
}

// Replaces GoogleTest's numeric suffixes with the case name. Such names must be unique and made of
// letters, digits or underscores, which a new table entry has to respect.
std::string CaseNameOf(const testing::TestParamInfo<ReasonCase> &param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, TraceReasonTest, testing::ValuesIn(REASON_CASES), CaseNameOf);

// Fills a trace by hand with distinct values, so that a field copied from the wrong place shows up
// in the row.
TEST(TraceRowTest, RowCarriesWhatTheTraceRecorded)
{
    // The failed check 40 >= 51 must reach the row as relation "<" with limit 51, and as "40 < 51"
    // in the reason.
    FrameTrace t = Refused(HalCamera::Refusal::IMPLAUSIBLE_HOMOGRAPHY,
                           MakeCheck(HalCamera::CHECK_HOST_POINTS, 40.0, Relation::GREATER_EQUAL, 51.0, false));
    t.classified = true;
    t.sceneId = HalCamera::MAIN_WIDE;
    t.matcher.matchedKpsNum = 4000000000u; /* beyond int: shown as the largest int */
    t.matcher.matchedPointsNum = 40;
    // The filter record is left as not run, which the row must show as -1 instead of 0 pairs.
    t.ransac.path = HalCamera::RansacPath::DIRECT;
    t.ransac.inliers = 12;
    t.ransac.threshold = 4.0;
    t.ransac.search.iterations = 200;
    t.ransac.elapsedMicros = 321;
    // A single nonzero element checks that the homography is copied and that its position is kept.
    t.ransac.homography[2] = 7.5;
    t.offset.decision = HalCamera::OffsetDecision::IMPLAUSIBLE_HOMOGRAPHY;
    t.offset.source = HalCamera::HomographySource::HOST;
    t.offset.reason = HalCamera::MatrixReason::SOFT_NOT_USABLE;
    // A refused frame can still report a valid offset, so valid is true here while the outcome is
    // "stored after refusal".
    t.answer = {true, 1, -44, 29, true};
    t.dump = {true, 17};
    HalCamera::FovParamIn in = TreskTest::MakeMainTeleFrame();
    const FrameRow row = RowFromTrace(t, in);
    EXPECT_EQ(row.scene, "MAIN_WIDE");
    EXPECT_EQ(row.rows, 2147483647);
    EXPECT_EQ(row.hostInliers, 40);
    EXPECT_TRUE(row.stageRan);
    EXPECT_EQ(row.ransacPath, "direct");
    EXPECT_EQ(row.filtered, -1) << "the direct path has no filter chain";
    EXPECT_EQ(row.ransaced, 12);
    EXPECT_EQ(row.ransacThreshold, 4.0);
    EXPECT_EQ(row.ransacIterations, 200);
    EXPECT_EQ(row.ransacMicros, 321);
    EXPECT_EQ(row.homo[2], 7.5);
    EXPECT_EQ(row.matrix, "homoMatrix");
    EXPECT_EQ(row.matrixReason, "software result implausible or too few inliers");
    EXPECT_TRUE(row.valid);
    EXPECT_EQ(row.offsetX, -44);
    // The candidate checks were left unset and so have not passed; the reported -44 must not be
    // taken for a raw measurement.
    EXPECT_FALSE(row.hasRaw) << "no candidate was measured";
    EXPECT_EQ(row.outcome, "stored after refusal");
    EXPECT_EQ(row.deciding.name, "host points");
    EXPECT_EQ(row.deciding.relation, "<");
    EXPECT_EQ(row.deciding.limit, 51.0);
    EXPECT_EQ(row.reason, "implausible homography (homoMatrix): host points 40 < 51");
    EXPECT_EQ(row.dumpIndex, 17);
    // The zoom is the one value here that comes from the input record and not from the trace.
    EXPECT_EQ(row.zoom, in.zoom);
}

} // namespace
