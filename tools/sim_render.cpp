/*
 * Resampling of the scene through a camera's window and the camera's look.
 */
#include "sim_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

namespace TreskTools {
namespace {

// Resamples a camera's view out of the scene, blurs it, applies the tone curve through a lookup
// table and adds seeded noise, giving an 8-bit image. Two helpers then lay such an image into rows
// of a chosen stride and wrap a strided buffer as an image again without copying.
constexpr double MAX_GREY = 255.0;
constexpr int LUT_SIZE = 256;
constexpr uint8_t PAD_PATTERN = 0xA5; /* row padding, never image content */

cv::Mat ToneCurve(const CameraLook &look)
{
    cv::Mat lut(1, LUT_SIZE, CV_8U);
    for (int i = 0; i < LUT_SIZE; ++i) {
        // Clipping before the power holds the curve at white: with gain 1.12, inputs from 228 up
        // (1.12 * 228 / 255 > 1) all give 255.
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
    cv::warpAffine(scene, sampled, cv::Mat(imageToScene), size, cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REFLECT);
    if (look.blurSigma > 0.0) {
        cv::GaussianBlur(sampled, sampled, cv::Size(0, 0), look.blurSigma);
    }
    cv::Mat toned;
    cv::LUT(sampled, ToneCurve(look), toned);
    // Signed 16-bit holds negative noise and sums outside 0 to 255; the final conversion to 8 bits
    // clamps them.
    cv::Mat noise(size, CV_16S);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, look.noiseSigma);
    cv::Mat noisy;
    cv::add(toned, noise, noisy, cv::noArray(), CV_16S);
    cv::Mat out;
    noisy.convertTo(out, CV_8U);
    return out;
}

std::vector<uint8_t> ToStridedBuffer(const cv::Mat &image, int32_t stride)
{
    std::vector<uint8_t> buffer(static_cast<size_t>(image.rows) * static_cast<size_t>(stride), PAD_PATTERN);
    for (int y = 0; y < image.rows; ++y) {
        std::memcpy(buffer.data() + static_cast<size_t>(y) * static_cast<size_t>(stride), image.ptr<uint8_t>(y),
                    static_cast<size_t>(image.cols));
    }
    return buffer;
}

cv::Mat ViewStrided(const uint8_t *buffer, int32_t width, int32_t height, int32_t stride)
{
    // The const_cast only satisfies cv::Mat's constructor: treat the view as read-only, and keep
    // the buffer alive as long as it is used.
    return cv::Mat(height, width, CV_8U, const_cast<uint8_t *>(buffer), static_cast<size_t>(stride));
}

} // namespace TreskTools
