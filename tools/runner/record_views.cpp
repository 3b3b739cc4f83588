// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The record's buffers and fixed-point coordinates as the tools handle them.
 */
#include "tools/runner/record_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fixed_point.h"

namespace TreskTools {
namespace {

constexpr uint8_t PAD_PATTERN = 0xA5; /* row padding, never image content */

} // namespace

// Expects one byte per pixel and a stride of at least the image width, or rows would overlap and
// the last copy would overrun. A width of 640 with stride 704 leaves 64 pattern bytes per row.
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
    // cv::Mat takes a non-const pointer, hence the cast; writing through the view would change the
    // caller's buffer, which must outlive it.
    return cv::Mat(height, width, CV_8U, const_cast<uint8_t *>(buffer), static_cast<size_t>(stride));
}

cv::Mat MatchingImageView(const HalCamera::CamParam &cam)
{
    if (cam.dmapBuf == nullptr) {
        return cv::Mat();
    }
    return ViewStrided(cam.dmapBuf, static_cast<int32_t>(cam.dmapWidth), static_cast<int32_t>(cam.dmapHeight),
                       static_cast<int32_t>(cam.dmapStride));
}

double FixedToPixel(uint32_t value)
{
    return static_cast<double>(value) / HalCamera::FIXED_POINT_UNITS;
}

uint32_t PixelToFixed(double value)
{
    // Negative values are clamped before the unsigned cast, so -0.3 gives 0. 10.004 scales to
    // 1280.512 and rounds to 1281.
    return static_cast<uint32_t>(std::lround(std::max(0.0, value) * HalCamera::FIXED_POINT_UNITS));
}

} // namespace TreskTools
