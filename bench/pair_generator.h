/*
 * Synthetic match pairs and host frames for the benchmarks: a known homography, 0.7-pixel Gaussian noise on the
 * inliers' second points, and a chosen share of outliers, from a fixed seed.
 *
 * Coordinates are matching-image pixels (640 x 480); host rows carry them in 1/128-pixel fixed point.
 */
#ifndef BENCH_PAIR_GENERATOR_H
#define BENCH_PAIR_GENERATOR_H

#include <cstdint>
#include <memory>
#include <vector>

#include "interface/fov_param.h"
#include "match/orb_info.h"

namespace TreskBench {

constexpr double IMAGE_WIDTH = 640.0;  /* matching-image pixels */
constexpr double IMAGE_HEIGHT = 480.0; /* matching-image pixels */
constexpr double NOISE_SIGMA = 0.7;    /* standard deviation of the inliers' noise per axis, pixels */
constexpr uint64_t PAIR_SEED = 20240601;
constexpr int32_t TYPICAL_ROWS = 600; /* rows of the ordinary frame */

/* The homography every synthetic pair set is drawn from: near identity, as between two aligned matching images. */
extern const double TRUE_HOMOGRAPHY[9];

struct PairSet {
    std::unique_ptr<HalCamera::OrbInfo> orb; /* about 51 KB, so on the heap */
    std::vector<double> distances;           /* descriptor distance per pair, host units */
    int32_t inliers = 0;
};

/*
 * The first `count` of `generated` pairs (both at most ORB_CAPACITY; `generated` 0 means `count`), `outlierPercent`
 * of the generated pairs outliers at random positions. Prefixes of one set share its statistics, so sizes compare.
 */
PairSet MakePairs(int32_t count, int32_t outlierPercent, uint64_t seed, int32_t generated = 0);

/* Projection with the full matrix, h8 included, in double precision. */
void Project(const double *h, double x, double y, double &outX, double &outY);

/* Distance in matching-image pixels between the image centre projected by `h` and by the true homography. */
double CentreError(const double *h);

/*
 * A main (crop camera) to tele frame as the host passes it to Process: 4000 x 3000 and 3264 x 2448 sensors with
 * centred crops, preview 1920 x 1080, 640 x 480 matching images, switch in progress, software result requested.
 * The rows come from `pairs`; the matcher only has to report success.
 */
std::unique_ptr<HalCamera::FovParamIn> MakeFrame(const PairSet &pairs);

/*
 * The rows of a frame whose filtered pairs keep too few inliers for the budget to shrink: every estimator call
 * runs all 200 iterations. The first `count` rows (151 or more, so the filter chain runs) of one 1600-row frame.
 */
PairSet MakeWorstCaseRows(int32_t count);

/* The rows of an ordinary frame: 600 rows, one in five a wrong match. */
PairSet MakeTypicalRows();

} // namespace TreskBench

#endif // BENCH_PAIR_GENERATOR_H
