/*
 * RANSAC match stage: converts the host rows, thins large sets, keeps the inliers of the software homography.
 */
#include "verify/ransac_stage.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/tresk_log.h"
#include "ransac/homography_ransac.h"

namespace HalCamera {
namespace {

constexpr long long NANOS_PER_MICRO = 1000LL; /* nanoseconds per microsecond */

/* Estimator over `pairs`; its inliers, in order, become `inliers`. */
void Verify(OrbInfo &pairs, int budget, double threshold, double *homography, OrbInfo &inliers)
{
    // Zeroed so that a pair the estimator does not mark counts as no inlier. It has ORB_CAPACITY
    // entries, one per pair slot, so `pairs` must not hold more pairs than that.
    unsigned char mask[ORB_CAPACITY] = {0};
    FindHomoByRansac(homography, mask, pairs, budget, threshold);
    CompactOrb(pairs, mask, inliers);
}

} // namespace

// `distances` is taken by value: the rows' distances are appended to a local copy that the filter
// chain reads, and the caller's list stays as it was.
void FilterByRansac(const FovParamIn &in, const RansacRecords &records, std::vector<double> distances,
                    const FilterInputs &filterInputs, const FilterTuning &filterTuning,
                    const RansacTuning &ransacTuning)
{
    const RansacTuning &ransac = ransacTuning;
    OrbInfo &matcherOrb = *records.matcherOrb;
    OrbInfo &filteredOrb = *records.filteredOrb;
    OrbInfo &ransacedOrb = *records.ransacedOrb;
    /* One allocation for the list the conversion appends to, instead of one per doubling of its capacity. */
    distances.reserve(distances.size() + std::min<size_t>(in.matchedKpsNum, KP_PAIR_CAPACITY));
    ConvertHostRows(in, matcherOrb, distances);
    // The limit itself already takes the filter path: with the default of 151, 150 pairs are
    // verified directly and 151 are thinned first. The direct path never touches `filteredOrb`, so
    // it keeps what the caller left there.
    if (matcherOrb.matchNum < filterTuning.directPathLimitPairs) {
        Verify(matcherOrb, ransac.iterationBudget, ransac.lenientThresholdPx, records.homography, ransacedOrb);
        TRESK_LOGI("soft ransac, ori matchnum : %d, ransaced matchnum : %d", matcherOrb.matchNum, ransacedOrb.matchNum);
        return;
    }
    (void)FilterOrb(matcherOrb, filteredOrb, distances, filterInputs, filterTuning);
    // Decided on the count after thinning, not on the converted one: with the defaults, 300 rows
    // thinned to 99 pairs get 4 pixels, thinned to 100 they get 3.
    const bool strict = filteredOrb.matchNum >= filterTuning.strictMinPairs;
    const double threshold = strict ? ransac.strictThresholdPx : ransac.lenientThresholdPx;
    Verify(filteredOrb, ransac.iterationBudget, threshold, records.homography, ransacedOrb);
    if (strict) {
        TRESK_LOGI("filter and hard ransac, ransaced matchnum : %d", ransacedOrb.matchNum);
    } else {
        TRESK_LOGI("filter and soft ransac, ransaced matchnum : %d", ransacedOrb.matchNum);
    }
}

void RunRansacStage(const FovParamIn &in, const RansacRecords &records, const FilterInputs &filterInputs,
                    const FilterTuning &filterTuning, const RansacTuning &ransacTuning)
{
    const auto t0 = std::chrono::steady_clock::now();
    double *h = records.homography;
    // Must come before the stage runs, or a frame without an accepted model would keep and log the
    // previous matrix.
    std::fill_n(h, HOMOGRAPHY_SIZE, 0.0);
    (void)ClearOrb(*records.filteredOrb);
    (void)ClearOrb(*records.ransacedOrb);
    FilterByRansac(in, records, {}, filterInputs, filterTuning, ransacTuning);
    const auto t1 = std::chrono::steady_clock::now();
    const long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    // Whole microseconds, remainder dropped: 1999 ns is logged as 1. The steady clock never runs
    // backwards, so the unsigned cast cannot wrap.
    const auto micros = static_cast<unsigned long long>(nanos / NANOS_PER_MICRO);
    TRESK_LOGI("ransac process time elapse %lluus, Hmat:[%f,%f,%f,%f,%f,%f,%f,%f,%f]", micros, h[0], h[1], h[2], h[3],
               h[4], h[5], h[6], h[7], h[8]);
}

} // namespace HalCamera
