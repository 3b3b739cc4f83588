/*
 * RANSAC match stage: the host's keypoint rows of one frame become a verified set of pairs and a homography. The
 * object runs it after the matcher; it composes the row conversion (pairs/), the filter chain (match/) and the
 * estimator (ransac/), none of which calls another.
 *
 * The rows (1/128 matching-image pixels) are converted into pairs in matching-image pixels; sets of at least
 * filter.direct_path_limit_pairs pairs are thinned by the filter chain first. The estimator then runs with the
 * budget ransac.iteration_budget and the threshold ransac.lenient_threshold_px (direct path, or fewer than
 * filter.strict_min_pairs filtered pairs) or ransac.strict_threshold_px (that many filtered pairs or more), and the
 * pairs that agree with the accepted homography are kept in their order.
 */
#ifndef ALGO_RANSAC_STAGE_H
#define ALGO_RANSAC_STAGE_H

#include <vector>

#include "base/tuning.h"
#include "interface/fov_param.h"
#include "match/match_filter.h"
#include "pairs/orb_info.h"
#include "ransac/homography_ransac.h"

namespace HalCamera {

/*
 * How much of the filtered and the verified record may be nonzero: every entry from these pair indices on is zero,
 * or is beyond the record's matchNum when that lies in 0 .. ORB_CAPACITY (a writer outside the library may fill a
 * record up to its count; a count outside that range says nothing, and the whole record is cleared). The stage keeps
 * them up to date when it gets them, so that each run clears only the pairs earlier runs wrote (about 50 KB per
 * record otherwise). ORB_CAPACITY, the default, means not known.
 */
struct RecordExtents {
    int32_t filteredPairs = ORB_CAPACITY;
    int32_t ransacedPairs = ORB_CAPACITY;
};

/* The pairs of `orb` that may be nonzero, given its extent: ORB_CAPACITY when its count cannot be trusted. */
int32_t PairsToClear(const OrbInfo &orb, int32_t extent);

/* The records the stage writes; all pairs in matching-image pixels. */
struct RansacRecords {
    OrbInfo *matcherOrb;  /* every converted row, in row order */
    OrbInfo *filteredOrb; /* pairs kept by the filter chain; written only when the chain runs */
    OrbInfo *ransacedOrb; /* inliers of the accepted homography, in the order of the verified record */
    double *homography;   /* HOMOGRAPHY_SIZE values row-major; left as the caller set them when no model is accepted */
    RecordExtents *extents; /* of filteredOrb and ransacedOrb, kept up to date; null: not known, clear them whole */
};

/* The stage's path: the pair counts chose it, and it fixes the threshold. */
enum class RansacPath : unsigned char {
    NOT_RUN,        /* the stage did not run this frame */
    DIRECT,         /* fewer converted pairs than directPathLimit: no filter chain, the lenient threshold */
    FILTER_STRICT,  /* filter chain, then strictMinPairs or more filtered pairs: the strict threshold */
    FILTER_LENIENT, /* filter chain, then fewer filtered pairs: the lenient threshold */
};

/* What one run of the stage decided. */
struct RansacStageRecord {
    RansacPath path;
    int32_t converted;                  /* host rows converted into pairs */
    int32_t directPathLimit;            /* fewer converted pairs took the direct path */
    FilterRecord filter;                /* the filter chain's run; ran is false on the direct path */
    int32_t strictMinPairs;             /* filtered pairs from which the strict threshold applied */
    double threshold;                   /* reprojection threshold used, matching-image pixels */
    int budget;                         /* iteration budget given to the estimator */
    RansacSearch search;                /* iterations run, the final budget, the accepted model's inliers (0: none) */
    int32_t inliers;                    /* verified pairs kept */
    double homography[HOMOGRAPHY_SIZE]; /* the software homography after the stage, row-major */
    unsigned long long elapsedMicros;   /* the stage's time as its log line prints it, microseconds */
};

/*
 * The stage proper: converts the rows of `in`, appending each row's descriptor distance to `distances`, picks the
 * path and the threshold, and verifies; a large set goes through the filter chain (FilterOrb) on `filterInputs`
 * first, which clears the filtered record (only its extent's pairs, when records.extents is given). The path's pair
 * counts come from `filterTuning`, budget and thresholds from `ransacTuning`. Logs the path's line ("soft ransac
 * ...", "filter and hard/soft ransac ...").
 */
RansacStageRecord FilterByRansac(const FovParamIn &in, const RansacRecords &records, std::vector<double> distances,
                                 const FilterInputs &filterInputs, const FilterTuning &filterTuning,
                                 const RansacTuning &ransacTuning);

/*
 * The stage as the matching pass runs it: the homography set to all zeros and the filtered and verified records
 * cleared (every byte reads zero; with records.extents only their extents' pairs are written), so that a frame
 * without an accepted model leaves them so; then the stage with an empty distance list, and a line with its
 * duration in microseconds and the homography.
 */
RansacStageRecord RunRansacStage(const FovParamIn &in, const RansacRecords &records, const FilterInputs &filterInputs,
                                 const FilterTuning &filterTuning, const RansacTuning &ransacTuning);

} // namespace HalCamera

#endif // ALGO_RANSAC_STAGE_H
