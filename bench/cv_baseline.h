// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The obvious alternative on the same pairs: cv::findHomography with its robust methods.
 */
#ifndef BENCH_CV_BASELINE_H
#define BENCH_CV_BASELINE_H

#include <vector>

#include <opencv2/core.hpp>

#include "pairs/orb_info.h"

namespace TreskBench {

enum class CvMethod { RANSAC, RHO, USAC_FAST, USAC_MAGSAC };

const char *CvMethodName(CvMethod method);

/* The pairs of a record as the point lists cv::findHomography takes (single precision, as it works internally). */
struct CvPoints {
    std::vector<cv::Point2f> src;
    std::vector<cv::Point2f> dst;
};

CvPoints ToCvPoints(const HalCamera::OrbInfo &pairs);

/*
 * cv::findHomography with reprojection threshold `threshold` pixels, at most 200 iterations and confidence 0.995;
 * the 3 x 3 result, row-major, into `h` (all zero when OpenCV finds none). Returns the inlier count of its mask.
 */
int FindCvHomography(const CvPoints &points, CvMethod method, double threshold, double *h);

} // namespace TreskBench

#endif // BENCH_CV_BASELINE_H
