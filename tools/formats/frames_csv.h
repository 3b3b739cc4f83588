// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * frames.csv: the per-frame rows of a run, machine-readable, for comparing runs and for a tuning engineer's own
 * scripts.
 *
 * Comma-separated (RFC 4180: a text field holding a comma, a quote or a line break is quoted), decimal throughout,
 * with the unit in each column's name; an empty field is a value that was not recorded. The software homography is
 * written with 17 significant digits, which read back to the same bits, and its bit pattern is repeated in
 * hexadecimal in one extra column, so that a replay can be checked bit for bit against the run that wrote the dumps.
 * Columns are found by name, so files of the first format (before the frame trace) still read, with the trace's
 * columns not recorded.
 */
#ifndef TOOLS_FORMATS_FRAMES_CSV_H
#define TOOLS_FORMATS_FRAMES_CSV_H

#include <string>
#include <vector>

#include "tools/formats/frame_table.h"

namespace TreskTools {

/* The CSV's first line: the column names, units in the names. */
std::string CsvHeaderText();

/* The whole file as text: the header, then one line per row. */
std::string CsvText(const std::vector<FrameRow> &rows);
/* The file, whole or not at all; false with `error` naming it and the reason when it cannot be written. */
bool WriteCsv(const std::string &path, const std::vector<FrameRow> &rows, std::string &error);
/* Rows of a CSV written by WriteCsv; false with `error` = "FILE:LINE: what" when a line or field is not one. */
bool ReadCsv(const std::string &path, std::vector<FrameRow> &rows, std::string &error);
bool ParseCsvText(const std::string &path, const std::string &text, std::vector<FrameRow> &rows, std::string &error);

} // namespace TreskTools

#endif // TOOLS_FORMATS_FRAMES_CSV_H
