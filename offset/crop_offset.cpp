/*
 * Frame offset, offset history and smoothed crop offset (sensor pixels of the crop camera).
 */
#include "offset/crop_offset.h"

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

/* Truncates toward zero; false for NaN, infinities and values whose truncation does not fit int32. */
bool TruncateToInt32(float value, int32_t &result)
{
    if (!(value >= -INT32_SPAN && value < INT32_SPAN)) {
        return false;
    }
    result = static_cast<int32_t>(value);
    return true;
}

/* The sanity test of a lone candidate against the calibration of the crop id and the host's point count. */
bool LoneCandidateAccepted(const SmoothingInputs &inputs, const OffsetPair &entry, const OffsetTuning &tuning)
{
    const CalibInfo *calib = inputs.calib;
    const int32_t cropId = inputs.cropId;
    if (calib == nullptr || cropId < 0 || cropId >= calib->count || cropId >= CALIB_ITEM_CAPACITY) {
        return true;
    }
    const CalibItem &item = calib->item[cropId];
    /* Products in int64: two int32 offsets can overflow int32, and the test only asks for the sign and size. */
    if (static_cast<int64_t>(item.xOffset) * entry.first < tuning.calibProductMin ||
        static_cast<int64_t>(item.yOffset) * entry.second < tuning.calibProductMin) {
        return false;
    }
    return inputs.matchedPointsNum >= tuning.loneMinPoints;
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

/* Mean of the entries that agree with the newest one, newest first; false when fewer than `required` agree. */
bool AgreeingMean(const std::list<OffsetPair> &history, int32_t required, int64_t distance, int32_t &x, int32_t &y)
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
    if (count < required) {
        return false;
    }
    x = TruncatedMean(sumX, count);
    y = TruncatedMean(sumY, count);
    return true;
}

/* A measured offset of (0, 0) is reported as (1, 0) so that it counts as valid. */
void ReplaceZeroOffset(int &x, int y)
{
    if (x == 0 && y == 0) {
        TRESK_LOGI("match res is (0,0)");
        x = 1;
    }
}

FrameOffset StoredOffset(const OffsetPair &stored)
{
    return {stored.first, stored.second, stored.first != 0 || stored.second != 0};
}

/* A frame's candidate: the centre shift in sensor pixels and the entry it gives. */
struct Candidate {
    float deltaX;
    float deltaY;
    OffsetPair entry;
};

/* Window centre offset plus the centre shift scaled to sensor pixels; false when that does not fit int32. */
bool MakeCandidate(const FrameOffsetInputs &inputs, float shiftX, float shiftY, Candidate &candidate)
{
    /* Sensor pixels per matching-image pixel: the match window is what the matching image shows. */
    const float ratioX = static_cast<float>(inputs.cropWindowWidth) / static_cast<float>(inputs.cropDmapWidth);
    const float ratioY = static_cast<float>(inputs.cropWindowHeight) / static_cast<float>(inputs.cropDmapHeight);
    const float deltaX = shiftX * ratioX;
    const float deltaY = shiftY * ratioY;
    const int32_t oriX = inputs.validation.oriOffsetX;
    const int32_t oriY = inputs.validation.oriOffsetY;
    int32_t finalX = 0;
    int32_t finalY = 0;
    if (!TruncateToInt32(static_cast<float>(oriX) + deltaX, finalX) ||
        !TruncateToInt32(static_cast<float>(oriY) + deltaY, finalY)) {
        /* A zero matching-image size or a zero projective denominator: no usable candidate this frame. */
        TRESK_LOGE("%s: offset out of range, deltaOffset=[%f,%f]", "CalcMatchResult", static_cast<double>(deltaX),
                   static_cast<double>(deltaY));
        return false;
    }
    candidate = {deltaX, deltaY, {finalX, finalY}};
    return true;
}

} // namespace

HomographySource ChooseHomography(uint8_t softOrbEnable, bool softOk, bool useSoft, int32_t sceneId)
{
    if (softOrbEnable == SOFT_ORB_ON) {
        return (softOk && useSoft) ? HomographySource::SOFT : HomographySource::HOST;
    }
    return (useSoft && sceneId == MAIN_TELE) ? HomographySource::CENTRE : HomographySource::HOST;
}

FrameOffset CalcMatchResult(const FrameOffsetInputs &inputs, const ValidationTuning &validationTuning,
                            const OffsetTuning &offsetTuning, std::list<OffsetPair> &history, OffsetPair &stored)
{
    if (inputs.isClose == CLOSE_ON) {
        return {0, 0, true};
    }
    const bool softOk = IsOrbResultValid(inputs.softHomography, inputs.validation, validationTuning) &&
                        inputs.softInliers > validationTuning.softMinInliers;
    TRESK_LOGD("isusesoftorb :%d", softOk ? 1 : 0);
    const bool useSoft = (inputs.isUseSoft == USE_SOFT_ON);
    const HomographySource source = ChooseHomography(inputs.softOrbEnable, softOk, useSoft, inputs.sceneId);

    /* Centre shift in matching-image pixels of the crop camera. */
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    if (!GetCenterShift(inputs.shiftWidth, inputs.shiftHeight, MatrixOf(source, inputs), inputs.validation,
                        validationTuning, shiftX, shiftY)) {
        TRESK_LOGD("GetCenterShift fail");
        return StoredOffset(stored);
    }
    Candidate candidate {};
    if (!MakeCandidate(inputs, shiftX, shiftY, candidate)) {
        return StoredOffset(stored);
    }
    if (history.size() >= offsetTuning.historyLength) {
        history.pop_front();
    }
    history.push_back(candidate.entry);
    const SmoothingInputs smoothing {inputs.calib, inputs.cropId, inputs.validation.matchedPointsNum,
                                     inputs.validation.apertureMode};
    int x = 0;
    int y = 0;
    CalcCropOffset(history, stored, smoothing, offsetTuning, x, y);
    /* "final" is the entry just appended, not the smoothed offset. */
    TRESK_LOGI("deltaOffsetX=[%f,%f], oriOffset=[%d,%d], final=[%d,%d], cropId=%d",
               static_cast<double>(candidate.deltaX), static_cast<double>(candidate.deltaY),
               inputs.validation.oriOffsetX, inputs.validation.oriOffsetY, candidate.entry.first,
               candidate.entry.second, inputs.cropId);
    return {x, y, x != 0 || y != 0};
}

void CalcCropOffset(const std::list<OffsetPair> &history, OffsetPair &stored, const SmoothingInputs &inputs,
                    const OffsetTuning &tuning, int &x, int &y)
{
    x = stored.first;
    y = stored.second;
    if (history.empty()) {
        return;
    }
    if (history.size() == 1) {
        const OffsetPair &entry = history.back();
        if (!LoneCandidateAccepted(inputs, entry, tuning)) {
            return;
        }
        x = entry.first;
        y = entry.second;
        TRESK_LOGI("calcOffset finish(using newest): %d, %d", x, y);
        ReplaceZeroOffset(x, y);
        return;
    }
    const int32_t required = (inputs.apertureMode != 0) ? tuning.agreeCountAperture : tuning.agreeCount;
    int32_t meanX = 0;
    int32_t meanY = 0;
    if (!AgreeingMean(history, required, tuning.agreeDistancePx, meanX, meanY)) {
        return;
    }
    x = meanX;
    y = meanY;
    TRESK_LOGI("calcOffset finish: %d, %d", x, y);
    ReplaceZeroOffset(x, y);
    stored = {x, y};
}

} // namespace HalCamera
