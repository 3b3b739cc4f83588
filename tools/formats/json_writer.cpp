// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Writing of the JSON value tree.
 */
#include "tools/formats/json_writer.h"

#include "tools/formats/atomic_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace TreskTools {
namespace {

// Turns a tree of JsonValue nodes into indented JSON text and hands it to the atomic file writer.
// Static factories tag a node with its kind, Add and Set hang children on it, and Text starts a
// recursive Write at depth 0. Write appends to one shared output string and sends strings and keys
// through JsonQuoted and doubles through JsonNumberText. The helpers below decide byte by byte
// what has to be escaped or replaced.
constexpr int MAX_DOUBLE_DIGITS = 17;      /* always enough for a double to read back exactly */
constexpr double MAX_WHOLE_IN_FULL = 1e15; /* whole numbers below it in magnitude are written with all their digits */
constexpr int INDENT = 2;
constexpr unsigned char FIRST_PRINTABLE = 0x20;
const char *const REPLACEMENT_CHARACTER = "\\ufffd";

/* The length of the UTF-8 sequence starting at `at`, 0 when the bytes there are not one (RFC 3629). */
size_t Utf8Length(const std::string &text, size_t at)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80; /* the range of the second byte, narrower after some leads */
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;   /* no overlong form */
        high = lead == 0xED ? 0x9F : high; /* no surrogate */
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;   /* no overlong form */
        high = lead == 0xF4 ? 0x8F : high; /* nothing above U+10FFFF */
    } else {
        // Continuation bytes (0x80 to 0xBF), the leads 0xC0 and 0xC1, which could only start
        // overlong forms, and 0xF5 and above end up here.
        return 0;
    }
    // The length test comes first because it keeps byte(at + 1) inside the text. E0 80 80 fails
    // here: its second byte 0x80 lies below the 0xA0 that the lead 0xE0 asks for.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

/* The escape of one ASCII byte, or empty when it stands for itself. */
std::string AsciiEscape(unsigned char c)
{
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    if (c < FIRST_PRINTABLE) {
        char text[8];
        std::snprintf(text, sizeof(text), "\\u%04x", c);
        return text;
    }
    return "";
}

void Indent(std::string &out, int depth)
{
    out += '\n';
    out.append(static_cast<size_t>(depth * INDENT), ' ');
}

} // namespace

JsonValue JsonValue::Bool(bool value)
{
    JsonValue v;
    v.kind_ = Kind::BOOL;
    v.bool_ = value;
    return v;
}

JsonValue JsonValue::Number(double value)
{
    JsonValue v;
    v.kind_ = Kind::NUMBER;
    v.number_ = value;
    return v;
}

// Kept apart from Number because std::to_string prints a long long in full, while a double cannot
// hold 9007199254740993 exactly.
JsonValue JsonValue::Integer(long long value)
{
    JsonValue v;
    v.kind_ = Kind::INTEGER;
    v.integer_ = value;
    return v;
}

JsonValue JsonValue::String(const std::string &text)
{
    JsonValue v;
    v.kind_ = Kind::STRING;
    v.text_ = text;
    return v;
}

JsonValue JsonValue::Array()
{
    JsonValue v;
    v.kind_ = Kind::ARRAY;
    return v;
}

JsonValue JsonValue::Object()
{
    JsonValue v;
    v.kind_ = Kind::OBJECT;
    return v;
}

JsonValue &JsonValue::Add(JsonValue value)
{
    items_.push_back(std::move(value));
    return *this;
}

JsonValue &JsonValue::Set(const std::string &key, JsonValue value)
{
    // Nothing looks for an earlier member with the same key, so a key set twice is written twice.
    members_.emplace_back(key, std::move(value));
    return *this;
}

void JsonValue::Write(std::string &out, int depth) const
{
    switch (kind_) {
        case Kind::BOOL:
            out += bool_ ? "true" : "false";
            return;
        case Kind::NUMBER:
            out += JsonNumberText(number_);
            return;
        case Kind::INTEGER:
            out += std::to_string(integer_);
            return;
        case Kind::STRING:
            out += JsonQuoted(text_);
            return;
        case Kind::ARRAY:
        case Kind::OBJECT:
            break;
        case Kind::NUL:
        default:
            out += "null";
            return;
    }
    const bool array = kind_ == Kind::ARRAY;
    const size_t count = array ? items_.size() : members_.size();
    out += array ? '[' : '{';
    for (size_t i = 0; i < count; ++i) {
        out += i == 0 ? "" : ",";
        // The parent writes the line break and the indentation, so a child's own text starts right
        // after them or after its key. In an object at depth 0 that holds an array, the array's
        // items stand behind four spaces.
        Indent(out, depth + 1);
        if (!array) {
            out += JsonQuoted(members_[i].first) + ": ";
        }
        (array ? items_[i] : members_[i].second).Write(out, depth + 1);
    }
    // Empty containers skip this and stay on one line as [] or {}.
    if (count > 0) {
        Indent(out, depth);
    }
    out += array ? ']' : '}';
}

std::string JsonValue::Text() const
{
    std::string out;
    Write(out, 0);
    return out;
}

std::string JsonQuoted(const std::string &text)
{
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            const std::string escape = AsciiEscape(c);
            out += escape.empty() ? std::string(1, text[at]) : escape;
            ++at;
            continue;
        }
        const size_t length = Utf8Length(text, at);
        out += length == 0 ? REPLACEMENT_CHARACTER : text.substr(at, length);
        // A bad byte moves the position by one only, so decoding resumes at the very next byte: E2
        // 82 41 gives two replacement characters and then A.
        at += length == 0 ? 1 : length;
    }
    return out + "\"";
}

std::string JsonNumberText(double value)
{
    if (!std::isfinite(value)) {
        return "null";
    }
    if (value == 0.0 && std::signbit(value)) {
        return "-0.0"; /* "-0" reads as the integer 0 in most readers */
    }
    char text[40];
    // Positive zero is written here as 0. 1e15 itself fails the first test and leaves the loop
    // below as 1e+15.
    if (std::fabs(value) < MAX_WHOLE_IN_FULL && value == std::floor(value)) {
        std::snprintf(text, sizeof(text), "%.0f", value); /* a count or a setting reads as written: 600, not 6e+02 */
        return text;
    }
    // Precision grows until the text reads back to the same double: 0.1 stops at one digit. No
    // check is needed after the loop, since 17 digits suffice and the last attempt is still in the
    // buffer.
    for (int digits = 1; digits <= MAX_DOUBLE_DIGITS; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

bool WriteJsonFile(const std::string &path, const JsonValue &value, std::string &error)
{
    return WriteFileAtomically(path, value.Text() + "\n", error);
}

} // namespace TreskTools
