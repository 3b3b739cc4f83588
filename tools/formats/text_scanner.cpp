// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The line scanner of the tools' file readers.
 */
#include "tools/formats/text_scanner.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace TreskTools {
namespace {

/* No integer field of the dump files needs more; stops the accumulation before it can overflow. */
constexpr int64_t INT_LIMIT = 1000000000000000000LL;
constexpr int64_t DECIMAL_BASE = 10;

/* An ASCII digit, whatever the locale: the files are the library's, written in the C locale. */
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// The position moves only after the whole text has matched, so a caller can try another literal at
// the same place. An empty text matches and moves nothing.
bool TextScanner::Literal(const char *text)
{
    size_t length = 0;
    for (; text[length] != '\0'; ++length) {
        if (at_ + length >= line_.size() || line_[at_ + length] != text[length]) {
            return false;
        }
    }
    at_ += length;
    return true;
}

// Scans with a local position; `value` and at_ change only once digits and range have passed.
bool TextScanner::Int(int64_t min, int64_t max, int64_t &value)
{
    size_t at = at_;
    const bool negative = at < line_.size() && line_[at] == '-';
    at += negative ? 1 : 0;
    const size_t first = at;
    int64_t magnitude = 0;
    for (; at < line_.size() && IsDigit(line_[at]); ++at) {
        // At most 10^17 gets past this check, so the next step gives at most 10^18 + 9, well
        // within int64_t.
        if (magnitude > INT_LIMIT / DECIMAL_BASE) {
            return false;
        }
        magnitude = magnitude * DECIMAL_BASE + (line_[at] - '0');
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    // No digit at all, as in an empty rest or a lone '-', is a mismatch and not a zero.
    if (at == first || signedValue < min || signedValue > max) {
        return false;
    }
    value = signedValue;
    at_ = at;
    return true;
}

bool TextScanner::Int32(int32_t &value)
{
    int64_t wide = 0;
    if (!Int(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), wide)) {
        return false;
    }
    value = static_cast<int32_t>(wide);
    return true;
}

bool TextScanner::Uint32(uint32_t &value)
{
    int64_t wide = 0;
    // The range check happens in 64 bits, so 4294967296 is refused instead of wrapping to 0 in the
    // cast.
    if (!Int(0, std::numeric_limits<uint32_t>::max(), wide)) {
        return false;
    }
    value = static_cast<uint32_t>(wide);
    return true;
}

bool TextScanner::Double(double &value)
{
    // strtod would skip leading white space by itself, so it is refused here first.
    if (AtEnd() || std::isspace(static_cast<unsigned char>(line_[at_])) != 0) {
        return false;
    }
    const char *start = line_.c_str() + at_;
    char *end = nullptr;
    const double parsed = std::strtod(start, &end);
    if (end == start) {
        return false;
    }
    value = parsed;
    at_ += static_cast<size_t>(end - start);
    return true;
}

bool TextScanner::Digits(size_t count, std::string &digits)
{
    // at_ never passes the end of the line, so this subtraction cannot wrap.
    if (line_.size() - at_ < count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!IsDigit(line_[at_ + i])) {
            return false;
        }
    }
    digits = line_.substr(at_, count);
    at_ += count;
    return true;
}

std::string TextScanner::Until(char stop)
{
    // find gives npos, the largest size_t, when `stop` is absent, and min turns that into the end
    // of the line. The stop character stays unread: "480x640" up to 'x' gives "480" and leaves the
    // position on the 'x'.
    const size_t end = std::min(line_.find(stop, at_), line_.size());
    const std::string part = line_.substr(at_, end - at_);
    at_ = end;
    return part;
}

} // namespace TreskTools
