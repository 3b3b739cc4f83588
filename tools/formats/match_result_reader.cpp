// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "tools/formats/match_result_reader.h"

#include "cli/visible_text.h"
#include "diag/dump_format.h"
#include "pairs/orb_info.h"
#include "tools/formats/bounded_file.h"
#include "tools/formats/line_reader.h"
#include "tools/formats/text_scanner.h"

namespace TreskTools {
namespace {

using HalCamera::ResultEntry;
using HalCamera::ResultLayout;
using TreskCli::Visible;

// Parses a dumped match-result text strictly, line by line, into a MatchResultFile. ReadEntries
// walks HalCamera::RESULT_LABELS and ReadEntry picks a reader by the entry's layout; counts land
// in a local array, from which row and pair entries learn how many lines to expect. One LineReader
// is passed through the helpers and holds the position, so each has to consume exactly its own
// lines. The first mismatch stops the parse with a message and leaves the result partly filled.
constexpr int MATRIX_ROWS = 3;

bool Expect(LineReader &reader, const std::string &text, std::string &error)
{
    std::string line;
    if (!reader.Next(line)) {
        error = reader.EndedBefore("\"" + text + "\"");
        return false;
    }
    // The whole line has to match, so a trailing blank is an error too; only the line ending,
    // which LineReader drops, does not count.
    if (line != text) {
        error = reader.Where() + "expected \"" + text + "\", found \"" + Visible(line) + "\"";
        return false;
    }
    return true;
}

/* A matrix entry: its label line ("retMatrix:") and three rows; errors name it without the colon. */
bool ReadMatrix(LineReader &reader, const std::string &label, double *m, std::string &error)
{
    const std::string name = label.substr(0, label.find(':'));
    if (!Expect(reader, label, error)) {
        return false;
    }
    for (int r = 0; r < MATRIX_ROWS; ++r) {
        std::string line;
        if (!reader.Next(line)) {
            error = reader.EndedBefore("a row of " + name);
            return false;
        }
        // The matrix is square and stored row by row, so MATRIX_ROWS serves as the row length as
        // well: r = 1 fills m[3] to m[5].
        double *row = m + r * MATRIX_ROWS;
        TextScanner s(line);
        // The numbers are scanned straight into the matrix, so a row refused for text after its
        // third number has already changed it.
        if (!s.Double(row[0]) || !s.Literal(", ") || !s.Double(row[1]) || !s.Literal(", ") || !s.Double(row[2]) ||
            !s.AtEnd()) {
            error = reader.Where() + "a row of " + name + " needs three numbers, found \"" + Visible(line) + "\"";
            return false;
        }
    }
    return true;
}

/* "key<value>" with an integer value in [min, max]. */
bool ReadCount(LineReader &reader, const std::string &key, int64_t min, int64_t max, int64_t &value, std::string &error)
{
    std::string line;
    if (!reader.Next(line)) {
        error = reader.EndedBefore("\"" + key + "\"");
        return false;
    }
    TextScanner s(line);
    if (!s.Literal(key.c_str()) || !s.Int(INT64_MIN / 2, INT64_MAX / 2, value) || !s.AtEnd()) {
        error = reader.Where() + "expected \"" + key + "<number>\", found \"" + Visible(line) + "\"";
        return false;
    }
    // Checked apart from the parse so that a well-formed number out of range gets its own message
    // with both limits, such as 5000000000 for an unsigned count that ends at 4294967295.
    if (value < min || value > max) {
        error = reader.Where() + key + std::to_string(value) + " is outside " + std::to_string(min) + " to " +
                std::to_string(max);
        return false;
    }
    return true;
}

bool ParseHostRow(const std::string &line, uint32_t i, HalCamera::KpPair &p)
{
    TextScanner s(line);
    uint32_t index = 0;
    // The printed index has to equal the loop's, so a lost, repeated or swapped row is reported at
    // the line where the numbering breaks.
    return s.Uint32(index) && index == i && s.Literal(", ") && s.Uint32(p.firstX) && s.Literal(", ") &&
           s.Uint32(p.firstY) && s.Literal(", ") && s.Uint32(p.secondX) && s.Literal(", ") && s.Uint32(p.secondY) &&
           s.Literal(", ") && s.Uint32(p.distance) && s.AtEnd();
}

bool ReadHostRows(LineReader &reader, const std::string &header, uint32_t count, std::vector<HalCamera::KpPair> &rows,
                  std::string &error)
{
    if (!Expect(reader, header, error)) {
        return false;
    }
    // HostRowsRead, not the printed count itself, decides how many rows must follow, so the number
    // of rows stored need not equal that count.
    const uint32_t expected = HalCamera::HostRowsRead(count);
    rows.reserve(rows.size() + expected);
    std::string line;
    for (uint32_t i = 0; i < expected; ++i) {
        if (!reader.Next(line)) {
            error = reader.EndedBefore("row " + std::to_string(i) + " of " + std::to_string(expected));
            return false;
        }
        HalCamera::KpPair p {};
        if (!ParseHostRow(line, i, p)) {
            error = reader.Where() + "expected host row " + std::to_string(i) + " (six numbers), found \"" +
                    Visible(line) + "\"";
            return false;
        }
        rows.push_back(p);
    }
    return true;
}

bool ParsePair(const std::string &line, int32_t j, DumpedPair &p)
{
    TextScanner s(line);
    int32_t index = 0;
    // The index rule is that of ParseHostRow, but the coordinates here are signed.
    return s.Int32(index) && index == j && s.Literal(", ") && s.Int32(p.srcX) && s.Literal(", ") && s.Int32(p.srcY) &&
           s.Literal(", ") && s.Int32(p.dstX) && s.Literal(", ") && s.Int32(p.dstY) && s.AtEnd();
}

bool ReadPairs(LineReader &reader, const std::string &header, int32_t count, std::vector<DumpedPair> &pairs,
               std::string &error)
{
    if (!Expect(reader, header, error)) {
        return false;
    }
    // The printed count is signed and may be negative. The cast to size_t below needs PairsWithin
    // to return zero or more, because a negative number would turn into a huge reservation.
    const int32_t expected = HalCamera::PairsWithin(count);
    pairs.reserve(pairs.size() + static_cast<size_t>(expected));
    std::string line;
    for (int32_t j = 0; j < expected; ++j) {
        if (!reader.Next(line)) {
            error = reader.EndedBefore("pair " + std::to_string(j) + " of " + std::to_string(expected));
            return false;
        }
        DumpedPair p {};
        if (!ParsePair(line, j, p)) {
            error = reader.Where() + "expected pair " + std::to_string(j) + " (five numbers), found \"" +
                    Visible(line) + "\"";
            return false;
        }
        pairs.push_back(p);
    }
    return true;
}

// Gives a pointer into `r` itself, through which ReadMatrix writes nine numbers. The default
// stands for the software homography, so a new matrix entry in the table needs a case of its own
// here or it would overwrite that one.
double *MatrixOf(ResultEntry entry, MatchResultFile &r)
{
    switch (entry) {
        case ResultEntry::RET_MATRIX:
            return r.retMatrix;
        case ResultEntry::MAT_CENTER:
            return r.matCenter;
        case ResultEntry::SOFT_HOMOGRAPHY:
        default:
            return r.softHomography;
    }
}

/* An entry as dump_format.h lays it out; a count goes to `counts` (by entry) and numbers the entry it counts. */
bool ReadEntry(LineReader &reader, const HalCamera::ResultLabel &label, int64_t *counts, MatchResultFile &r,
               std::string &error)
{
    int64_t &count = counts[static_cast<size_t>(label.entry)];
    // Read before the switch for every layout, though only rows and pairs use it. The table has to
    // list a counter ahead of the entry it counts; otherwise this would still be the initial 0.
    const int64_t counted = counts[static_cast<size_t>(label.counter)];
    switch (label.layout) {
        case ResultLayout::MATRIX:
            return ReadMatrix(reader, label.text, MatrixOf(label.entry, r), error);
        case ResultLayout::UNSIGNED_COUNT:
            return ReadCount(reader, label.text, 0, UINT32_MAX, count, error);
        case ResultLayout::SIGNED_COUNT:
            return ReadCount(reader, label.text, INT32_MIN, INT32_MAX, count, error);
        case ResultLayout::ROWS:
            // The cast loses nothing if the counter is an UNSIGNED_COUNT entry, since ReadCount
            // has held it within 0 to UINT32_MAX.
            return ReadHostRows(reader, label.text, static_cast<uint32_t>(counted), r.rows, error);
        case ResultLayout::PAIRS:
        default:
            return ReadPairs(reader, label.text, static_cast<int32_t>(counted),
                             label.entry == ResultEntry::FILTERED_PAIRS ? r.filtered : r.ransaced, error);
    }
}

/* Every entry of the text in the table's order, then the counts into their fields. */
bool ReadEntries(LineReader &reader, MatchResultFile &r, std::string &error)
{
    // Indexed by ResultEntry, not by position in the table, and wide enough for both signed and
    // unsigned counts.
    int64_t counts[HalCamera::RESULT_ENTRY_COUNT] = {};
    for (const HalCamera::ResultLabel &label : HalCamera::RESULT_LABELS) {
        if (!ReadEntry(reader, label, counts, r, error)) {
            return false;
        }
    }
    // The fields keep the counts as printed; the vectors' sizes tell how many lines were really
    // read.
    r.matchedPointsNum = static_cast<uint32_t>(counts[static_cast<size_t>(ResultEntry::MATCHED_POINTS)]);
    r.matchedKpsNum = static_cast<uint32_t>(counts[static_cast<size_t>(ResultEntry::MATCHED_KPS)]);
    r.filteredNum = static_cast<int32_t>(counts[static_cast<size_t>(ResultEntry::FILTERED_COUNT)]);
    r.ransacedNum = static_cast<int32_t>(counts[static_cast<size_t>(ResultEntry::RANSACED_COUNT)]);
    return true;
}

} // namespace

bool ParseMatchResultText(const std::string &path, const std::string &text, MatchResultFile &result, std::string &error)
{
    // The reader keeps a reference to `text`, which has to outlive it. Rows and pairs are appended
    // to the vectors in `result`, so these should come in empty.
    LineReader reader(path, text);
    if (!ReadEntries(reader, result, error)) {
        return false;
    }
    // One final line break is accepted, as LineReader is then at its end; a further blank line is
    // reported as unexpected.
    if (!reader.AtEnd()) {
        std::string line;
        (void)reader.Next(line);
        error = reader.Where() + "unexpected line after the last section: \"" + Visible(line) + "\"";
        return false;
    }
    return true;
}

bool ParseMatchResult(const std::string &path, MatchResultFile &result, std::string &error)
{
    std::string text;
    // The size limit applies while reading, and a file that could not be read is not parsed.
    return ReadWholeFile(path, MAX_MATCH_RESULT_BYTES, text, error) && ParseMatchResultText(path, text, result, error);
}

} // namespace TreskTools
