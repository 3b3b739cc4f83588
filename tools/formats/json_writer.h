// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A small JSON writer for the tools' machine-readable output (summary.json): a value tree built in order and
 * written indented, standard library only.
 *
 * Strings are escaped as RFC 8259 requires (quote, backslash and every control character), and bytes that are not
 * UTF-8 (a directory name from a device, say) become U+FFFD, so that the output is always valid JSON. Numbers are
 * written with the fewest digits that read back to the same double; NaN and infinities, which JSON cannot hold,
 * are written as null.
 */
#ifndef TOOLS_FORMATS_JSON_WRITER_H
#define TOOLS_FORMATS_JSON_WRITER_H

#include <string>
#include <utility>
#include <vector>

namespace TreskTools {

class JsonValue {
public:
    JsonValue() = default; /* null */
    static JsonValue Bool(bool value);
    static JsonValue Number(double value);
    static JsonValue Integer(long long value);
    static JsonValue String(const std::string &text);
    static JsonValue Array();
    static JsonValue Object();

    /* Appends to an array. */
    JsonValue &Add(JsonValue value);
    /* Appends a member to an object; members keep the order they were set in. */
    JsonValue &Set(const std::string &key, JsonValue value);

    bool IsNull() const { return kind_ == Kind::NUL; }

    /* The value as indented JSON text (two spaces a level), without a final line break. */
    std::string Text() const;

private:
    enum class Kind { NUL, BOOL, NUMBER, INTEGER, STRING, ARRAY, OBJECT };

    void Write(std::string &out, int depth) const;

    Kind kind_ = Kind::NUL;
    bool bool_ = false;
    double number_ = 0.0;
    long long integer_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

/* `text` as a JSON string literal, quotes included. */
std::string JsonQuoted(const std::string &text);

/* The shortest decimal text that reads back to `value`; "null" for NaN and infinities. */
std::string JsonNumberText(double value);

/*
 * Writes the value and a final line break, whole or not at all (atomic_file.h); false when the file cannot be
 * written, with `error` naming it and the reason.
 */
bool WriteJsonFile(const std::string &path, const JsonValue &value, std::string &error);

} // namespace TreskTools

#endif // TOOLS_FORMATS_JSON_WRITER_H
