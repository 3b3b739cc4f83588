// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Splitting and quoting of comma-separated text.
 */
#include "tools/formats/csv_records.h"

#include <utility>

namespace TreskTools {
namespace {

// Turns comma-separated text into records, and quotes single fields for writing. SplitCsvRecords
// calls ReadRecord until the text is used up; that calls ReadField, which passes a field starting
// with a quote to ReadQuoted. They share one position and one line counter, passed by reference,
// so each continues where the last stopped and errors carry the current line.
bool AtLineEnd(const std::string &text, size_t at)
{
    return at >= text.size() || text[at] == '\n' || (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
}

/* A quoted field from the opening quote at `at` on: commas, line breaks and doubled quotes inside. */
bool ReadQuoted(const std::string &text, size_t &at, int &line, std::string &field, std::string &what)
{
    // The line counter moves on with breaks inside the field, so the opening line is kept for the
    // message.
    const int opened = line;
    for (++at;;) {
        if (at >= text.size()) {
            what = "a quoted field opened on line " + std::to_string(opened) + " does not end";
            return false;
        }
        const char c = text[at++];
        // A quote directly followed by another is one literal quote; any other ends the field. So
        // "a""b" in quotes gives a"b.
        if (c == '"' && at < text.size() && text[at] == '"') {
            field += '"';
            ++at;
        } else if (c == '"') {
            break;
        } else {
            line += c == '\n' ? 1 : 0;
            field += c;
        }
    }
    if (!AtLineEnd(text, at) && text[at] != ',') {
        what = "text after the closing quote of a field";
        return false;
    }
    return true;
}

bool ReadField(const std::string &text, size_t &at, int &line, std::string &field, std::string &what)
{
    if (at < text.size() && text[at] == '"') {
        return ReadQuoted(text, at, line, field, what);
    }
    for (; !AtLineEnd(text, at) && text[at] != ','; ++at) {
        if (text[at] == '"') {
            what = "a quote inside a field that does not start with one";
            return false;
        }
        field += text[at];
    }
    return true;
}

/* One record from `at` on, through its line ending ("\n" or "\r\n"; a lone "\r" is part of a field). */
bool ReadRecord(const std::string &text, size_t &at, int &line, std::vector<std::string> &fields, std::string &what)
{
    for (;;) {
        std::string field;
        if (!ReadField(text, at, line, field, what)) {
            return false;
        }
        fields.push_back(field);
        // The field is stored before this test, so text ending in a comma, such as "a,", gives two
        // fields, the second empty.
        if (at >= text.size()) {
            return true;
        }
        if (text[at] != ',') {
            at += text[at] == '\r' ? 2 : 1;
            ++line;
            return true;
        }
        ++at;
    }
}

} // namespace

std::string CsvQuoted(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

bool SplitCsvRecords(const std::string &path, const std::string &text, std::vector<CsvRecord> &records,
                     std::string &error)
{
    int line = 1;
    // A final line break adds no empty record, since the position then equals the text size. A
    // blank line in between gives a record with one empty field.
    for (size_t at = 0; at < text.size();) {
        CsvRecord record {line, {}};
        std::string what;
        if (!ReadRecord(text, at, line, record.fields, what)) {
            error = path + ":" + std::to_string(line) + ": " + what;
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

} // namespace TreskTools
