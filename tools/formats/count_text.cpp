// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Counts with their noun.
 */
#include "tools/formats/count_text.h"

namespace TreskTools {

std::string Counted(long long n, const std::string &singular, const std::string &plural)
{
    return std::to_string(n) + " " + (n == 1 ? singular : (plural.empty() ? singular + "s" : plural));
}

} // namespace TreskTools
