// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host bounds-checking memory and formatting functions.
 */
#include "securec.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Arguments are checked before the C library touches memory, so a refused memset_s or memcpy_s
// leaves the destination unchanged, whereas a failed sprintf_s leaves an empty string wherever the
// destination itself is usable.
bool DestinationValid(const void *dest, size_t destMax)
{
    return dest != nullptr && destMax != 0 && destMax <= SECUREC_MEM_MAX_LEN;
}

bool Overlap(const void *dest, const void *src, size_t count)
{
    auto d = reinterpret_cast<uintptr_t>(dest);
    auto s = reinterpret_cast<uintptr_t>(src);
    // Half-open ranges, so adjacent blocks pass: dest 100, src 108, count 8 gives 108 < 108,
    // false. A count of 0 never overlaps.
    return (d < s + count) && (s < d + count);
}

} // namespace

extern "C" errno_t memset_s(void *dest, size_t destMax, int c, size_t count)
{
    if (!DestinationValid(dest, destMax)) {
        return EINVAL_AND_RESET;
    }
    if (count > destMax) {
        return ERANGE_AND_RESET;
    }
    std::memset(dest, c, count);
    return EOK;
}

extern "C" errno_t memcpy_s(void *dest, size_t destMax, const void *src, size_t count)
{
    if (!DestinationValid(dest, destMax) || src == nullptr) {
        return EINVAL_AND_RESET;
    }
    if (count > destMax || Overlap(dest, src, count)) {
        return ERANGE_AND_RESET;
    }
    std::memcpy(dest, src, count);
    return EOK;
}

extern "C" int sprintf_s(char *strDest, size_t destMax, const char *format, ...)
{
    if (!DestinationValid(strDest, destMax) || format == nullptr) {
        // A null format also lands here with a usable buffer, which must still end up terminated.
        if (strDest != nullptr && destMax != 0 && destMax <= SECUREC_MEM_MAX_LEN) {
            strDest[0] = '\0';
        }
        return -1;
    }
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(strDest, destMax, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so 4 characters into destMax 4 give 4 and
    // fail; the truncated text is then discarded.
    if (length < 0 || static_cast<size_t>(length) >= destMax) {
        strDest[0] = '\0';
        return -1;
    }
    return length;
}
