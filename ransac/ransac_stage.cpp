/*
 * RANSAC match stage: converts the host rows, thins large sets, keeps the inliers of the software homography.
 */
#include "ransac/ransac_stage.h"

#include <algorithm>
#include <chrono>

#include "base/tresk_log.h"
#include "ransac/homography_ransac.h"

namespace HalCamera {
namespace {

// Runs one matching pass from host rows to a homography and its inlier pairs. RunRansacStage
// resets the shared output buffers, times the work and calls FilterByRansac, which converts the
// rows, picks a path by pair count and hands the chosen set to Verify. The buffers reached through
// the records argument carry pairs and matrix between the steps, while the returned record keeps
// the counts, path, threshold and timing.
constexpr long long NANOS_PER_MICRO = 1000LL; /* nanoseconds per microsecond */

/* Estimator over `pairs` with the record's threshold and budget; its inliers, in order, become `inliers`. */
void Verify(OrbInfo &pairs, const RansacRecords &records, OrbInfo &inliers, RansacStageRecord &record)
{
    // Zeroed so that an entry the estimator leaves unwritten still reads as 0 in CompactOrb.
    unsigned char mask[ORB_CAPACITY] = {0};
    record.search = FindHomoByRansac(records.homography, mask, pairs, record.budget, record.threshold);
    CompactOrb(pairs, mask, inliers);
    record.inliers = inliers.matchNum;
    std::copy_n(records.homography, HOMOGRAPHY_SIZE, record.homography);
}

} // namespace

// The distance list is taken by value, so what the conversion appends never reaches the caller's
// own vector.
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
    distances.reserve(distances.size() + std::min<size_t>(in.matchedKpsNum, KP_PAIR_CAPACITY));
    ConvertHostRows(in, matcherOrb, distances);
    record.converted = matcherOrb.matchNum;
    // The comparison is strict: with a limit of 50, 49 pairs go direct and 50 go through the
    // filter. On the direct path filteredOrb is not written and record.filter keeps its zero
    // initial value.
    if (matcherOrb.matchNum < filterTuning.directPathLimitPairs) {
        record.path = RansacPath::DIRECT;
        record.threshold = ransacTuning.lenientThresholdPx;
        Verify(matcherOrb, records, ransacedOrb, record);
        TRESK_LOGI("soft ransac, ori matchnum : %d, ransaced matchnum : %d", matcherOrb.matchNum, ransacedOrb.matchNum);
        return record;
    }
    record.filter = FilterOrb(matcherOrb, filteredOrb, distances, filterInputs, filterTuning);
    // Judged on the pairs left after filtering, not on the converted count: with a minimum of 20,
    // 20 survivors get the strict threshold and 19 the lenient one.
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
    // Verify copies this buffer into the record whatever the search result, so clearing it keeps a
    // previous run's matrix from being reported.
    std::fill_n(h, HOMOGRAPHY_SIZE, 0.0);
    (void)ClearOrb(*records.filteredOrb);
    (void)ClearOrb(*records.ransacedOrb);
    RansacStageRecord record = FilterByRansac(in, records, {}, filterInputs, filterTuning, ransacTuning);
    const auto t1 = std::chrono::steady_clock::now();
    const long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    // Integer division drops the remainder, so 1999 ns is reported as 1 us; the steady clock never
    // runs backwards, which keeps the unsigned cast valid.
    const auto micros = static_cast<unsigned long long>(nanos / NANOS_PER_MICRO);
    TRESK_LOGI("ransac process time elapse %lluus, Hmat:[%f,%f,%f,%f,%f,%f,%f,%f,%f]", micros, h[0], h[1], h[2], h[3],
               h[4], h[5], h[6], h[7], h[8]);
    record.elapsedMicros = micros;
    return record;
}

} // namespace HalCamera
