// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * ORB matching of the two matching images and the host's homographies.
 */
#include "tools/sim/host_matcher.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/calib3d.hpp>

#include "tools/runner/record_views.h"

namespace TreskTools {
namespace {

constexpr int ORB_FEATURES = 2000;
constexpr float ORB_SCALE_STEP = 1.2f;
constexpr int ORB_LEVELS = 8;
constexpr int ORB_EDGE = 31; /* pixels, also the descriptor patch size */
constexpr int ORB_FIRST_LEVEL = 0;
// With two points per comparison each descriptor element is one bit, which is what the plain
// Hamming norm in MatchRows expects. Values of 3 or 4 would need NORM_HAMMING2 there.
constexpr int ORB_WTA_K = 2;                  /* points compared per descriptor element */
constexpr int ORB_FAST_THRESHOLD = 12;        /* grey levels; the rendered scenes are soft */
// Largest reprojection error of an inlier. The fits map reference points to crop points, so it is
// measured in the crop camera's image.
constexpr double HOST_RANSAC_THRESHOLD = 3.0; /* matching-image pixels */
constexpr int HOST_RANSAC_ITERATIONS = 2000;
constexpr double HOST_RANSAC_CONFIDENCE = 0.995;
// A homography has eight degrees of freedom and each point pair gives two equations, so four pairs
// are the minimum.
constexpr size_t MIN_HOMOGRAPHY_ROWS = 4;
constexpr size_t MIN_CENTRE_ROWS = 20; /* fewer central rows: matCenter repeats homoMatrix */
constexpr int MATRIX_SIZE = 9;

// Row i of the descriptors belongs to points[i]; Match relies on this when it turns match indices
// into coordinates.
struct Features {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
};

Features Detect(cv::ORB &orb, const HalCamera::CamParam &cam)
{
    Features f;
    orb.detectAndCompute(MatchingImageView(cam), cv::noArray(), f.points, f.descriptors);
    return f;
}

/* Cross-checked matches, best distance first (ties in query order), at most the table's capacity. */
std::vector<cv::DMatch> MatchRows(const Features &ref, const Features &crop)
{
    std::vector<cv::DMatch> matches;
    // An image without keypoints has no descriptors. The empty result makes Match report zero rows
    // and fail.
    if (ref.descriptors.empty() || crop.descriptors.empty()) {
        return matches;
    }
    // The reference is the query side and the crop the train side, which fixes the point order in
    // kpPairs. Cross-checking lets a keypoint appear in one row at most.
    cv::BFMatcher(cv::NORM_HAMMING, true).match(ref.descriptors, crop.descriptors, matches);
    // Sorting comes before the cut below so that the worst rows are the ones dropped. Stability
    // keeps equal distances in a repeatable order.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const cv::DMatch &a, const cv::DMatch &b) { return a.distance < b.distance; });
    // ORB may yield up to 2000 features, more than the table holds. Match writes one table row per
    // match without a further bounds test, so this cap must stay.
    if (matches.size() > HalCamera::KP_PAIR_CAPACITY) {
        matches.resize(HalCamera::KP_PAIR_CAPACITY);
    }
    return matches;
}

void CopyMatrix(const cv::Mat &h, double *out)
{
    // Flattens the 3x3 matrix row by row: i = 5 reads row 1, column 2. The matrix must be
    // non-empty and hold doubles, as findHomography returns it.
    for (int i = 0; i < MATRIX_SIZE; ++i) {
        out[i] = h.at<double>(i / 3, i % 3);
    }
}

/* Homography of the rows whose reference point lies in the central half of the image, or `all` when too few. */
cv::Mat CentreHomography(const std::vector<cv::Point2f> &refPts, const std::vector<cv::Point2f> &cropPts, cv::Size size,
                         const cv::Mat &all)
{
    std::vector<cv::Point2f> src;
    std::vector<cv::Point2f> dst;
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    // For a 640x480 image this spans x from 160 up to but not including 480, and y from 120 up to
    // but not including 360.
    const cv::Rect2f centre(w * 0.25f, h * 0.25f, w * 0.5f, h * 0.5f);
    for (size_t i = 0; i < refPts.size(); ++i) {
        // Only the reference point is tested. Its crop partner is taken wherever it lies, so src
        // and dst stay paired by index.
        if (centre.contains(refPts[i])) {
            src.push_back(refPts[i]);
            dst.push_back(cropPts[i]);
        }
    }
    if (src.size() < MIN_CENTRE_ROWS) {
        return all;
    }
    cv::Mat fit = cv::findHomography(src, dst, cv::RANSAC, HOST_RANSAC_THRESHOLD, cv::noArray(), HOST_RANSAC_ITERATIONS,
                                     HOST_RANSAC_CONFIDENCE);
    // RANSAC can end without a model even with enough rows; falling back to the full fit ensures
    // that CopyMatrix gets a filled matrix.
    return fit.empty() ? all : fit;
}

} // namespace

OrbHostMatcher::OrbHostMatcher()
    : orb_(cv::ORB::create(ORB_FEATURES, ORB_SCALE_STEP, ORB_LEVELS, ORB_EDGE, ORB_FIRST_LEVEL, ORB_WTA_K,
                           cv::ORB::HARRIS_SCORE, ORB_EDGE, ORB_FAST_THRESHOLD))
{
}

std::function<int(HalCamera::FovParamIn *)> OrbHostMatcher::Callback()
{
    return [this](HalCamera::FovParamIn *in) { return Match(in); };
}

int OrbHostMatcher::Match(HalCamera::FovParamIn *in)
{
    // Counted before the checks, so refused calls are included.
    ++calls_;
    // curIsCrop alone decides the roles: when it is 0, targetCam is the crop camera and curCam the
    // reference.
    const HalCamera::CamParam &crop = in->curIsCrop != 0 ? in->curCam : in->targetCam;
    const HalCamera::CamParam &ref = in->curIsCrop != 0 ? in->targetCam : in->curCam;
    // Equal sizes matter later too, as the central region for reference points is computed from
    // the crop image's size. A pair refused here leaves the output fields untouched.
    if (crop.dmapWidth != ref.dmapWidth || crop.dmapHeight != ref.dmapHeight || crop.dmapBuf == nullptr ||
        ref.dmapBuf == nullptr) {
        return -1;
    }
    const Features refFeatures = Detect(*orb_, ref);
    const Features cropFeatures = Detect(*orb_, crop);
    const std::vector<cv::DMatch> matches = MatchRows(refFeatures, cropFeatures);
    std::vector<cv::Point2f> refPts;
    std::vector<cv::Point2f> cropPts;
    for (const cv::DMatch &m : matches) {
        const cv::Point2f first = refFeatures.points[static_cast<size_t>(m.queryIdx)].pt;
        const cv::Point2f second = cropFeatures.points[static_cast<size_t>(m.trainIdx)].pt;
        // refPts.size() is the next free row because the push_back follows the write; table rows
        // and both point vectors therefore share one index.
        in->kpPairs[refPts.size()] = {PixelToFixed(first.x), PixelToFixed(first.y), PixelToFixed(second.x),
                                      PixelToFixed(second.y), static_cast<uint32_t>(std::lround(m.distance))};
        refPts.push_back(first);
        cropPts.push_back(second);
    }
    // Set before the row count is tested, so a call that fails for too few rows still reports how
    // many it found.
    in->matchedKpsNum = static_cast<uint32_t>(refPts.size());
    if (refPts.size() < MIN_HOMOGRAPHY_ROWS) {
        return -1;
    }
    cv::Mat inliers;
    const cv::Mat h = cv::findHomography(refPts, cropPts, cv::RANSAC, HOST_RANSAC_THRESHOLD, inliers,
                                         HOST_RANSAC_ITERATIONS, HOST_RANSAC_CONFIDENCE);
    // Enough rows do not guarantee a fit. Returning here leaves all three matrices and
    // matchedPointsNum as they were, although kpPairs is already filled.
    if (h.empty()) {
        return -1;
    }
    CopyMatrix(h, in->homoMatrix);
    CopyMatrix(h, in->retMatrix);
    const cv::Size size(static_cast<int>(crop.dmapWidth), static_cast<int>(crop.dmapHeight));
    CopyMatrix(CentreHomography(refPts, cropPts, size, h), in->matCenter);
    in->matchedPointsNum = static_cast<uint32_t>(cv::countNonZero(inliers));
    return 0;
}

} // namespace TreskTools
