// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Text of the frame trace's parts.
 */
#include "tools/runner/trace_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace TreskTools {
namespace {

using HalCamera::Check;
using HalCamera::FrameOutcome;
using HalCamera::FrameTrace;

/* Whole numbers below this magnitude print as integers; beyond it a double no longer holds every integer. */
constexpr double WHOLE_NUMBER_LIMIT = 1e15;

// Shared by five rows of the table below, so their unit is always spelled the same way.
const char *const SENSOR_PX = "sensor px";

// One row ties a check's name to the unit printed after its limit. CheckUnit looks rows up by
// name, so a check without a row still prints, only with no unit.
struct CheckUnitEntry {
    const char *name;
    const char *unit;
};

/* The checks whose values carry a unit; counts, flags, codes and scale ratios have none. */
const CheckUnitEntry CHECK_UNITS[] = {
    {HalCamera::CHECK_CENTRE_SUM, SENSOR_PX},
    {HalCamera::CHECK_CENTRE_X, SENSOR_PX},
    {HalCamera::CHECK_CENTRE_Y, SENSOR_PX},
    {HalCamera::CHECK_CANDIDATE_X, SENSOR_PX},
    {HalCamera::CHECK_CANDIDATE_Y, SENSOR_PX},
    {HalCamera::CHECK_CALIB_PRODUCT_X, "sensor px^2"},
    {HalCamera::CHECK_CALIB_PRODUCT_Y, "sensor px^2"},
    {HalCamera::CHECK_IMAGE_WIDTH, "matching-image px"},
    {HalCamera::CHECK_IMAGE_HEIGHT, "matching-image px"},
    {HalCamera::CHECK_PREVIEW_WIDTH, "px"},
    {HalCamera::CHECK_PREVIEW_HEIGHT, "px"},
};

/* "; (0, 0) reported as (1, 0)" when the smoothing moved a measured (0, 0) to stay valid. */
std::string ZeroNote(const HalCamera::SmoothingRecord &smoothing)
{
    // The note starts with its own "; " so that callers can append it straight to a finished
    // sentence; the empty string leaves that sentence unchanged.
    return smoothing.zeroReplaced ? "; (0, 0) reported as (1, 0)" : "";
}

// Describes a frame measured from a single candidate. The calibration products are printed only
// when a calibration item applied; otherwise the text says that no test was made. Both branches
// end with the zero note.
std::string NewestText(const HalCamera::SmoothingRecord &smoothing)
{
    if (!smoothing.calibrationApplies) {
        return "lone candidate, not tested (no calibration item for the crop id)" + ZeroNote(smoothing);
    }
    // The two products share one line and one unit, so the text is put together here from parts
    // instead of calling CheckText once per axis.
    const Check &x = smoothing.calibProductX;
    const Check &y = smoothing.calibProductY;
    return "lone candidate: " + CheckText(smoothing.lonePoints) + "; calibration products x " + NumberText(x.value) +
           " y " + NumberText(y.value) + " " + HeldRelationText(x) + " " + NumberText(x.limit) + " " +
           CheckUnit(x.name) + ZeroNote(smoothing);
}

std::string MeanText(const HalCamera::OffsetRecord &offset)
{
    // The agreement check carries two of the printed numbers: its value is the count of agreeing
    // entries and its limit is the smallest count accepted. The total comes from the history as it
    // stands after the frame.
    const Check &agreement = offset.smoothing.agreement;
    return "mean of " + NumberText(agreement.value) + " agreeing entries (of " +
           std::to_string(offset.historyAfter.count) + ", at least " + NumberText(agreement.limit) + ")" +
           ZeroNote(offset.smoothing);
}

std::string RefusedText(const FrameTrace &trace)
{
    std::string text = HalCamera::RefusalName(trace.refusal);
    // Only this refusal adds the matrix source in brackets, because the reader needs to know which
    // homography was judged implausible.
    if (trace.refusal == HalCamera::Refusal::IMPLAUSIBLE_HOMOGRAPHY) {
        text += std::string(" (") + HalCamera::HomographySourceName(trace.offset.source) + ")";
    }
    // A refusal may come without a named check. Testing the name here keeps a dangling ": " off
    // the end of the text.
    if (trace.deciding.name != nullptr) {
        text += ": " + CheckText(trace.deciding);
    }
    return text;
}

} // namespace

std::string NumberText(double value)
{
    // Handled before the formatting below because printf spells NaN in its own way, which can vary
    // by platform.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char text[32];
    // 6.0 takes the integer branch and prints "6"; 0.3512 has a fraction and prints with "%.4g";
    // 1e15 is whole but not below the limit, so it prints as "1e+15". The integer branch needs at
    // most 15 digits and a sign, well within the buffer.
    if (value == std::trunc(value) && std::fabs(value) < WHOLE_NUMBER_LIMIT) {
        // Negative zero compares equal to 0.0, so it is replaced by positive zero before printing.
        std::snprintf(text, sizeof(text), "%.0f", value == 0.0 ? 0.0 : value); /* no "-0" */
    } else {
        std::snprintf(text, sizeof(text), "%.4g", value);
    }
    return text;
}

std::string CheckUnit(const char *name)
{
    for (const CheckUnitEntry &entry : CHECK_UNITS) {
        // The null test must come first, as strcmp may not be given a null pointer. Names are
        // compared by their text, so a caller need not pass the very same constant.
        if (name != nullptr && std::strcmp(name, entry.name) == 0) {
            return entry.unit;
        }
    }
    return "";
}

std::string HeldRelationText(const Check &check)
{
    // Printing the negated relation on failure keeps the line a true statement: 0.3512 failing "<
    // 0.3" reads "0.3512 >= 0.3".
    return HalCamera::RelationText(check.passed ? check.relation : HalCamera::Negated(check.relation));
}

std::string CheckText(const Check &check)
{
    if (check.name == nullptr) {
        return "";
    }
    // The unit is written once, after the limit, and applies to both numbers. Without one, the
    // separating space is dropped too.
    const std::string unit = CheckUnit(check.name);
    return std::string(check.name) + " " + NumberText(check.value) + " " + HeldRelationText(check) + " " +
           NumberText(check.limit) + (unit.empty() ? "" : " " + unit);
}

std::string SceneName(int32_t sceneId)
{
    // An id outside the five listed ones ends in the default, so an unexpected value gives "-" and
    // not an error.
    switch (sceneId) {
        case HalCamera::MAIN_TELE:
            return "MAIN_TELE";
        case HalCamera::MAIN_WIDE:
            return "MAIN_WIDE";
        case HalCamera::WIDE_TELE_MACRO:
            return "WIDE_TELE_MACRO";
        case HalCamera::MAIN_WIDE_MACRO:
            return "MAIN_WIDE_MACRO";
        case HalCamera::MAIN_TELE_MACRO:
            return "MAIN_TELE_MACRO";
        default:
            return "-";
    }
}

std::string OutcomeCode(const FrameTrace &trace)
{
    return HalCamera::FrameOutcomeName(trace.outcome);
}

std::string RefusalText(const FrameTrace &trace)
{
    // Only these two outcomes name a cause, each from its own field: the guard or the refusal. A
    // frame stored without matching was not refused, so it falls through to the empty string.
    if (trace.outcome == FrameOutcome::NOT_HANDLED) {
        return HalCamera::FrameGuardName(trace.guard);
    }
    if (trace.outcome == FrameOutcome::STORED_AFTER_REFUSAL) {
        return HalCamera::RefusalName(trace.refusal);
    }
    return "";
}

std::string MatrixName(const FrameTrace &trace)
{
    const HalCamera::OffsetDecision decision = trace.offset.decision;
    // With these two decisions no matrix was chosen, so the source field is not consulted.
    if (decision == HalCamera::OffsetDecision::NONE || decision == HalCamera::OffsetDecision::CLOSE_SWITCH) {
        return "-";
    }
    return HalCamera::HomographySourceName(trace.offset.source);
}

std::string ReasonText(const FrameTrace &trace)
{
    // Picks the part of the trace that belongs to the outcome; the other parts are not read. The
    // default shares the NOT_RUN text, so a value outside the enumerators still yields a line.
    switch (trace.outcome) {
        case FrameOutcome::NOT_HANDLED:
            return std::string(HalCamera::FrameGuardName(trace.guard)) + ": " + CheckText(trace.deciding);
        case FrameOutcome::STORED_WITHOUT_MATCHING:
            return "macro main-tele outside a switch (duringT " + std::to_string(trace.duringT) +
                   "): stored offset, not matched";
        case FrameOutcome::STORED_AFTER_REFUSAL:
            return RefusedText(trace);
        case FrameOutcome::MEASURED_NEWEST:
            return NewestText(trace.offset.smoothing);
        case FrameOutcome::MEASURED_MEAN:
            return MeanText(trace.offset);
        case FrameOutcome::CLOSE_SWITCH:
            return "close switch: (0, 0) reported as valid, not measured";
        case FrameOutcome::NOT_RUN:
        default:
            return "no frame ran";
    }
}

} // namespace TreskTools
