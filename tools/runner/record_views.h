// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The host record's matching images and keypoint coordinates in the tools' own types, both ways: an 8-bit image laid
 * into rows of a stride as the host hands it over and seen back as an OpenCV image, and the rows' 1/128-pixel fixed
 * point as matching-image pixels and back.
 */
#ifndef TOOLS_RUNNER_RECORD_VIEWS_H
#define TOOLS_RUNNER_RECORD_VIEWS_H

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "interface/fov_param.h"

namespace TreskTools {

/* Copies an 8-bit image into rows of `stride` bytes; padding bytes hold a fixed pattern. */
std::vector<uint8_t> ToStridedBuffer(const cv::Mat &image, int32_t stride);

/* The image in a buffer of `height` rows of `stride` bytes, `width` of them pixels (a view, not a copy). */
cv::Mat ViewStrided(const uint8_t *buffer, int32_t width, int32_t height, int32_t stride);

/* The camera's matching image as the record describes it (a view, not a copy); empty when it has no buffer. */
cv::Mat MatchingImageView(const HalCamera::CamParam &cam);

/* The pixel coordinate of a 1/128-pixel fixed-point value. */
double FixedToPixel(uint32_t value);
/* A non-negative pixel coordinate in 1/128 pixel, rounded to nearest. */
uint32_t PixelToFixed(double value);

} // namespace TreskTools

#endif // TOOLS_RUNNER_RECORD_VIEWS_H
