// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Comma-separated text as RFC 4180 has it: a field holding a comma, a quote or a line break is quoted, with its quotes
 * doubled; a record ends at "\n" or "\r\n" (a lone "\r" is part of a field). frames_csv.h gives the records of
 * frames.csv their meaning.
 */
#ifndef TOOLS_FORMATS_CSV_RECORDS_H
#define TOOLS_FORMATS_CSV_RECORDS_H

#include <string>
#include <vector>

namespace TreskTools {

/* A text field as RFC 4180 writes it: quoted when it holds a comma, a quote or a line break. */
std::string CsvQuoted(const std::string &text);

/* One record of the text: its fields, unquoted. */
struct CsvRecord {
    int line; /* where it starts, from 1 */
    std::vector<std::string> fields;
};

/* The records of `text`; false with `error` = "PATH:LINE: what" at the first that is not one. */
bool SplitCsvRecords(const std::string &path, const std::string &text, std::vector<CsvRecord> &records,
                     std::string &error);

} // namespace TreskTools

#endif // TOOLS_FORMATS_CSV_RECORDS_H
