// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host system parameters: environment variables named after the key.
 */
#include "parameter.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Resolves a key through the process environment, then the caller's default, and copies the text
// out only when it fits whole; a negative result is a failure, anything else the length.
constexpr int PARAM_INVALID_ARGUMENT = -1;
constexpr int PARAM_VALUE_TOO_LONG = -2;

std::string EnvironmentName(const char *key)
{
    std::string name;
    for (const char *c = key; *c != '\0'; ++c) {
        name += (*c == '.') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    return name;
}

} // namespace

extern "C" int GetParameter(const char *key, const char *def, char *value, uint32_t len)
{
    if (key == nullptr || value == nullptr || len == 0) {
        return PARAM_INVALID_ARGUMENT;
    }
    const char *text = std::getenv(EnvironmentName(key).c_str());
    if (text == nullptr) {
        text = def;
    }
    // Both sources are missing here; a variable set to an empty text counts as found and yields 0.
    if (text == nullptr) {
        return PARAM_INVALID_ARGUMENT;
    }
    size_t length = std::strlen(text);
    // The terminator needs a byte too: with len 4, a 3-character text fits and a 4-character one
    // is refused, leaving value untouched.
    if (length >= len) {
        return PARAM_VALUE_TOO_LONG;
    }
    std::memcpy(value, text, length + 1);
    return static_cast<int>(length);
}
