// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host stand-in for the platform system-parameter service.
 *
 * Host behaviour: the key is read from the environment variable named by the key in upper case with every '.'
 * turned into '_' ("vendor.debug.tresk.dump" -> VENDOR_DEBUG_TRESK_DUMP); when it is unset the default text is used.
 */
#ifndef PLATFORM_PARAMETER_H
#define PLATFORM_PARAMETER_H

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Copies the value, terminated, into `value` of `len` bytes and returns its length; a negative code when an argument
 * is invalid or the value (with its terminator) does not fit. Never writes past `len` bytes.
 */
int GetParameter(const char *key, const char *def, char *value, uint32_t len);

#ifdef __cplusplus
}
#endif

#endif // PLATFORM_PARAMETER_H
