/*
 * The smoothed crop offset of one scene's history (sensor pixels of the crop camera).
 */
#include "offset/smoothing.h"

#include <cstdint>
#include <list>

#include "base/tresk_log.h"

namespace HalCamera {
namespace {

/* 2^31: float values in [-2^31, 2^31) truncate to an int32. */
constexpr float INT32_SPAN = 2147483648.0f;

/*
 * The sanity test of a lone candidate against the calibration of the crop id and the host's point count; without a
 * calibration item for the crop id the candidate is accepted untested.
 */
bool LoneCandidateAccepted(const SmoothingInputs &inputs, const OffsetPair &entry, const OffsetTuning &tuning,
                           SmoothingRecord &record)
{
    const CalibInfo *calib = inputs.calib;
    const int32_t cropId = inputs.cropId;
    if (calib == nullptr || cropId < 0 || cropId >= calib->count || cropId >= CALIB_ITEM_CAPACITY) {
        return true;
    }
    record.calibrationApplies = true;
    const CalibItem &item = calib->item[cropId];
    /* Products in int64: two int32 offsets can overflow int32, and the test only asks for the sign and size. */
    const int64_t productX = static_cast<int64_t>(item.xOffset) * entry.first;
    const int64_t productY = static_cast<int64_t>(item.yOffset) * entry.second;
    const double limit = static_cast<double>(tuning.calibProductMin);
    record.calibProductX = MakeCheck(CHECK_CALIB_PRODUCT_X, static_cast<double>(productX), Relation::GREATER_EQUAL,
                                     limit, productX >= tuning.calibProductMin);
    record.calibProductY = MakeCheck(CHECK_CALIB_PRODUCT_Y, static_cast<double>(productY), Relation::GREATER_EQUAL,
                                     limit, productY >= tuning.calibProductMin);
    record.lonePoints = MakeCheck(CHECK_LONE_POINTS, inputs.matchedPointsNum, Relation::GREATER_EQUAL,
                                  tuning.loneMinPoints, inputs.matchedPointsNum >= tuning.loneMinPoints);
    return record.calibProductX.passed && record.calibProductY.passed && record.lonePoints.passed;
}

bool Agrees(const OffsetPair &entry, const OffsetPair &newest, int64_t distance)
{
    /* Differences in int64: two int32 candidates can be further apart than int32 holds. */
    const int64_t dx = static_cast<int64_t>(entry.first) - newest.first;
    const int64_t dy = static_cast<int64_t>(entry.second) - newest.second;
    return dx >= -distance && dx <= distance && dy >= -distance && dy <= distance;
}

/*
 * Mean in float, truncated toward zero. The sum is kept in int64, which equals the int32 sum whenever that fits.
 * The mean of int32 values lies in [-2^31, 2^31]; only 2^31, reached by rounding, does not fit and is clamped.
 */
int32_t TruncatedMean(int64_t sum, int32_t count)
{
    const float mean = static_cast<float>(sum) / static_cast<float>(count);
    return (mean >= INT32_SPAN) ? INT32_MAX : static_cast<int32_t>(mean);
}

/*
 * Mean of the entries that agree with the newest one, newest first; false when fewer than `required` agree. The
 * agreement check goes into `agreement`.
 */
bool AgreeingMean(const std::list<OffsetPair> &history, int32_t required, int64_t distance, int32_t &x, int32_t &y,
                  Check &agreement)
{
    const OffsetPair &newest = history.back();
    int32_t count = 0;
    int64_t sumX = 0;
    int64_t sumY = 0;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (Agrees(*it, newest, distance)) {
            ++count;
            sumX += it->first;
            sumY += it->second;
        }
    }
    agreement = MakeCheck(CHECK_AGREEING_ENTRIES, count, Relation::GREATER_EQUAL, required, count >= required);
    if (count < required) {
        return false;
    }
    x = TruncatedMean(sumX, count);
    y = TruncatedMean(sumY, count);
    return true;
}

/* A measured offset of (0, 0) is reported as (1, 0) so that it counts as valid; true when it was replaced. */
bool ReplaceZeroOffset(int &x, int y)
{
    if (x == 0 && y == 0) {
        TRESK_LOGI("match res is (0,0)");
        x = 1;
        return true;
    }
    return false;
}

} // namespace

SmoothingRecord CalcCropOffset(const std::list<OffsetPair> &history, OffsetPair &stored, const SmoothingInputs &inputs,
                               const OffsetTuning &tuning, int &x, int &y)
{
    SmoothingRecord record {};
    record.storedBefore = ToSensorOffset(stored);
    record.storedAfter = record.storedBefore;
    x = stored.first;
    y = stored.second;
    if (history.empty()) {
        return record;
    }
    if (history.size() == 1) {
        const OffsetPair &entry = history.back();
        if (!LoneCandidateAccepted(inputs, entry, tuning, record)) {
            record.decision = (record.calibProductX.passed && record.calibProductY.passed)
                                  ? OffsetDecision::LONE_TOO_FEW_POINTS
                                  : OffsetDecision::LONE_AGAINST_CALIBRATION;
            return record;
        }
        x = entry.first;
        y = entry.second;
        TRESK_LOGI("calcOffset finish(using newest): %d, %d", x, y);
        record.decision = OffsetDecision::NEWEST;
        record.zeroReplaced = ReplaceZeroOffset(x, y);
        return record;
    }
    const int32_t required = (inputs.apertureMode != 0) ? tuning.agreeCountAperture : tuning.agreeCount;
    int32_t meanX = 0;
    int32_t meanY = 0;
    if (!AgreeingMean(history, required, tuning.agreeDistancePx, meanX, meanY, record.agreement)) {
        record.decision = OffsetDecision::TOO_FEW_AGREEING;
        return record;
    }
    x = meanX;
    y = meanY;
    TRESK_LOGI("calcOffset finish: %d, %d", x, y);
    record.decision = OffsetDecision::MEAN;
    record.zeroReplaced = ReplaceZeroOffset(x, y);
    stored = {x, y};
    record.storedAfter = ToSensorOffset(stored);
    return record;
}

} // namespace HalCamera
