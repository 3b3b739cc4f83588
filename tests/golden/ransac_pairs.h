// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Generator of match pairs from a known homography, with outliers, for the estimator and stage tests.
 *
 * Only std::mt19937 (whose output sequence is fixed by the language) and explicit double arithmetic are used, so
 * the pairs are bit-identical on every architecture and can feed golden results.
 *
 * It is not the shared generator of testkit/synthetic_pairs.h, and its names differ on purpose: it writes the match
 * record in matching-image pixels directly, with a truth mask, keeps only first points whose projection stays inside
 * the image margin, and follows its own main-to-tele homography. The estimator's golden results
 * (ransac_golden_data.h) are pinned to the bits of exactly these pairs.
 */
#ifndef TESTS_GOLDEN_RANSAC_PAIRS_H
#define TESTS_GOLDEN_RANSAC_PAIRS_H

#include <cmath>
#include <cstdint>
#include <random>

#include "base/fixed_point.h"
#include "pairs/orb_info.h"

namespace RansacTest {

constexpr double IMAGE_WIDTH = 640.0;  /* matching-image pixels */
constexpr double IMAGE_HEIGHT = 480.0; /* matching-image pixels */
constexpr double IMAGE_MARGIN = 20.0;  /* first points keep this distance from the image edge, pixels */
constexpr double UNITS_PER_PIXEL = HalCamera::FIXED_POINT_UNITS; /* the host grid: 1/128 pixel */
constexpr double OUTLIER_MIN_ERROR = 20.0;             /* pixels between an outlier's second point and the projection */
constexpr double MT_OUTPUT_SCALE = 1.0 / 4294967296.0; /* 2^-32: one mt19937 output onto [0, 1) */

/* Main to tele: scale about 1.2, a slight rotation and shear, a shift and a little perspective. */
constexpr double MAIN_TELE_HOMOGRAPHY[9] = {1.21, 0.015, -40.5, -0.012, 1.19, -30.25, 2.0e-5, -1.5e-5, 1.0};

/* What MakePairs draws. */
struct PairSpec {
    int32_t count;
    int32_t outliers; /* spread evenly over the pairs */
    uint32_t seed;
    double noise; /* inlier second points move by up to this much per axis, pixels */
};

/* Uniform in [low, high) from one 32-bit output. */
inline double Uniform(std::mt19937 &rng, double low, double high)
{
    return low + (high - low) * (static_cast<double>(rng()) * MT_OUTPUT_SCALE);
}

/* The estimator's projection: w = 1 / (h6 x + h7 y + 1), h8 taken as 1. */
inline void EstimatorProject(const double *h, double x, double y, double &px, double &py)
{
    const double w = 1.0 / (h[6] * x + h[7] * y + 1.0);
    px = (h[2] + (h[0] * x + h[1] * y)) * w;
    py = (h[5] + (h[3] * x + h[4] * y)) * w;
}

/* Rounds down to the host's 1/128-pixel grid. */
inline double Quantise(double pixels)
{
    return std::floor(pixels * UNITS_PER_PIXEL) / UNITS_PER_PIXEL;
}

/* Both points of a pair lie in the image, IMAGE_MARGIN away from its edges, as the host's keypoints do. */
inline bool InsideMargin(double x, double y)
{
    return x >= IMAGE_MARGIN && x <= IMAGE_WIDTH - IMAGE_MARGIN && y >= IMAGE_MARGIN &&
           y <= IMAGE_HEIGHT - IMAGE_MARGIN;
}

inline bool IsOutlierSlot(int32_t i, const PairSpec &pairs)
{
    return ((i + 1) * pairs.outliers) / pairs.count != (i * pairs.outliers) / pairs.count;
}

/* A second point anywhere in the image, at least OUTLIER_MIN_ERROR from (px, py). */
inline void DrawOutlier(std::mt19937 &rng, double px, double py, double &x, double &y)
{
    do {
        x = Quantise(Uniform(rng, 0.0, IMAGE_WIDTH));
        y = Quantise(Uniform(rng, 0.0, IMAGE_HEIGHT));
    } while ((x - px) * (x - px) + (y - py) * (y - py) < OUTLIER_MIN_ERROR * OUTLIER_MIN_ERROR);
}

/*
 * Fills `orb` with pairs.count pairs (at most the record's capacity): first points uniform among those whose
 * projection under `truth` also lies inside the image margin, second points that projection plus noise (at most
 * IMAGE_MARGIN), or an outlier anywhere in the image. All coordinates lie on the 1/128-pixel grid.
 * truthMask[i] is 1 for an inlier and 0 for an outlier.
 */
inline void MakePairs(HalCamera::OrbInfo &orb, unsigned char *truthMask, const double *truth, const PairSpec &pairs)
{
    std::mt19937 rng(pairs.seed);
    orb.matchNum = pairs.count;
    for (int32_t i = 0; i < pairs.count; ++i) {
        double x = 0.0;
        double y = 0.0;
        double px = 0.0;
        double py = 0.0;
        do {
            x = Quantise(Uniform(rng, IMAGE_MARGIN, IMAGE_WIDTH - IMAGE_MARGIN));
            y = Quantise(Uniform(rng, IMAGE_MARGIN, IMAGE_HEIGHT - IMAGE_MARGIN));
            EstimatorProject(truth, x, y, px, py);
        } while (!InsideMargin(px, py));
        orb.srcX[i] = x;
        orb.srcY[i] = y;
        const bool outlier = IsOutlierSlot(i, pairs);
        truthMask[i] = outlier ? 0 : 1;
        if (outlier) {
            DrawOutlier(rng, px, py, orb.dstX[i], orb.dstY[i]);
        } else {
            orb.dstX[i] = Quantise(px + Uniform(rng, -pairs.noise, pairs.noise));
            orb.dstY[i] = Quantise(py + Uniform(rng, -pairs.noise, pairs.noise));
        }
    }
}

} // namespace RansacTest

#endif // TESTS_GOLDEN_RANSAC_PAIRS_H
