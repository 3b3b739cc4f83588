/*
 * Filling the frame trace's outcome from the stages' records, and the names tools print.
 */
#include "algo/frame_trace.h"

namespace HalCamera {
namespace {

// Called from RecordOffset's default branch only, once the decisions that yield an answer are
// handled, so each case here is a refused candidate.
Refusal RefusalOf(OffsetDecision decision)
{
    switch (decision) {
        case OffsetDecision::IMPLAUSIBLE_HOMOGRAPHY:
            return Refusal::IMPLAUSIBLE_HOMOGRAPHY;
        case OffsetDecision::OFFSET_OUT_OF_RANGE:
            return Refusal::OFFSET_OUT_OF_RANGE;
        case OffsetDecision::LONE_AGAINST_CALIBRATION:
            return Refusal::LONE_AGAINST_CALIBRATION;
        case OffsetDecision::LONE_TOO_FEW_POINTS:
            return Refusal::LONE_TOO_FEW_POINTS;
        case OffsetDecision::TOO_FEW_AGREEING:
            return Refusal::TOO_FEW_AGREEING;
        // A decision without a counterpart, NONE included, gives Refusal::NONE, although
        // RecordOffset still marks the frame STORED_AFTER_REFUSAL.
        default:
            return Refusal::NONE;
    }
}

} // namespace

// Sets only these three fields; the rest keep what the reset at the start of Process and
// StartTrace left. The caller must still clear out.valid and end the frame itself.
void RecordGuard(FrameTrace &trace, FrameGuard guard, const Check &check)
{
    trace.outcome = FrameOutcome::NOT_HANDLED;
    trace.guard = guard;
    trace.deciding = check;
}

// MainProcess reports only false, so the reason is worked out again from the plan and matcher
// records it left in the trace. Call this only after such a false: a pass that succeeded would be
// labelled MATCHER_RESULT.
void RecordPassRefusal(FrameTrace &trace)
{
    trace.outcome = FrameOutcome::STORED_AFTER_REFUSAL;
    // Same order as the tests in MainProcess. When the centre limits and the image sizes both
    // fail, the frame is reported as CENTRE_LIMITS.
    if (trace.plan.centreLimits.verdict != CentreLimit::WITHIN) {
        trace.refusal = Refusal::CENTRE_LIMITS;
        trace.deciding = DecidingCheck(trace.plan.centreLimits.checks);
        return;
    }
    if (!trace.plan.imageSizes.same) {
        trace.refusal = Refusal::IMAGE_SIZES_DIFFER;
        trace.deciding = DecidingCheck(trace.plan.imageSizes.checks);
        return;
    }
    // With both plan tests passed, the matcher is the one remaining way for MainProcess to return
    // false.
    trace.refusal = Refusal::MATCHER_RESULT;
    // A matcher that ran and returned 5 is recorded as 5 against a required 0; one that was not
    // called, as presence 0 against a required 1.
    trace.deciding = trace.matcher.called
                         ? MakeCheck(CHECK_MATCHER_RESULT, trace.matcher.result, Relation::EQUAL, 0.0, false)
                         : MakeCheck(CHECK_MATCHER_PRESENT, 0.0, Relation::EQUAL, 1.0, false);
}

void RecordOffset(FrameTrace &trace, const OffsetRecord &offset)
{
    // Copied before the switch so that every branch keeps it: TreskAlgo::CalcMatchResult takes the
    // frame's x, y and valid from this copy, so it feeds the answer and not only the trace.
    trace.offset = offset;
    switch (offset.decision) {
        case OffsetDecision::CLOSE_SWITCH:
            trace.outcome = FrameOutcome::CLOSE_SWITCH;
            return;
        case OffsetDecision::NEWEST:
            trace.outcome = FrameOutcome::MEASURED_NEWEST;
            return;
        case OffsetDecision::MEAN:
            trace.outcome = FrameOutcome::MEASURED_MEAN;
            return;
        // A new OffsetDecision lands here as a refusal until it gets its own case; if it is a
        // refusal, RefusalOf needs an entry too.
        default:
            trace.outcome = FrameOutcome::STORED_AFTER_REFUSAL;
            trace.refusal = RefusalOf(offset.decision);
            trace.deciding = offset.deciding;
            return;
    }
}

// Returns string literals, as the other name functions do: valid for the whole run and not to be
// freed. The default label also catches values outside the enum, so a forgotten enumerator prints
// as "not run".
const char *FrameOutcomeName(FrameOutcome outcome)
{
    switch (outcome) {
        case FrameOutcome::NOT_HANDLED:
            return "not handled";
        case FrameOutcome::STORED_WITHOUT_MATCHING:
            return "stored without matching";
        case FrameOutcome::STORED_AFTER_REFUSAL:
            return "stored after refusal";
        case FrameOutcome::MEASURED_NEWEST:
            return "measured newest";
        case FrameOutcome::MEASURED_MEAN:
            return "measured mean";
        case FrameOutcome::CLOSE_SWITCH:
            return "close switch";
        case FrameOutcome::NOT_RUN:
        default:
            return "not run";
    }
}

const char *FrameGuardName(FrameGuard guard)
{
    switch (guard) {
        case FrameGuard::NO_PREVIEW:
            return "no preview";
        case FrameGuard::NO_MATCHER:
            return "no matcher";
        case FrameGuard::UNKNOWN_PAIR:
            return "unknown camera pair";
        case FrameGuard::APERTURE_MAIN_WIDE:
            return "aperture in main-wide";
        case FrameGuard::NONE:
        default:
            return "none";
    }
}

const char *RefusalName(Refusal refusal)
{
    switch (refusal) {
        case Refusal::CENTRE_LIMITS:
            return "centre limits";
        case Refusal::IMAGE_SIZES_DIFFER:
            return "matching images differ in size";
        // Covers both a missing matcher and a nonzero return; the name of the trace's deciding
        // check tells them apart.
        case Refusal::MATCHER_RESULT:
            return "matcher result";
        case Refusal::IMPLAUSIBLE_HOMOGRAPHY:
            return "implausible homography";
        case Refusal::OFFSET_OUT_OF_RANGE:
            return "offset out of range";
        case Refusal::LONE_AGAINST_CALIBRATION:
            return "lone candidate against calibration";
        case Refusal::LONE_TOO_FEW_POINTS:
            return "lone candidate with too few points";
        case Refusal::TOO_FEW_AGREEING:
            return "too few agreeing entries";
        case Refusal::NONE:
        default:
            return "none";
    }
}

// FilterByRansac picks the path by pair counts: direct below directPathLimitPairs converted pairs,
// otherwise strict or lenient by whether the filter kept at least strictMinPairs.
const char *RansacPathName(RansacPath path)
{
    switch (path) {
        case RansacPath::DIRECT:
            return "direct";
        case RansacPath::FILTER_STRICT:
            return "filter strict";
        case RansacPath::FILTER_LENIENT:
            return "filter lenient";
        case RansacPath::NOT_RUN:
        default:
            return "not run";
    }
}

// There is no name for an unset source: a value without its own case prints as "homoMatrix", so
// the name means something only when the offset ran.
const char *HomographySourceName(HomographySource source)
{
    switch (source) {
        case HomographySource::SOFT:
            return "soft";
        case HomographySource::CENTRE:
            return "matCenter";
        case HomographySource::HOST:
        default:
            return "homoMatrix";
    }
}

const char *MatrixReasonName(MatrixReason reason)
{
    switch (reason) {
        case MatrixReason::SOFT_USABLE:
            return "software result usable";
        // One reason stands for two causes, so the name alone does not tell which of them applied.
        case MatrixReason::SOFT_NOT_USABLE:
            return "software result implausible or too few inliers";
        case MatrixReason::SOFT_NOT_ALLOWED:
            return "use-soft switch off";
        case MatrixReason::CENTRE_IN_MAIN_TELE:
            return "no software result, main-tele";
        case MatrixReason::NO_SOFT_RESULT:
        default:
            return "no software result";
    }
}

} // namespace HalCamera
