// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Exact-bit helpers of the golden checks: the hex of a value's bits and a 64-bit FNV-1a hash of bytes.
 */
#ifndef TESTKIT_BIT_HASH_H
#define TESTKIT_BIT_HASH_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace TreskTest {

/* "0x" and the 16 (double) or 8 (float) hex digits of the value's bits. */
std::string Hex(double value);
std::string Hex(float value);

/* The FNV-1a start value. */
constexpr uint64_t FNV_OFFSET = 14695981039346656037ULL;

/* 64-bit FNV-1a of a byte range, continuing from `hash` (FNV_OFFSET for a new hash). */
uint64_t Fnv1a(const void *data, size_t size, uint64_t hash = FNV_OFFSET);

} // namespace TreskTest

#endif // TESTKIT_BIT_HASH_H
