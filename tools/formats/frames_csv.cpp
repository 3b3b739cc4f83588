// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Writing and reading frames.csv.
 */
#include "tools/formats/frames_csv.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "cli/visible_text.h"
#include "tools/formats/atomic_file.h"
#include "tools/formats/csv_records.h"
#include "tools/formats/frames_csv_columns.h"

namespace TreskTools {
namespace {

// Turns rows into CSV text and back, with the table from FrameColumns() deciding names, order and
// conversion in both directions. Writing walks that table for the header and again for each row,
// leaving out the same LEGACY columns, so names and fields line up. Reading splits the text into
// records, maps the first one to table entries by name, then runs every later record through those
// entries. The first failure ends the reading with a message in error.
constexpr size_t MAX_CSV_BYTES = 256u << 20;

void AppendCsvRow(std::string &text, const FrameRow &row)
{
    bool first = true; /* not line.empty(): a first field may be empty */
    for (const FrameColumn &c : FrameColumns()) {
        // A LEGACY column has a null put, so it has to be skipped before the call.
        if (c.use != ColumnUse::LEGACY) {
            text += (first ? "" : ",") + CsvQuoted(c.put(row, c.index));
            first = false;
        }
    }
    text += "\n";
}

/* The column of each header field; false when the header is not one of ours. */
bool MapHeader(const std::vector<std::string> &names, std::vector<const FrameColumn *> &columns, std::string &what)
{
    for (const std::string &name : names) {
        const FrameColumn *found = nullptr;
        for (const FrameColumn &c : FrameColumns()) {
            // Keeps the address of the table entry. FrameColumns() returns the same vector on each
            // call, so the duplicate and REQUIRED checks below can compare pointers.
            found = name == c.name ? &c : found;
        }
        if (found == nullptr) {
            what = "unknown column \"" + TreskCli::Visible(name) + "\"";
            return false;
        }
        for (const FrameColumn *seen : columns) {
            if (seen == found) {
                what = "column " + name + " twice";
                return false;
            }
        }
        // The list follows the header's order, not the table's, so a file may hold its columns in
        // a different order.
        columns.push_back(found);
    }
    for (const FrameColumn &c : FrameColumns()) {
        if (c.use == ColumnUse::REQUIRED && std::find(columns.begin(), columns.end(), &c) == columns.end()) {
            what = std::string("no column ") + c.name;
            return false;
        }
    }
    return true;
}

bool ParseRecord(const std::string &where, const CsvRecord &record, const std::vector<const FrameColumn *> &columns,
                 FrameRow &row, std::string &error)
{
    // The loop below indexes the fields by column number, so the counts must agree first.
    if (record.fields.size() != columns.size()) {
        error = where + std::to_string(record.fields.size()) + " fields instead of " + std::to_string(columns.size());
        return false;
    }
    RowReading reading;
    for (size_t i = 0; i < columns.size(); ++i) {
        const CsvField field(where, columns[i]->name, record.fields[i]);
        if (!columns[i]->get(field, reading, columns[i]->index, error)) {
            return false;
        }
    }
    // Runs after the last field because it combines x and y columns, which may come in either
    // order.
    FinishRow(reading);
    // The caller's row is assigned once the whole record has parsed; a failed record leaves it
    // untouched.
    row = reading.row;
    return true;
}

} // namespace

std::string CsvHeaderText()
{
    std::string header;
    for (const FrameColumn &c : FrameColumns()) {
        if (c.use != ColumnUse::LEGACY) {
            header += std::string(header.empty() ? "" : ",") + c.name;
        }
    }
    return header;
}

std::string CsvText(const std::vector<FrameRow> &rows)
{
    std::string text = CsvHeaderText() + "\n";
    for (const FrameRow &r : rows) {
        AppendCsvRow(text, r);
    }
    return text;
}

bool WriteCsv(const std::string &path, const std::vector<FrameRow> &rows, std::string &error)
{
    return WriteFileAtomically(path, CsvText(rows), error);
}

// Appends to rows without clearing them. On failure the rows of the records before the bad one
// remain, so a caller should look at the result before using them.
bool ParseCsvText(const std::string &path, const std::string &text, std::vector<FrameRow> &rows, std::string &error)
{
    std::vector<CsvRecord> records;
    if (!SplitCsvRecords(path, text, records, error)) {
        return false;
    }
    std::vector<const FrameColumn *> columns;
    // This text stands when there are no records at all; otherwise a failing MapHeader replaces
    // it.
    std::string what = "no header line";
    if (records.empty() || !MapHeader(records[0].fields, columns, what)) {
        error = path + ":1: not a frames.csv of these tools (" + what + ")";
        return false;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        FrameRow row;
        if (!ParseRecord(path + ":" + std::to_string(records[i].line) + ": ", records[i], columns, row, error)) {
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

bool ReadCsv(const std::string &path, std::vector<FrameRow> &rows, std::string &error)
{
    // Opened at the end so that tellg gives the size; the seek to 0 below must precede the read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    const std::streamoff size = file.tellg();
    // Checked before the buffer is allocated, so a huge file costs no memory. The limit is 256 *
    // 2^20 = 268435456 bytes.
    if (size < 0 || static_cast<uint64_t>(size) > MAX_CSV_BYTES) {
        error = path + ": too large: " + std::to_string(size) + " bytes, more than the largest accepted, " +
                std::to_string(MAX_CSV_BYTES) + " bytes";
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    file.seekg(0);
    if (!file.read(&text[0], size)) {
        error = path + ": cannot read";
        return false;
    }
    return ParseCsvText(path, text, rows, error);
}

} // namespace TreskTools
