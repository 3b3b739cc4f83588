// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Escaping of invisible characters for messages.
 */
#include "cli/visible_text.h"

#include <cstdint>
#include <cstdio>

namespace TreskCli {
namespace {

constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE = 0x7f;
constexpr unsigned char FIRST_NON_ASCII = 0x80;

/* UTF-8: a lead byte announces 2, 3 or 4 bytes; each continuation byte is 10xxxxxx and carries 6 bits. */
constexpr unsigned char LEAD_OF_TWO = 0xC2; /* 0xC0 and 0xC1 only start overlong forms */
constexpr unsigned char LEAD_OF_THREE = 0xE0;
constexpr unsigned char LEAD_OF_FOUR = 0xF0;
constexpr unsigned char LAST_LEAD = 0xF4; /* beyond it the code point would pass U+10FFFF */
constexpr unsigned char CONTINUATION_MASK = 0xC0;
constexpr unsigned char CONTINUATION_TAG = 0x80;
constexpr unsigned char PAYLOAD_MASK = 0x3F;
constexpr unsigned char LEAD_PAYLOAD = 0x7F; /* shifted right by the length: the lead byte's payload bits */
constexpr int PAYLOAD_BITS = 6;
constexpr uint32_t SMALLEST_OF_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000}; /* shorter forms are overlong */
constexpr uint32_t LAST_CODE_POINT = 0x10FFFF;
constexpr uint32_t FIRST_SURROGATE = 0xD800;
constexpr uint32_t LAST_SURROGATE = 0xDFFF;

/* A code point range that prints as nothing: C1 controls, soft hyphen, spaces and marks of zero width. */
struct Range {
    uint32_t first;
    uint32_t last;
};
constexpr Range INVISIBLE[] = {
    {0x0080, 0x00A0}, {0x00AD, 0x00AD}, {0x115F, 0x1160}, {0x180E, 0x180E}, {0x2000, 0x200F},
    {0x2028, 0x202F}, {0x205F, 0x2064}, {0x2066, 0x206F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF},
};

bool IsInvisible(uint32_t code)
{
    for (const Range &r : INVISIBLE) {
        if (code >= r.first && code <= r.last) {
            return true;
        }
    }
    return false;
}

/* A backslash, "x" and the two hexadecimal digits of a byte. */
std::string ByteEscape(unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof(text), "\\x%02x", static_cast<unsigned>(byte));
    return text;
}

/* A backslash, "u" and four (or more) hexadecimal digits of a code point. */
std::string CodePointEscape(uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "\\u%04x", static_cast<unsigned>(code));
    return text;
}

/*
 * Length of the well-formed UTF-8 sequence at `at` (2 to 4 bytes) with its code point; 0 when the bytes there are
 * not one (a stray continuation byte, a cut sequence, an overlong form or a surrogate).
 */
size_t DecodeUtf8(const std::string &text, size_t at, uint32_t &code)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead >= LEAD_OF_FOUR ? 4 : (lead >= LEAD_OF_THREE ? 3 : (lead >= LEAD_OF_TWO ? 2 : 0));
    if (length == 0 || lead > LAST_LEAD || at + length > text.size()) {
        return 0;
    }
    code = lead & (LEAD_PAYLOAD >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & CONTINUATION_MASK) != CONTINUATION_TAG) {
            return 0;
        }
        code = (code << PAYLOAD_BITS) | (next & PAYLOAD_MASK);
    }
    const bool surrogate = code >= FIRST_SURROGATE && code <= LAST_SURROGATE;
    return (code < SMALLEST_OF_LENGTH[length] || code > LAST_CODE_POINT || surrogate) ? 0 : length;
}

std::string VisibleAscii(unsigned char c)
{
    switch (c) {
        case '\r':
            return "\\r";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\\':
            return "\\\\";
        default:
            break;
    }
    return c < FIRST_PRINTABLE || c == DELETE ? ByteEscape(c) : std::string(1, static_cast<char>(c));
}

} // namespace

std::string Visible(const std::string &text)
{
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < FIRST_NON_ASCII) {
            shown += VisibleAscii(c);
            ++at;
            continue;
        }
        uint32_t code = 0;
        const size_t length = DecodeUtf8(text, at, code);
        if (length == 0) {
            shown += ByteEscape(c);
            ++at;
            continue;
        }
        shown += IsInvisible(code) ? CodePointEscape(code) : text.substr(at, length);
        at += length;
    }
    return shown;
}

} // namespace TreskCli
