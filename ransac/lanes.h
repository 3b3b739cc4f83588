// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Vector types of the estimator: two double lanes map onto SSE2 and NEON registers, four onto AVX registers.
 *
 * The build uses GCC and Clang only, whose vector extension gives per-lane IEEE arithmetic: every lane rounds like
 * the scalar operation, so vector and scalar code give the same bits.
 */
#ifndef RANSAC_LANES_H
#define RANSAC_LANES_H

namespace HalCamera {

using Lanes2 = double __attribute__((vector_size(2 * sizeof(double))));
using Lanes4 = double __attribute__((vector_size(4 * sizeof(double))));
using Bytes2 = unsigned char __attribute__((vector_size(2)));
using Bytes4 = unsigned char __attribute__((vector_size(4)));

} // namespace HalCamera

#endif // RANSAC_LANES_H
