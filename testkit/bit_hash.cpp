// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "testkit/bit_hash.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace TreskTest {
namespace {

// Turns values into forms that compare bit for bit: a floating-point number becomes the hex text
// of its bits, and a byte range becomes a 64-bit hash that can seed the next call.
constexpr uint64_t FNV_PRIME = 1099511628211ULL;

} // namespace

std::string Hex(double value)
{
    uint64_t bits = 0;
    // Copying the bytes avoids an aliasing violation and any rounding, so 0.0 and -0.0 give
    // different text.
    std::memcpy(&bits, &value, sizeof(bits));
    char text[24];
    (void)std::snprintf(text, sizeof(text), "0x%016" PRIx64, bits);
    return text;
}

std::string Hex(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    char text[16];
    (void)std::snprintf(text, sizeof(text), "0x%08" PRIx32, bits);
    return text;
}

uint64_t Fnv1a(const void *data, size_t size, uint64_t hash)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i) {
        // XOR before multiply is the FNV-1a order; the unsigned product wraps modulo 2^64.
        hash = (hash ^ bytes[i]) * FNV_PRIME;
    }
    return hash;
}

} // namespace TreskTest
