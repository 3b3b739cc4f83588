/*
 * RANSAC match stage: converts the host rows, thins large sets, keeps the inliers of the software homography.
 */
#include <algorithm>

#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"
#include "ransac/homography_ransac.h"

namespace HalCamera {
namespace {

constexpr int32_t DIRECT_PATH_LIMIT = 151; /* fewer converted pairs skip the filter chain */
constexpr int32_t STRICT_MIN_PAIRS = 100;  /* filtered pairs from which the strict threshold applies */
constexpr int RANSAC_ITERATIONS = 200;     /* iteration budget of every search */
constexpr double LENIENT_THRESHOLD = 4.0;  /* reprojection distance, matching-image pixels */
constexpr double STRICT_THRESHOLD = 3.0;   /* reprojection distance, matching-image pixels */

} // namespace

void TreskAlgo::FilterByRansac(FovParamIn &in, OrbInfo &matcherOrb, OrbInfo &filteredOrb, OrbInfo &ransacedOrb,
                               std::vector<double> distances)
{
    /* One allocation for the list the conversion appends to, instead of one per doubling of its capacity. */
    distances.reserve(distances.size() + std::min<size_t>(in.matchedKpsNum, KP_PAIR_CAPACITY));
    ConvertHostRows(in, matcherOrb, distances);
    unsigned char mask[ORB_CAPACITY] = {0};
    if (matcherOrb.matchNum < DIRECT_PATH_LIMIT) {
        FindHomoByRansac(mHomoMat, mask, matcherOrb, RANSAC_ITERATIONS, LENIENT_THRESHOLD);
        CompactOrb(matcherOrb, mask, ransacedOrb);
        TRESK_LOGI("soft ransac, ori matchnum : %d, ransaced matchnum : %d", matcherOrb.matchNum, ransacedOrb.matchNum);
        return;
    }
    FilterOrb(matcherOrb, filteredOrb, distances);
    const bool strict = filteredOrb.matchNum >= STRICT_MIN_PAIRS;
    FindHomoByRansac(mHomoMat, mask, filteredOrb, RANSAC_ITERATIONS, strict ? STRICT_THRESHOLD : LENIENT_THRESHOLD);
    CompactOrb(filteredOrb, mask, ransacedOrb);
    if (strict) {
        TRESK_LOGI("filter and hard ransac, ransaced matchnum : %d", ransacedOrb.matchNum);
    } else {
        TRESK_LOGI("filter and soft ransac, ransaced matchnum : %d", ransacedOrb.matchNum);
    }
}

} // namespace HalCamera
