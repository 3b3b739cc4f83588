/*
 * Frame offset from the chosen homography, per-scene offset history and the smoothed crop offset (sensor pixels).
 *
 * A frame's candidate is the centre of the crop camera's match window relative to its sensor centre plus the centre
 * shift of the homography scaled from matching-image pixels to sensor pixels. Candidates of the current scene are
 * kept in a short history; the reported offset is the newest candidate while it is alone, and afterwards the mean of
 * the candidates that agree with the newest one.
 */
#include <cstdint>
#include <list>

#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"

namespace HalCamera {
namespace {

constexpr uint32_t CLOSE_ON = 1;
constexpr uint32_t USE_SOFT_ON = 1;
constexpr uint8_t SOFT_ORB_ON = 1;
constexpr int32_t SOFT_MIN_INLIERS = 30; /* RANSAC inliers must exceed this for the software homography */
constexpr size_t HISTORY_CAPACITY = 6;   /* entries per scene */

/* A lone candidate whose product with the calibrated offset (sensor pixels squared) is below this points against it. */
constexpr int64_t CALIB_PRODUCT_MIN = -2499;
constexpr uint32_t LONE_MIN_POINTS = 151; /* host matched points a lone candidate needs */

constexpr int64_t AGREE_DISTANCE = 9; /* sensor pixels, per axis, to the newest candidate */
constexpr int32_t AGREE_COUNT = 2;
constexpr int32_t AGREE_COUNT_APERTURE = 4;

/* 2^31: float values in [-2^31, 2^31) truncate to an int32. */
constexpr float INT32_SPAN = 2147483648.0f;

const double *ChooseHomography(const FovParamIn &in, const double *softMat, bool softOk, bool useSoft, int32_t scene)
{
    if (in.softOrbEnable == SOFT_ORB_ON) {
        return (softOk && useSoft) ? softMat : in.homoMatrix;
    }
    return (useSoft && scene == MAIN_TELE) ? in.matCenter : in.homoMatrix;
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
bool LoneCandidateAccepted(const CalibInfo &calib, int32_t cropId, uint32_t matchedPoints, const OffsetPair &entry)
{
    if (cropId < 0 || cropId >= calib.count || cropId >= CALIB_ITEM_CAPACITY) {
        return true;
    }
    const CalibItem &item = calib.item[cropId];
    /* Products in int64: two int32 offsets can overflow int32, and the test only asks for the sign and size. */
    if (static_cast<int64_t>(item.xOffset) * entry.first < CALIB_PRODUCT_MIN ||
        static_cast<int64_t>(item.yOffset) * entry.second < CALIB_PRODUCT_MIN) {
        return false;
    }
    return matchedPoints >= LONE_MIN_POINTS;
}

bool Agrees(const OffsetPair &entry, const OffsetPair &newest)
{
    /* Differences in int64: two int32 candidates can be further apart than int32 holds. */
    const int64_t dx = static_cast<int64_t>(entry.first) - newest.first;
    const int64_t dy = static_cast<int64_t>(entry.second) - newest.second;
    return dx >= -AGREE_DISTANCE && dx <= AGREE_DISTANCE && dy >= -AGREE_DISTANCE && dy <= AGREE_DISTANCE;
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
bool AgreeingMean(const std::list<OffsetPair> &history, int32_t required, int32_t &x, int32_t &y)
{
    const OffsetPair &newest = history.back();
    int32_t count = 0;
    int64_t sumX = 0;
    int64_t sumY = 0;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (Agrees(*it, newest)) {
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

} // namespace

void TreskAlgo::CalcMatchResult()
{
    if (mIsClose == CLOSE_ON) {
        mOffsetX = 0;
        mOffsetY = 0;
        mOffsetValid = true;
        return;
    }
    const bool softOk = IsOrbResultValid(mHomoMat) && mRansacedOrb.matchNum > SOFT_MIN_INLIERS;
    TRESK_LOGD("isusesoftorb :%d", softOk ? 1 : 0);
    const bool useSoft = (mIsUseSoft == USE_SOFT_ON);
    const double *homography = ChooseHomography(*mParamIn, mHomoMat, softOk, useSoft, mSceneId);

    /* Centre shift in matching-image pixels of the crop camera. */
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    if (!GetCenterShift(static_cast<int>(mDmapWidth), static_cast<int>(mDmapHeight), homography, shiftX, shiftY)) {
        TRESK_LOGD("GetCenterShift fail");
        UseStoredOffset();
        return;
    }
    /* Sensor pixels per matching-image pixel: the match window is what the matching image shows. */
    const float ratioX = static_cast<float>(mCropRect.width) / static_cast<float>(mCropCam->dmapWidth);
    const float ratioY = static_cast<float>(mCropRect.height) / static_cast<float>(mCropCam->dmapHeight);
    const float deltaX = shiftX * ratioX;
    const float deltaY = shiftY * ratioY;
    int32_t finalX = 0;
    int32_t finalY = 0;
    if (!TruncateToInt32(static_cast<float>(mOriOffsetX) + deltaX, finalX) ||
        !TruncateToInt32(static_cast<float>(mOriOffsetY) + deltaY, finalY)) {
        /* A zero matching-image size or a zero projective denominator: no usable candidate this frame. */
        TRESK_LOGE("%s: offset out of range, deltaOffset=[%f,%f]", "CalcMatchResult", static_cast<double>(deltaX),
                   static_cast<double>(deltaY));
        UseStoredOffset();
        return;
    }
    std::list<OffsetPair> &history = mOffsetHist[mSceneId];
    if (history.size() >= HISTORY_CAPACITY) {
        history.pop_front();
    }
    history.emplace_back(finalX, finalY);
    CalcCropOffset(mOffsetX, mOffsetY);
    mOffsetValid = (mOffsetX != 0 || mOffsetY != 0);
    TRESK_LOGI("deltaOffsetX=[%f,%f], oriOffset=[%d,%d], final=[%d,%d], cropId=%d", static_cast<double>(deltaX),
               static_cast<double>(deltaY), mOriOffsetX, mOriOffsetY, finalX, finalY, mCropId);
}

void TreskAlgo::CalcCropOffset(int &x, int &y)
{
    const std::list<OffsetPair> &history = mOffsetHist[mSceneId];
    OffsetPair &stored = mLastOffset[mSceneId];
    x = stored.first;
    y = stored.second;
    if (history.empty()) {
        return;
    }
    if (history.size() == 1) {
        const OffsetPair &entry = history.back();
        if (!LoneCandidateAccepted(mCalib, mCropId, mParamIn->matchedPointsNum, entry)) {
            return;
        }
        x = entry.first;
        y = entry.second;
        TRESK_LOGI("calcOffset finish(using newest): %d, %d", x, y);
        ReplaceZeroOffset(x, y);
        return;
    }
    const int32_t required = (mParamIn->apertureMode != 0) ? AGREE_COUNT_APERTURE : AGREE_COUNT;
    int32_t meanX = 0;
    int32_t meanY = 0;
    if (!AgreeingMean(history, required, meanX, meanY)) {
        return;
    }
    x = meanX;
    y = meanY;
    TRESK_LOGI("calcOffset finish: %d, %d", x, y);
    ReplaceZeroOffset(x, y);
    stored = {x, y};
}

} // namespace HalCamera
