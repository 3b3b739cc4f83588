// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Resampling of the scene through a camera's window and the camera's look.
 */
#include "tools/sim/sim_render.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace TreskTools {
namespace {

// Renders a camera's view by resampling the scene, then applying blur, tone curve and seeded noise
// in that order, so the noise is neither smoothed by the blur nor bent by the curve.
constexpr double MAX_GREY = 255.0;
constexpr int LUT_SIZE = 256;

cv::Mat ToneCurve(const CameraLook &look)
{
    cv::Mat lut(1, LUT_SIZE, CV_8U);
    for (int i = 0; i < LUT_SIZE; ++i) {
        // Clipped before the power: with gain 1.12, inputs from 228 up all become 1.0.
        const double linear = std::min(1.0, look.gain * i / MAX_GREY);
        lut.at<uint8_t>(0, i) = cv::saturate_cast<uint8_t>(MAX_GREY * std::pow(linear, look.gamma));
    }
    return lut;
}

} // namespace

cv::Mat RenderMatchingImage(const cv::Mat &scene, const cv::Matx23d &imageToScene, cv::Size size,
                            const CameraLook &look, uint64_t seed)
{
    cv::Mat sampled;
    // WARP_INVERSE_MAP makes OpenCV use the matrix as given, from output pixel to scene, instead
    // of inverting it first.
    cv::warpAffine(scene, sampled, cv::Mat(imageToScene), size, cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REFLECT);
    if (look.blurSigma > 0.0) {
        cv::GaussianBlur(sampled, sampled, cv::Size(0, 0), look.blurSigma);
    }
    cv::Mat toned;
    cv::LUT(sampled, ToneCurve(look), toned);
    // Signed, so negative noise survives the addition; convertTo then saturates the sum to 0..255.
    cv::Mat noise(size, CV_16S);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, look.noiseSigma);
    cv::Mat noisy;
    cv::add(toned, noise, noisy, cv::noArray(), CV_16S);
    cv::Mat out;
    noisy.convertTo(out, CV_8U);
    return out;
}

} // namespace TreskTools
