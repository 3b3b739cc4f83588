// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The host's keypoint coordinates: unsigned fixed point with 7 fractional bits, 1/128 of a matching-image pixel.
 */
#ifndef BASE_FIXED_POINT_H
#define BASE_FIXED_POINT_H

#include <cstdint>

namespace HalCamera {

/* Fixed-point units per matching-image pixel. */
constexpr int32_t FIXED_POINT_UNITS = 128;
/* Matching-image pixels per fixed-point unit: a power of two, so multiplying by it is exact in double. */
constexpr double PIXELS_PER_FIXED_POINT_UNIT = 1.0 / FIXED_POINT_UNITS;

static_assert(PIXELS_PER_FIXED_POINT_UNIT == 0.0078125, "1/128 is exact in double");

} // namespace HalCamera

#endif // BASE_FIXED_POINT_H
