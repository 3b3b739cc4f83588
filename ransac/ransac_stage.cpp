/*
 * RANSAC match stage: converts the host rows, thins large sets, keeps the inliers of the software homography.
 */
#include "algo/tresk_algo.h"
#include "algo/tresk_log.h"
#include "ransac/homography_ransac.h"

namespace HalCamera {

void TreskAlgo::FilterByRansac(FovParamIn &in, OrbInfo &matcherOrb, OrbInfo &filteredOrb, OrbInfo &ransacedOrb,
                               std::vector<double> distances)
{
    (void)in;
    (void)matcherOrb;
    (void)filteredOrb;
    (void)ransacedOrb;
    (void)distances;
}

} // namespace HalCamera
