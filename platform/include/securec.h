// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host stand-in for the platform's bounds-checking memory and formatting functions.
 *
 * Every function checks the destination size and reports failure by its result; nothing is written past destMax.
 */
#ifndef PLATFORM_SECUREC_H
#define PLATFORM_SECUREC_H

#include <cstddef>

#ifndef EOK
#define EOK 0
#endif

#ifndef ERRNO_T_DEFINED
#define ERRNO_T_DEFINED
typedef int errno_t;
#endif

/* Largest destination accepted, as on the platform: larger sizes are taken for corrupted arguments. */
#define SECUREC_MEM_MAX_LEN 0x7fffffffUL

/* Error codes (nonzero); the values are the host's own. */
#define EINVAL_AND_RESET 150
#define ERANGE_AND_RESET 162

#ifdef __cplusplus
extern "C" {
#endif

/* Fills `count` bytes of `dest` with `c`; fails on a null dest, a zero or oversized destMax, or count > destMax. */
errno_t memset_s(void *dest, size_t destMax, int c, size_t count);

/* Copies `count` bytes; fails as memset_s does, and on a null src. Overlapping ranges fail. */
errno_t memcpy_s(void *dest, size_t destMax, const void *src, size_t count);

/* Formats into strDest; returns the characters written, or -1 with strDest[0] = '\0' when it does not fit. */
int sprintf_s(char *strDest, size_t destMax, const char *format, ...) __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}
#endif

#endif // PLATFORM_SECUREC_H
