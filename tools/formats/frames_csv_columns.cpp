// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * How each column of frames.csv writes and reads its field of a row.
 */
#include "tools/formats/frames_csv_columns.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "cli/visible_text.h"
#include "tools/formats/text_scanner.h"

namespace TreskTools {

// Converts single fields between a FrameRow and its CSV text. COLUMNS ties each column name to a
// put and a get function; templates over a member pointer cover plain members, and an index picks
// the part where one pair serves several columns. Getters fill a RowReading through the CsvField
// parsers, which refuse a field unless its whole text fits and report through Bad, whose false
// result they pass on. After the last getter of a record FinishRow must run, since the presence of
// a truth or raw offset depends on two columns.
bool CsvField::Bad(const char *what, std::string &error) const
{
    error = where_ + "column " + column_ + ": \"" + TreskCli::Visible(text_) + "\" is not " + what;
    return false;
}

bool CsvField::Int(int &value, std::string &error) const
{
    // Parses into a local, so value keeps its old content on failure. The AtEnd test refuses
    // trailing text, as in "12x".
    TextScanner s(text_);
    int32_t parsed = 0;
    if (!s.Int32(parsed) || !s.AtEnd()) {
        return Bad("an integer", error);
    }
    value = parsed;
    return true;
}

bool CsvField::Long(long long &value, std::string &error) const
{
    TextScanner s(text_);
    int64_t parsed = 0;
    // Accepts the whole 64-bit range; a negative number is not refused here.
    if (!s.Int(INT64_MIN, INT64_MAX, parsed) || !s.AtEnd()) {
        return Bad("an integer", error);
    }
    value = static_cast<long long>(parsed);
    return true;
}

bool CsvField::Real(double &value, bool finite, std::string &error) const
{
    TextScanner s(text_);
    // Value is handed straight to the scanner, so unlike in Int it may have changed when this
    // returns false: a non-finite number is stored before the finite test refuses it.
    if (!s.Double(value) || !s.AtEnd() || (finite && !std::isfinite(value))) {
        return Bad(finite ? "a finite number" : "a number", error);
    }
    return true;
}

bool CsvField::Flag(bool &value, std::string &error) const
{
    // Exact match: "true" or "01" is an error and does not count as set.
    if (text_ != "0" && text_ != "1") {
        return Bad("0 or 1", error);
    }
    value = text_ == "1";
    return true;
}

namespace {

/* Text columns as they are. */
template <std::string FrameRow::*M> std::string PutText(const FrameRow &row, int)
{
    return row.*M;
}

// Takes any text, so it cannot fail. The unnamed index and error parameters are there because the
// getters in COLUMNS share one signature.
template <std::string FrameRow::*M> bool GetText(const CsvField &field, RowReading &reading, int, std::string &)
{
    reading.row.*M = field.Text();
    return true;
}

template <int FrameRow::*M> std::string PutInt(const FrameRow &row, int)
{
    return std::to_string(row.*M);
}

template <int FrameRow::*M> bool GetInt(const CsvField &field, RowReading &reading, int, std::string &error)
{
    return field.Int(reading.row.*M, error);
}

/* A count that is -1 when not recorded: an empty field. */
template <int FrameRow::*M> std::string PutCount(const FrameRow &row, int)
{
    // Every negative count is written as an empty field, so -5 would come back as -1.
    return row.*M < 0 ? "" : std::to_string(row.*M);
}

template <int FrameRow::*M> bool GetCount(const CsvField &field, RowReading &reading, int, std::string &error)
{
    reading.row.*M = -1;
    // An empty field succeeds before Int is tried and keeps the -1 set above.
    return field.Empty() || field.Int(reading.row.*M, error);
}

template <bool FrameRow::*M> std::string PutFlag(const FrameRow &row, int)
{
    return row.*M ? "1" : "0";
}

template <bool FrameRow::*M> bool GetFlag(const CsvField &field, RowReading &reading, int, std::string &error)
{
    return field.Flag(reading.row.*M, error);
}

/* 17 significant digits read back to the same bits. */
std::string Exact(double value)
{
    char text[40];
    // The longest result has 24 characters: a sign, 17 digits, a point and an exponent such as
    // e-308. The buffer holds that and the terminator.
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

/* A finite real that is NaN when not recorded: an empty field. */
template <double FrameRow::*M> std::string PutReal(const FrameRow &row, int)
{
    return std::isnan(row.*M) ? "" : Exact(row.*M);
}

template <double FrameRow::*M> bool GetReal(const CsvField &field, RowReading &reading, int, std::string &error)
{
    reading.row.*M = std::numeric_limits<double>::quiet_NaN();
    // The finite flag refuses a written NaN or infinity; the way to say "not recorded" is an empty
    // field.
    return field.Empty() || field.Real(reading.row.*M, true, error);
}

std::string PutZoom(const FrameRow &row, int)
{
    char text[32] = "";
    if (!std::isnan(row.zoom)) {
        // Nine significant digits are enough to restore a float: 0.1f is written as 0.100000001
        // and narrows back to the same value.
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(row.zoom));
    }
    return text;
}

bool GetZoom(const CsvField &field, RowReading &reading, int, std::string &error)
{
    // Stays NaN when the field is empty, and the narrowing to float below keeps it NaN.
    double zoom = std::numeric_limits<double>::quiet_NaN();
    if (!field.Empty() && !field.Real(zoom, true, error)) {
        return false;
    }
    reading.row.zoom = static_cast<float>(zoom);
    return true;
}

/* The raw offset, x (index 0) or y (1): empty when no candidate was measured. */
std::string PutRaw(const FrameRow &row, int index)
{
    return row.hasRaw ? std::to_string(index == 0 ? row.rawX : row.rawY) : "";
}

bool GetRaw(const CsvField &field, RowReading &reading, int index, std::string &error)
{
    // Leaves this half's flag false, so FinishRow reports no raw offset unless both halves were
    // present.
    if (field.Empty()) {
        return true;
    }
    (index == 0 ? reading.rawX : reading.rawY) = true;
    // The flag is raised before the number is parsed. That does no harm, because ParseRecord drops
    // the whole reading when a getter fails.
    return field.Int(index == 0 ? reading.row.rawX : reading.row.rawY, error);
}

/* The truth, x (index 0) or y (1): empty without one. */
std::string PutTruth(const FrameRow &row, int index)
{
    return row.hasTruth ? Exact(index == 0 ? row.truthX : row.truthY) : "";
}

bool GetTruth(const CsvField &field, RowReading &reading, int index, std::string &error)
{
    double &value = index == 0 ? reading.row.truthX : reading.row.truthY;
    // NaN marks a missing truth until FinishRow runs. The member's default of 0.0 would not do,
    // since 0 is a valid truth coordinate.
    value = std::numeric_limits<double>::quiet_NaN();
    return field.Empty() || field.Real(value, true, error);
}

std::string PutPass(const FrameRow &row, int)
{
    // Three states share one column: "1" for passed, "0" for failed and an empty field for not
    // judged.
    return row.pass < 0 ? "" : std::to_string(row.pass);
}

bool GetPass(const CsvField &field, RowReading &reading, int, std::string &error)
{
    bool pass = false;
    if (field.Empty()) {
        reading.row.pass = -1;
        return true;
    }
    // Flag refuses "-1", so an unjudged row has to be an empty field.
    if (!field.Flag(pass, error)) {
        return false;
    }
    reading.row.pass = pass ? 1 : 0;
    return true;
}

/* The deciding check: 0 name, 1 value, 2 relation, 3 limit, 4 unit. */
enum CheckPart { CHECK_NAME, CHECK_VALUE, CHECK_RELATION, CHECK_LIMIT, CHECK_UNIT };

std::string PutCheck(const FrameRow &row, int part)
{
    const RowCheck &c = row.deciding;
    // The name decides whether there is a check at all: without one all five fields are empty,
    // even if the other members are set.
    if (c.name.empty()) {
        return "";
    }
    switch (part) {
        case CHECK_NAME:
            return c.name;
        case CHECK_VALUE:
            return Exact(c.value); /* a recorded NaN or infinity is written as such */
        case CHECK_RELATION:
            return c.relation;
        case CHECK_LIMIT:
            return Exact(c.limit);
        default:
            return c.unit;
    }
}

bool IsRelation(const std::string &text)
{
    // Empty text is allowed because a row without a deciding check has an empty relation field.
    return text.empty() || text == "<" || text == "<=" || text == ">" || text == ">=" || text == "==" || text == "!=";
}

bool GetCheck(const CsvField &field, RowReading &reading, int part, std::string &error)
{
    RowCheck &c = reading.row.deciding;
    switch (part) {
        case CHECK_NAME:
            c.name = field.Text();
            return true;
        case CHECK_VALUE:
            // An empty field leaves the NaN that RowCheck starts with. Non-finite numbers are
            // accepted here, unlike in GetReal, since PutCheck writes the value as it is.
            return field.Empty() || field.Real(c.value, false, error);
        case CHECK_RELATION:
            c.relation = field.Text();
            // The text is already stored when it is tested; on failure the reading is discarded
            // with it.
            return IsRelation(c.relation) || field.Bad("a relation (<, <=, >, >=, ==, !=)", error);
        case CHECK_LIMIT:
            return field.Empty() || field.Real(c.limit, false, error);
        default:
            c.unit = field.Text();
            return true;
    }
}

std::string PutMicros(const FrameRow &row, int)
{
    return row.ransacMicros < 0 ? "" : std::to_string(row.ransacMicros);
}

bool GetMicros(const CsvField &field, RowReading &reading, int, std::string &error)
{
    reading.row.ransacMicros = -1;
    // Goes through Long because the member is a long long, wider than what Int parses.
    return field.Empty() || field.Long(reading.row.ransacMicros, error);
}

std::string PutHomography(const FrameRow &row, int index)
{
    // The index comes from COLUMNS and is not range-checked, so each entry there must stay below
    // HOMOGRAPHY_SIZE. The values are written even when the stage did not run; stage_ran tells the
    // two cases apart.
    return Exact(row.homo[index]);
}

bool GetHomography(const CsvField &field, RowReading &reading, int index, std::string &error)
{
    // There is no empty-field case: each matrix column must hold a finite number in every record.
    return field.Real(reading.row.homo[index], true, error);
}

std::string PutBits(const FrameRow &row, int)
{
    std::string bits;
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        uint64_t word = 0;
        // Copying the bytes yields the bit pattern without breaking the aliasing rules; a cast to
        // uint64_t would convert the number instead. For 1.0 the word prints as 3ff0000000000000.
        std::memcpy(&word, &row.homo[i], sizeof(word));
        char hex[24];
        // Zero-padding gives each word 16 digits, and a space goes before all but the first, so
        // the entries can be split by position.
        std::snprintf(hex, sizeof(hex), "%s%016llx", i == 0 ? "" : " ", static_cast<unsigned long long>(word));
        bits += hex;
    }
    return bits;
}

/* The decimal columns carry the same bits; the hexadecimal copy is for the eye. */
bool GetNothing(const CsvField &, RowReading &, int, std::string &)
{
    return true;
}

// The order here is the column order of written files. Put and get in one entry must name the same
// member and index, or a value returns in the wrong place. A file lacking a REQUIRED column is
// refused, so a column that existing files do not have needs to be OPTIONAL. LEGACY entries are
// recognised when reading but never written, which is why their put may be null.
const std::vector<FrameColumn> COLUMNS = {
    {"run", ColumnUse::REQUIRED, PutText<&FrameRow::run>, GetText<&FrameRow::run>, 0},
    {"frame", ColumnUse::REQUIRED, PutInt<&FrameRow::frame>, GetInt<&FrameRow::frame>, 0},
    {"zoom_factor", ColumnUse::REQUIRED, PutZoom, GetZoom, 0},
    {"scene", ColumnUse::REQUIRED, PutText<&FrameRow::scene>, GetText<&FrameRow::scene>, 0},
    {"host_rows", ColumnUse::REQUIRED, PutInt<&FrameRow::rows>, GetInt<&FrameRow::rows>, 0},
    {"filtered_pairs", ColumnUse::REQUIRED, PutCount<&FrameRow::filtered>, GetCount<&FrameRow::filtered>, 0},
    {"ransac_inliers", ColumnUse::REQUIRED, PutCount<&FrameRow::ransaced>, GetCount<&FrameRow::ransaced>, 0},
    {"host_inliers", ColumnUse::REQUIRED, PutInt<&FrameRow::hostInliers>, GetInt<&FrameRow::hostInliers>, 0},
    {"matrix", ColumnUse::REQUIRED, PutText<&FrameRow::matrix>, GetText<&FrameRow::matrix>, 0},
    {"matrix_reason", ColumnUse::OPTIONAL, PutText<&FrameRow::matrixReason>, GetText<&FrameRow::matrixReason>, 0},
    {"valid", ColumnUse::REQUIRED, PutFlag<&FrameRow::valid>, GetFlag<&FrameRow::valid>, 0},
    {"offset_x_sensor_px", ColumnUse::REQUIRED, PutInt<&FrameRow::offsetX>, GetInt<&FrameRow::offsetX>, 0},
    {"offset_y_sensor_px", ColumnUse::REQUIRED, PutInt<&FrameRow::offsetY>, GetInt<&FrameRow::offsetY>, 0},
    {"raw_x_sensor_px", ColumnUse::OPTIONAL, PutRaw, GetRaw, 0},
    {"raw_y_sensor_px", ColumnUse::OPTIONAL, PutRaw, GetRaw, 1},
    {"truth_x_sensor_px", ColumnUse::REQUIRED, PutTruth, GetTruth, 0},
    {"truth_y_sensor_px", ColumnUse::REQUIRED, PutTruth, GetTruth, 1},
    {"error_sensor_px", ColumnUse::REQUIRED, PutReal<&FrameRow::error>, GetReal<&FrameRow::error>, 0},
    {"settled", ColumnUse::OPTIONAL, PutFlag<&FrameRow::settled>, GetFlag<&FrameRow::settled>, 0},
    {"pass", ColumnUse::OPTIONAL, PutPass, GetPass, 0},
    {"outcome_code", ColumnUse::OPTIONAL, PutText<&FrameRow::outcome>, GetText<&FrameRow::outcome>, 0},
    {"refusal", ColumnUse::OPTIONAL, PutText<&FrameRow::refusal>, GetText<&FrameRow::refusal>, 0},
    {"deciding_check", ColumnUse::OPTIONAL, PutCheck, GetCheck, CHECK_NAME},
    {"deciding_value", ColumnUse::OPTIONAL, PutCheck, GetCheck, CHECK_VALUE},
    {"deciding_relation", ColumnUse::OPTIONAL, PutCheck, GetCheck, CHECK_RELATION},
    {"deciding_limit", ColumnUse::OPTIONAL, PutCheck, GetCheck, CHECK_LIMIT},
    {"deciding_unit", ColumnUse::OPTIONAL, PutCheck, GetCheck, CHECK_UNIT},
    {"dump_frame", ColumnUse::REQUIRED, PutCount<&FrameRow::dumpIndex>, GetCount<&FrameRow::dumpIndex>, 0},
    {"stage_ran", ColumnUse::REQUIRED, PutFlag<&FrameRow::stageRan>, GetFlag<&FrameRow::stageRan>, 0},
    {"ransac_path", ColumnUse::OPTIONAL, PutText<&FrameRow::ransacPath>, GetText<&FrameRow::ransacPath>, 0},
    {"ransac_threshold_match_px", ColumnUse::OPTIONAL, PutReal<&FrameRow::ransacThreshold>,
     GetReal<&FrameRow::ransacThreshold>, 0},
    {"ransac_iterations", ColumnUse::OPTIONAL, PutCount<&FrameRow::ransacIterations>,
     GetCount<&FrameRow::ransacIterations>, 0},
    {"ransac_time_us", ColumnUse::OPTIONAL, PutMicros, GetMicros, 0},
    {"soft_h0", ColumnUse::REQUIRED, PutHomography, GetHomography, 0},
    {"soft_h1", ColumnUse::REQUIRED, PutHomography, GetHomography, 1},
    {"soft_h2_match_px", ColumnUse::REQUIRED, PutHomography, GetHomography, 2},
    {"soft_h3", ColumnUse::REQUIRED, PutHomography, GetHomography, 3},
    {"soft_h4", ColumnUse::REQUIRED, PutHomography, GetHomography, 4},
    {"soft_h5_match_px", ColumnUse::REQUIRED, PutHomography, GetHomography, 5},
    {"soft_h6_per_match_px", ColumnUse::REQUIRED, PutHomography, GetHomography, 6},
    {"soft_h7_per_match_px", ColumnUse::REQUIRED, PutHomography, GetHomography, 7},
    {"soft_h8", ColumnUse::REQUIRED, PutHomography, GetHomography, 8},
    {"soft_h_bits_hex", ColumnUse::REQUIRED, PutBits, GetNothing, 0},
    /* The first format's outcome words came from the log text and do not map onto the trace's outcomes. */
    {"outcome", ColumnUse::LEGACY, nullptr, GetNothing, 0},
};

} // namespace

const std::vector<FrameColumn> &FrameColumns()
{
    // Returns the table itself and not a copy; MapHeader depends on the entries keeping their
    // addresses. The table is built during static initialisation, so initialisers in other source
    // files must not call this.
    return COLUMNS;
}

/* What two columns make together, and the first format's name of the host's matrix. */
void FinishRow(RowReading &reading)
{
    FrameRow &row = reading.row;
    // Both halves are needed: a record with an x but no y counts as having no truth.
    row.hasTruth = !std::isnan(row.truthX) && !std::isnan(row.truthY);
    // Replaces the NaN markers with the default 0.0, and also clears a lone half. It must follow
    // the hasTruth line, which reads those markers.
    row.truthX = row.hasTruth ? row.truthX : 0.0;
    row.truthY = row.hasTruth ? row.truthY : 0.0;
    row.hasRaw = reading.rawX && reading.rawY;
    // Other matrix names pass through unchanged, so applying this to a current file has no effect.
    row.matrix = row.matrix == "homo" ? "homoMatrix" : row.matrix;
}

} // namespace TreskTools
