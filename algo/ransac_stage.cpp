/*
 * RANSAC match stage: converts the host rows, thins large sets with the filter chain, keeps the inliers of the
 * estimator's homography.
 */
#include "algo/ransac_stage.h"

#include <algorithm>
#include <chrono>

#include "base/tresk_log.h"
#include "ransac/homography_ransac.h"

namespace HalCamera {
namespace {

constexpr long long NANOS_PER_MICRO = 1000LL; /* nanoseconds per microsecond */

/* Estimator over `pairs` with the record's threshold and budget; its inliers, in order, become `inliers`. */
void Verify(OrbInfo &pairs, const RansacRecords &records, OrbInfo &inliers, RansacStageRecord &record)
{
    unsigned char mask[ORB_CAPACITY] = {0};
    record.search = FindHomoByRansac(records.homography, mask, pairs, record.budget, record.threshold);
    CompactOrb(pairs, mask, inliers);
    record.inliers = inliers.matchNum;
    if (records.extents != nullptr) {
        records.extents->ransacedPairs = std::max(records.extents->ransacedPairs, inliers.matchNum);
    }
    std::copy_n(records.homography, HOMOGRAPHY_SIZE, record.homography);
}

/*
 * Clears the filtered and verified records before a stage: only their extents' pairs when `records` carries them
 * (which are then 0), else whole. A failed fill leaves an extent as it was, so the next stage clears it again. Not
 * inlined, so that its locals take no room in the frame under the stage's log line.
 */
__attribute__((noinline)) void ClearStageRecords(const RansacRecords &records)
{
    RecordExtents *extents = records.extents;
    OrbInfo &filteredOrb = *records.filteredOrb;
    OrbInfo &ransacedOrb = *records.ransacedOrb;
    const int32_t filtered = extents != nullptr ? PairsToClear(filteredOrb, extents->filteredPairs) : ORB_CAPACITY;
    const int32_t ransaced = extents != nullptr ? PairsToClear(ransacedOrb, extents->ransacedPairs) : ORB_CAPACITY;
    if (ClearOrbPairs(filteredOrb, filtered) && extents != nullptr) {
        extents->filteredPairs = 0;
    }
    if (ClearOrbPairs(ransacedOrb, ransaced) && extents != nullptr) {
        extents->ransacedPairs = 0;
    }
}

} // namespace

int32_t PairsToClear(const OrbInfo &orb, int32_t extent)
{
    if (orb.matchNum < 0 || orb.matchNum > ORB_CAPACITY) {
        return ORB_CAPACITY;
    }
    return std::max(extent, orb.matchNum);
}

RansacStageRecord FilterByRansac(const FovParamIn &in, const RansacRecords &records, std::vector<double> distances,
                                 const FilterInputs &filterInputs, const FilterTuning &filterTuning,
                                 const RansacTuning &ransacTuning)
{
    RansacStageRecord record {};
    record.directPathLimit = filterTuning.directPathLimitPairs;
    record.strictMinPairs = filterTuning.strictMinPairs;
    record.budget = ransacTuning.iterationBudget;
    OrbInfo &matcherOrb = *records.matcherOrb;
    OrbInfo &filteredOrb = *records.filteredOrb;
    OrbInfo &ransacedOrb = *records.ransacedOrb;
    /* One allocation for the list the conversion appends to, instead of one per doubling of its capacity. */
    distances.reserve(distances.size() + HostRowsRead(in.matchedKpsNum));
    ConvertHostRows(in, matcherOrb, distances);
    record.converted = matcherOrb.matchNum;
    if (matcherOrb.matchNum < filterTuning.directPathLimitPairs) {
        record.path = RansacPath::DIRECT;
        record.threshold = ransacTuning.lenientThresholdPx;
        Verify(matcherOrb, records, ransacedOrb, record);
        TRESK_LOGI("soft ransac, ori matchnum : %d, ransaced matchnum : %d", matcherOrb.matchNum, ransacedOrb.matchNum);
        return record;
    }
    /* The chain clears the filtered record, only its extent's pairs when known, and writes below its border count. */
    RecordExtents *extents = records.extents;
    const int32_t dirty = extents != nullptr ? PairsToClear(filteredOrb, extents->filteredPairs) : ORB_CAPACITY;
    record.filter = FilterOrb(matcherOrb, filteredOrb, distances, filterInputs, filterTuning, dirty);
    if (extents != nullptr && record.filter.ran) {
        extents->filteredPairs = record.filter.valid;
    }
    const bool strict = filteredOrb.matchNum >= filterTuning.strictMinPairs;
    record.path = strict ? RansacPath::FILTER_STRICT : RansacPath::FILTER_LENIENT;
    record.threshold = strict ? ransacTuning.strictThresholdPx : ransacTuning.lenientThresholdPx;
    Verify(filteredOrb, records, ransacedOrb, record);
    if (strict) {
        TRESK_LOGI("filter and hard ransac, ransaced matchnum : %d", ransacedOrb.matchNum);
    } else {
        TRESK_LOGI("filter and soft ransac, ransaced matchnum : %d", ransacedOrb.matchNum);
    }
    return record;
}

RansacStageRecord RunRansacStage(const FovParamIn &in, const RansacRecords &records, const FilterInputs &filterInputs,
                                 const FilterTuning &filterTuning, const RansacTuning &ransacTuning)
{
    const auto t0 = std::chrono::steady_clock::now();
    double *h = records.homography;
    std::fill_n(h, HOMOGRAPHY_SIZE, 0.0);
    ClearStageRecords(records);
    RansacStageRecord record = FilterByRansac(in, records, {}, filterInputs, filterTuning, ransacTuning);
    const auto t1 = std::chrono::steady_clock::now();
    const long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    const auto micros = static_cast<unsigned long long>(nanos / NANOS_PER_MICRO);
    TRESK_LOGI("ransac process time elapse %lluus, Hmat:[%f,%f,%f,%f,%f,%f,%f,%f,%f]", micros, h[0], h[1], h[2], h[3],
               h[4], h[5], h[6], h[7], h[8]);
    record.elapsedMicros = micros;
    return record;
}

} // namespace HalCamera
