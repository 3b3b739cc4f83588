// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Reading numbers and fixed text out of one line of a file the tools did not write themselves, without sscanf: every
 * integer is range-checked before it is stored, and nothing is read past the end of the line.
 */
#ifndef TOOLS_FORMATS_TEXT_SCANNER_H
#define TOOLS_FORMATS_TEXT_SCANNER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace TreskTools {

class TextScanner {
public:
    explicit TextScanner(const std::string &line) : line_(line) {}

    /* Each reader advances past what it read and returns false, leaving the position alone, on a mismatch. */
    bool Literal(const char *text);
    /* An optional '-' then decimal digits, within [min, max]. */
    bool Int(int64_t min, int64_t max, int64_t &value);
    bool Int32(int32_t &value);
    bool Uint32(uint32_t &value);
    /* A number as strtod reads it ("nan" and "inf" included), not starting with white space. */
    bool Double(double &value);
    /* Exactly `count` decimal digits. */
    bool Digits(size_t count, std::string &digits);
    /* Everything up to the next `stop` character or the end of the line. */
    std::string Until(char stop);
    bool AtEnd() const { return at_ >= line_.size(); }

private:
    const std::string &line_;
    size_t at_ = 0;
};

} // namespace TreskTools

#endif // TOOLS_FORMATS_TEXT_SCANNER_H
