/*
 * RANSAC match stage: the host's keypoint rows of one frame become a verified set of pairs and a homography.
 *
 * The rows (1/128 matching-image pixels) are converted into pairs in matching-image pixels; sets of 151 pairs and
 * more are thinned by the filter chain first. The estimator then runs with a budget of 200 iterations and a
 * threshold of 4 pixels (direct path, or fewer than 100 filtered pairs) or 3 pixels (100 filtered pairs or more),
 * and the pairs that agree with the accepted homography are kept in their order. The counts, budget and thresholds
 * are the defaults of the filter and RANSAC tuning groups.
 */
#ifndef VERIFY_RANSAC_STAGE_H
#define VERIFY_RANSAC_STAGE_H

#include <vector>

#include "base/tuning.h"
#include "interface/fov_param.h"
#include "match/match_filter.h"
#include "pairs/orb_info.h"

namespace HalCamera {

/* The records the stage writes; all pairs in matching-image pixels. */
struct RansacRecords {
    OrbInfo *matcherOrb;  /* every converted row, in row order */
    OrbInfo *filteredOrb; /* pairs kept by the filter chain; written only when the chain runs */
    OrbInfo *ransacedOrb; /* inliers of the accepted homography, in the order of the verified record */
    double *homography;   /* HOMOGRAPHY_SIZE values row-major; left as the caller set them when no model is accepted */
};

/*
 * The stage proper: converts the rows of `in`, appending each row's descriptor distance to `distances`, picks the
 * path and the threshold, and verifies; a large set goes through the filter chain (FilterOrb) on `filterInputs`
 * first. The path's pair counts come from `filterTuning`, budget and thresholds from `ransacTuning`. Logs the
 * path's line ("soft ransac ...", "filter and hard/soft ransac ...").
 */
void FilterByRansac(const FovParamIn &in, const RansacRecords &records, std::vector<double> distances,
                    const FilterInputs &filterInputs, const FilterTuning &filterTuning,
                    const RansacTuning &ransacTuning);

/*
 * The stage as the matching pass runs it: the homography set to all zeros and the filtered and verified records
 * cleared, so that a frame without an accepted model leaves them so; then the stage with an empty distance list,
 * and a line with its duration in microseconds and the homography.
 */
void RunRansacStage(const FovParamIn &in, const RansacRecords &records, const FilterInputs &filterInputs,
                    const FilterTuning &filterTuning, const RansacTuning &ransacTuning);

} // namespace HalCamera

#endif // VERIFY_RANSAC_STAGE_H
