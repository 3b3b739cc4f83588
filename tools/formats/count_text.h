// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Counts in the tools' sentences as a person writes them: "1 frame", "2 frames", "1 file or folder".
 */
#ifndef TOOLS_FORMATS_COUNT_TEXT_H
#define TOOLS_FORMATS_COUNT_TEXT_H

#include <string>

namespace TreskTools {

/* "N WORD", with `plural` (or WORD and "s") for any N but 1. */
std::string Counted(long long n, const std::string &singular, const std::string &plural = "");

} // namespace TreskTools

#endif // TOOLS_FORMATS_COUNT_TEXT_H
