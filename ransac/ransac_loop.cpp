// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The search loop of the homography RANSAC with its adaptive iteration budget.
 *
 * Deterministic: the random state starts from the same seed in every search, so identical pairs, budget and
 * threshold give identical results. No heap memory: the candidate and the masks live on the stack or in the caller.
 */
#include "ransac/homography_ransac.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace HalCamera {
namespace {

/* Budget update: confidence 0.995 that some sample of the budget holds only inliers. */
constexpr double LOG_FAILURE_CHANCE = 5.298317366548035;              /* -ln(1 - 0.995) */
constexpr double SMALLEST_MISS_CHANCE = static_cast<double>(FLT_MIN); /* 2^-126: below it the budget drops to 0 */
constexpr double ROUND_HALF = 0.5;

} // namespace

/*
 * Budget B = ln(1 - 0.995) / ln(1 - (1 - eps)^4), eps the outlier share, rounded to nearest. The fourth power is two
 * squarings, (p * p) * (p * p), so that only ln comes from the math library. Over every pair count 4 .. 1600 and
 * inlier count 4 .. pairs - 1 the rounded budget is the same with ((p * p) * p) * p or pow(p, 4), and when ln is off
 * by up to 3 units in the last place, so a different library's ln cannot change it.
 */
int UpdateRansacBudget(int budget, int32_t pairs, int32_t inliers)
{
    if (pairs < 1) {
        return budget;
    }
    const double outlierShare =
        std::min(std::max(static_cast<double>(pairs - inliers) / static_cast<double>(pairs), 0.0), 1.0);
    const double inlierShare = 1.0 - outlierShare;
    const double squared = inlierShare * inlierShare;
    const double missChance = 1.0 - squared * squared;
    if (missChance < SMALLEST_MISS_CHANCE) {
        return 0;
    }
    const double logMiss = std::log(missChance);
    if (logMiss < 0.0 && static_cast<double>(budget) * -logMiss > LOG_FAILURE_CHANCE) {
        /* The rounded value never exceeds the old budget; the test keeps the conversion within int. */
        const double needed = -LOG_FAILURE_CHANCE / logMiss + ROUND_HALF;
        if (needed < static_cast<double>(budget)) {
            return static_cast<int>(needed);
        }
    }
    return budget;
}

/*
 * A candidate's count stops once it can no longer beat the best one (such a candidate is rejected either way).
 * Every candidate's verdicts go, a bit per pair, to one of two scratch sets, whose roles swap when a candidate is
 * accepted, so the accepted model's verdicts are at hand without scoring it again; they become the mask once, at
 * the end.
 */
RansacSearch FindHomoByRansac(double *homography, unsigned char *mask, OrbInfo &pairs, int iterations, double threshold)
{
    RansacSearch search {0, iterations, 0};
    if (iterations < 1) {
        return search;
    }
    const double thresholdSquared = threshold * threshold;
    const int32_t count = ValidPairs(pairs);
    const InlierKernel kernel = FastestKernel();
    uint64_t randomState = RANSAC_SEED;
    int32_t bestInliers = 0;
    int budget = iterations;
    uint64_t verdicts[2][VERDICT_WORDS]; /* every verdict of the accepted candidate is written */
    int32_t scratch = 0;                 /* the verdicts the next candidate is scored into */
    for (int i = 0; i < budget; ++i) {
        double candidate[HOMOGRAPHY_SIZE];
        if (RunRANSAC(pairs, &randomState, candidate) != 0) {
            break;
        }
        ++search.iterations;
        const ScoreModel score = MakeScoreModel(candidate, thresholdSquared, bestInliers);
        const int32_t inliers = CountCandidateInliers(kernel, score, pairs, count, verdicts[scratch]);
        if (inliers > bestInliers && inliers >= RANSAC_SAMPLE_SIZE) {
            budget = UpdateRansacBudget(budget, count, inliers);
            std::copy_n(candidate, HOMOGRAPHY_SIZE, homography);
            bestInliers = inliers;
            scratch = 1 - scratch;
        }
    }
    if (bestInliers > 0) {
        ExpandVerdicts(verdicts[1 - scratch], count, mask);
    }
    search.finalBudget = budget;
    search.inliers = bestInliers;
    return search;
}

} // namespace HalCamera
