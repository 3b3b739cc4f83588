// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * cv::findHomography calls with the estimator's budget, threshold and confidence.
 */
#include "cv_baseline.h"

#include <opencv2/calib3d.hpp>

namespace TreskBench {
namespace {

// Must stay equal to ITERATION_BUDGET in bench_cases.h, or the two searches are compared with
// different budgets.
constexpr int MAX_ITERATIONS = 200;
constexpr double CONFIDENCE = 0.995;
constexpr int MATRIX_SIZE = 9;
constexpr int MATRIX_COLS = 3;

int MethodFlag(CvMethod method)
{
    switch (method) {
        case CvMethod::RHO:
            return cv::RHO;
        case CvMethod::USAC_FAST:
            return cv::USAC_FAST;
        case CvMethod::USAC_MAGSAC:
            return cv::USAC_MAGSAC;
        case CvMethod::RANSAC:
        // A value outside the enumerators is treated as plain RANSAC, here and in CvMethodName, so
        // name and method still agree.
        default:
            return cv::RANSAC;
    }
}

} // namespace

const char *CvMethodName(CvMethod method)
{
    switch (method) {
        case CvMethod::RHO:
            return "cv_rho";
        case CvMethod::USAC_FAST:
            return "cv_usac_fast";
        case CvMethod::USAC_MAGSAC:
            return "cv_magsac";
        case CvMethod::RANSAC:
        default:
            return "cv_ransac";
    }
}

CvPoints ToCvPoints(const HalCamera::OrbInfo &pairs)
{
    CvPoints points;
    // Only the valid pairs are copied, and src and dst grow together, so index k stays one pair in
    // both lists.
    for (int32_t k = 0; k < HalCamera::ValidPairs(pairs); ++k) {
        points.src.emplace_back(static_cast<float>(pairs.srcX[k]), static_cast<float>(pairs.srcY[k]));
        points.dst.emplace_back(static_cast<float>(pairs.dstX[k]), static_cast<float>(pairs.dstY[k]));
    }
    return points;
}

int FindCvHomography(const CvPoints &points, CvMethod method, double threshold, double *h)
{
    std::vector<unsigned char> mask;
    const cv::Mat result =
        cv::findHomography(points.src, points.dst, MethodFlag(method), threshold, mask, MAX_ITERATIONS, CONFIDENCE);
    for (int i = 0; i < MATRIX_SIZE; ++i) {
        // Index 5 reads row 1, column 2. findHomography returns doubles, so the element type must
        // be double. The empty test comes first because an empty matrix has no elements to read.
        h[i] = result.empty() ? 0.0 : result.at<double>(i / MATRIX_COLS, i % MATRIX_COLS);
    }
    // OpenCV marks inliers with nonzero mask entries; without a model the count is 0.
    return result.empty() ? 0 : cv::countNonZero(mask);
}

} // namespace TreskBench
