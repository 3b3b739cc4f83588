// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The run report as text: "key SIZE", a line break, then SIZE bytes and a line break, item after item.
 */
#include "tools/replay/run_report.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tools/formats/frames_csv.h"
#include "tools/formats/json_writer.h"

namespace TreskTools {
namespace {

// The value is "1" or "0"; Apply takes "1" alone as true and every other value as false.
void PutFlag(std::string &out, const char *key, bool value)
{
    PutItem(out, key, value ? "1" : "0");
}

// All four numbers must be there, in the order EncodeRunReport writes them: sscanf returns how
// many it stored, so "12 1 0" gives 3 and is refused.
bool TakeAssumed(const std::string &value, FrameAssumptions &a)
{
    return std::sscanf(value.c_str(), "%d %d %d %d", &a.frames, &a.macroOn, &a.softOrbOn, &a.ownPreview) == 4;
}

// Stores one item by its key. A repeated title, tolerance or flag keeps its last value, while each
// unreadable or warning item adds an entry, so those lists keep the order of the text. An unknown
// key is an error: an item added to EncodeRunReport needs a branch here too.
bool Apply(const std::string &key, const std::string &value, RunReport &r, std::string &error)
{
    if (key == "rows" || key == "default_rows") {
        return ParseCsvText("run report", value, key == "rows" ? r.rows : r.defaultRows, error);
    }
    if (key == "assumed") {
        if (!TakeAssumed(value, r.assumed)) {
            error = "run report: assumed: " + value;
            return false;
        }
        return true;
    }
    const bool flag = value == "1";
    if (key == "title") {
        r.title = value;
    } else if (key == "tolerance") {
        // "inf" stands for HUGE_VAL, which is also the tolerance of a fresh RunReport, so an
        // unlimited tolerance comes back as it was.
        r.tolerance = value == "inf" ? HUGE_VAL : std::strtod(value.c_str(), nullptr);
    } else if (key == "complete") {
        r.complete = flag;
    } else if (key == "pass") {
        r.pass = flag;
    } else if (key == "reported") {
        r.reported = flag;
    } else if (key == "unreadable") {
        r.unreadable.push_back(value);
    } else if (key == "warning") {
        r.warnings.push_back(value);
    } else {
        error = "run report: unknown item " + key;
        return false;
    }
    return true;
}

} // namespace

// The size counts the bytes of the value alone, which lets a value hold line breaks or text that
// looks like an item. The key must hold neither a space nor a line break, as TakeItem ends it at
// the first space.
void PutItem(std::string &out, const char *key, const std::string &value)
{
    out += std::string(key) + " " + std::to_string(value.size()) + "\n" + value + "\n";
}

// Moves `at` past the item only on success. For the item "pass 1", a line break, "1" and a line
// break, read from 0: the space is at 4, the line break at 6, the size is 1, the value starts at 7
// and `at` becomes 9.
bool TakeItem(const std::string &text, size_t &at, std::string &key, std::string &value)
{
    const size_t space = text.find(' ', at);
    const size_t line = text.find('\n', at);
    // A space found after the line break belongs to a value or a later item, so this heading has
    // no size.
    if (space == std::string::npos || line == std::string::npos || space > line) {
        return false;
    }
    key = text.substr(at, space - at);
    const size_t size = static_cast<size_t>(std::strtoull(text.c_str() + space + 1, nullptr, 10));
    // The closing line break is counted in, so a text cut one byte short is refused too.
    if (line + 1 + size + 1 > text.size()) {
        return false;
    }
    value = text.substr(line + 1, size);
    at = line + 1 + size + 1;
    return true;
}

std::string EncodeRunReport(const RunReport &r)
{
    std::string out;
    PutItem(out, "title", r.title);
    PutItem(out, "tolerance", std::isinf(r.tolerance) ? "inf" : JsonNumberText(r.tolerance));
    PutFlag(out, "complete", r.complete);
    PutFlag(out, "pass", r.pass);
    PutFlag(out, "reported", r.reported);
    for (const std::string &u : r.unreadable) {
        PutItem(out, "unreadable", u);
    }
    for (const std::string &w : r.warnings) {
        PutItem(out, "warning", w);
    }
    const FrameAssumptions &a = r.assumed;
    PutItem(out, "assumed",
            std::to_string(a.frames) + " " + std::to_string(a.macroOn) + " " + std::to_string(a.softOrbOn) + " " +
                std::to_string(a.ownPreview));
    PutItem(out, "rows", CsvText(r.rows));
    PutItem(out, "default_rows", CsvText(r.defaultRows));
    return out;
}

bool DecodeRunReport(const std::string &text, RunReport &report, std::string &error)
{
    // Filled aside and moved out at the end, so the caller's report stays untouched when an item
    // fails.
    RunReport r;
    std::string key;
    std::string value;
    size_t at = 0;
    while (at < text.size()) {
        if (!TakeItem(text, at, key, value)) {
            // TakeItem left `at` where it was, so the message names the byte at which the bad item
            // starts.
            error = "run report: not one at byte " + std::to_string(at);
            return false;
        }
        if (!Apply(key, value, r, error)) {
            return false;
        }
    }
    report = std::move(r);
    return true;
}

} // namespace TreskTools
