/*
 * Frame offset, offset history and smoothed crop offset (sensor pixels of the crop camera).
 */
#include "offset/crop_offset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>

#include "base/camera_ids.h"
#include "base/tresk_log.h"

namespace HalCamera {
namespace {

constexpr uint32_t CLOSE_ON = 1;
constexpr uint32_t USE_SOFT_ON = 1;
constexpr uint8_t SOFT_ORB_ON = 1;
/* 2^31: float values in [-2^31, 2^31) truncate to an int32. */
constexpr float INT32_SPAN = 2147483648.0f;

const double *MatrixOf(HomographySource source, const FrameOffsetInputs &inputs)
{
    switch (source) {
        case HomographySource::SOFT:
            return inputs.softHomography;
        case HomographySource::CENTRE:
            return inputs.centreHomography;
        case HomographySource::HOST:
        default:
            return inputs.hostHomography;
    }
}

/* Why ChooseHomography chose `source`, from the same inputs. */
MatrixReason ReasonFor(HomographySource source, uint8_t softOrbEnable, bool softOk)
{
    if (softOrbEnable == SOFT_ORB_ON) {
        if (source == HomographySource::SOFT) {
            return MatrixReason::SOFT_USABLE;
        }
        return softOk ? MatrixReason::SOFT_NOT_ALLOWED : MatrixReason::SOFT_NOT_USABLE;
    }
    return (source == HomographySource::CENTRE) ? MatrixReason::CENTRE_IN_MAIN_TELE : MatrixReason::NO_SOFT_RESULT;
}

/* Truncates toward zero; false for NaN, infinities and values whose truncation does not fit int32. */
bool TruncateToInt32(float value, int32_t &result)
{
    if (!(value >= -INT32_SPAN && value < INT32_SPAN)) {
        return false;
    }
    result = static_cast<int32_t>(value);
    return true;
}

/* The range check of one candidate axis, as the trace shows it: |value| below 2^31. */
Check RangeCheck(const char *name, float value, bool fits)
{
    return MakeCheck(name, std::fabs(static_cast<double>(value)), Relation::LESS, static_cast<double>(INT32_SPAN),
                     fits);
}

/* Up to MAX_HISTORY_LENGTH entries, oldest first: the newest ones when the list holds more. */
OffsetHistoryCopy CopyHistory(const std::list<OffsetPair> &history)
{
    OffsetHistoryCopy copy {};
    const size_t skipped = (history.size() > MAX_HISTORY_LENGTH) ? history.size() - MAX_HISTORY_LENGTH : 0;
    size_t index = 0;
    for (const OffsetPair &entry : history) {
        if (index++ >= skipped) {
            copy.entries[copy.count++] = ToSensorOffset(entry);
        }
    }
    return copy;
}

/* The frame's result when it falls back to the stored offset. */
void UseStored(OffsetRecord &record, const OffsetPair &stored)
{
    record.x = stored.first;
    record.y = stored.second;
    record.valid = stored.first != 0 || stored.second != 0;
}

/* Window centre offset plus the centre shift scaled to sensor pixels; false when that does not fit int32. */
bool MakeCandidate(const FrameOffsetInputs &inputs, OffsetRecord &record)
{
    /* Sensor pixels per matching-image pixel: the match window is what the matching image shows. */
    const float ratioX = static_cast<float>(inputs.cropWindowWidth) / static_cast<float>(inputs.cropDmapWidth);
    const float ratioY = static_cast<float>(inputs.cropWindowHeight) / static_cast<float>(inputs.cropDmapHeight);
    record.deltaX = record.shift.shiftX * ratioX;
    record.deltaY = record.shift.shiftY * ratioY;
    const float sumX = static_cast<float>(inputs.validation.oriOffsetX) + record.deltaX;
    const float sumY = static_cast<float>(inputs.validation.oriOffsetY) + record.deltaY;
    int32_t finalX = 0;
    int32_t finalY = 0;
    const bool fitsX = TruncateToInt32(sumX, finalX);
    const bool fitsY = TruncateToInt32(sumY, finalY);
    record.candidateX = RangeCheck(CHECK_CANDIDATE_X, sumX, fitsX);
    record.candidateY = RangeCheck(CHECK_CANDIDATE_Y, sumY, fitsY);
    if (!fitsX || !fitsY) {
        /* A zero matching-image size or a zero projective denominator: no usable candidate this frame. */
        TRESK_LOGE("%s: offset out of range, deltaOffset=[%f,%f]", "CalcMatchResult",
                   static_cast<double>(record.deltaX), static_cast<double>(record.deltaY));
        record.deciding = fitsX ? record.candidateY : record.candidateX;
        return false;
    }
    record.candidate = {finalX, finalY};
    return true;
}

/* Chooses the matrix and records why; softOk and its checks first. */
const double *ChooseMatrix(const FrameOffsetInputs &inputs, const ValidationTuning &tuning, OffsetRecord &record)
{
    record.soft = ValidateHomography(inputs.softHomography, inputs.validation, tuning);
    record.softInliers = MakeCheck(CHECK_SOFT_INLIERS, inputs.softInliers, Relation::GREATER, tuning.softMinInliers,
                                   inputs.softInliers > tuning.softMinInliers);
    record.softOk = record.soft.plausible && record.softInliers.passed;
    TRESK_LOGD("isusesoftorb :%d", record.softOk ? 1 : 0);
    const bool useSoft = (inputs.isUseSoft == USE_SOFT_ON);
    record.source = ChooseHomography(inputs.softOrbEnable, record.softOk, useSoft, inputs.sceneId);
    record.reason = ReasonFor(record.source, inputs.softOrbEnable, record.softOk);
    const double *matrix = MatrixOf(record.source, inputs);
    record.hasMatrix = (matrix != nullptr);
    if (record.hasMatrix) {
        std::copy_n(matrix, HOMOGRAPHY_SIZE, record.matrix);
    }
    return matrix;
}

/* The smoothing's verdict as the frame's decision, with the check that refused. */
void TakeSmoothing(OffsetRecord &record)
{
    const SmoothingRecord &smoothing = record.smoothing;
    record.decision = smoothing.decision;
    if (smoothing.decision == OffsetDecision::LONE_AGAINST_CALIBRATION) {
        record.deciding = smoothing.calibProductX.passed ? smoothing.calibProductY : smoothing.calibProductX;
    } else if (smoothing.decision == OffsetDecision::LONE_TOO_FEW_POINTS) {
        record.deciding = smoothing.lonePoints;
    } else if (smoothing.decision == OffsetDecision::TOO_FEW_AGREEING) {
        record.deciding = smoothing.agreement;
    }
}

} // namespace

HomographySource ChooseHomography(uint8_t softOrbEnable, bool softOk, bool useSoft, int32_t sceneId)
{
    if (softOrbEnable == SOFT_ORB_ON) {
        return (softOk && useSoft) ? HomographySource::SOFT : HomographySource::HOST;
    }
    return (useSoft && sceneId == MAIN_TELE) ? HomographySource::CENTRE : HomographySource::HOST;
}

OffsetRecord CalcMatchResult(const FrameOffsetInputs &inputs, const ValidationTuning &validationTuning,
                             const OffsetTuning &offsetTuning, std::list<OffsetPair> &history, OffsetPair &stored)
{
    OffsetRecord record {};
    record.storedBefore = ToSensorOffset(stored);
    record.historyBefore = CopyHistory(history);
    if (inputs.isClose == CLOSE_ON) {
        record.decision = OffsetDecision::CLOSE_SWITCH;
        record.valid = true;
        record.historyAfter = record.historyBefore;
        return record;
    }
    const double *matrix = ChooseMatrix(inputs, validationTuning, record);
    /* Centre shift in matching-image pixels of the crop camera. */
    record.shift = ShiftImageCentre(inputs.shiftWidth, inputs.shiftHeight, matrix, inputs.validation, validationTuning);
    if (!record.shift.shifted) {
        TRESK_LOGD("GetCenterShift fail");
        record.decision = OffsetDecision::IMPLAUSIBLE_HOMOGRAPHY;
        record.deciding = DecidingCheck(record.shift.validation.checks);
        record.historyAfter = record.historyBefore;
        UseStored(record, stored);
        return record;
    }
    if (!MakeCandidate(inputs, record)) {
        record.decision = OffsetDecision::OFFSET_OUT_OF_RANGE;
        record.historyAfter = record.historyBefore;
        UseStored(record, stored);
        return record;
    }
    if (history.size() >= offsetTuning.historyLength) {
        history.pop_front();
    }
    history.push_back({record.candidate.x, record.candidate.y});
    const SmoothingInputs smoothing {inputs.calib, inputs.cropId, inputs.validation.matchedPointsNum,
                                     inputs.validation.apertureMode};
    int x = 0;
    int y = 0;
    record.smoothing = CalcCropOffset(history, stored, smoothing, offsetTuning, x, y);
    TakeSmoothing(record);
    record.historyAfter = CopyHistory(history);
    /* "final" is the entry just appended, not the smoothed offset. */
    TRESK_LOGI("deltaOffsetX=[%f,%f], oriOffset=[%d,%d], final=[%d,%d], cropId=%d", static_cast<double>(record.deltaX),
               static_cast<double>(record.deltaY), inputs.validation.oriOffsetX, inputs.validation.oriOffsetY,
               record.candidate.x, record.candidate.y, inputs.cropId);
    record.x = x;
    record.y = y;
    record.valid = x != 0 || y != 0;
    return record;
}

} // namespace HalCamera
