// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The columns of frames.csv (frames_csv.h), in the order they are written: each one's name, whether files of the first
 * format have it, and how a row's field is written into it and read back from it.
 */
#ifndef TOOLS_FORMATS_FRAMES_CSV_COLUMNS_H
#define TOOLS_FORMATS_FRAMES_CSV_COLUMNS_H

#include <string>
#include <vector>

#include "tools/formats/frame_table.h"

namespace TreskTools {

/* A row being read, with what two columns together make. */
struct RowReading {
    FrameRow row;
    bool rawX = false; /* raw_x_sensor_px held a value */
    bool rawY = false;
};

/* One field of a record, with where it is for the messages. */
class CsvField {
public:
    CsvField(const std::string &where, const char *column, const std::string &text)
        : where_(where), column_(column), text_(text)
    {
    }

    const std::string &Text() const { return text_; }
    bool Empty() const { return text_.empty(); }
    /* False, with `error` naming the place, the column and the text, which is not `what`. */
    bool Bad(const char *what, std::string &error) const;
    bool Int(int &value, std::string &error) const;
    bool Long(long long &value, std::string &error) const;
    /* A number; infinities and NaN only when `finite` is false. */
    bool Real(double &value, bool finite, std::string &error) const;
    bool Flag(bool &value, std::string &error) const;

private:
    const std::string &where_;
    const char *column_;
    const std::string &text_;
};

enum class ColumnUse : unsigned char {
    REQUIRED, /* written, and in every file since the first format */
    OPTIONAL, /* written; absent from files of the first format */
    LEGACY,   /* only read (and ignored), from files of the first format */
};

struct FrameColumn {
    const char *name;
    ColumnUse use;
    std::string (*put)(const FrameRow &row, int index); /* null for a column that is only read */
    bool (*get)(const CsvField &field, RowReading &reading, int index, std::string &error);
    int index; /* passed to put and get: the axis, the check's part, the homography entry */
};

/* Every column, those that are written first in their order, then the first format's that are only read. */
const std::vector<FrameColumn> &FrameColumns();

/* What two columns make together, and the first format's name of the host's matrix. */
void FinishRow(RowReading &reading);

} // namespace TreskTools

#endif // TOOLS_FORMATS_FRAMES_CSV_COLUMNS_H
