/*
 * Printing, summarising and storing the per-frame rows.
 */
#include "frame_table.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "cli/visible_text.h"
#include "text_scanner.h"

namespace TreskTools {
namespace {

/* Columns of frames.csv, in order. */
enum CsvColumn {
    // The enumerator order is the field order in the file: COLUMN_NAMES, the format string in
    // WriteCsvRow and the parsers all rely on it, so a column is added or moved in all of them
    // together.
    COL_RUN,
    COL_FRAME,
    COL_ZOOM,
    COL_SCENE,
    COL_ROWS,
    COL_FILTERED,
    COL_RANSACED,
    COL_HOST,
    COL_MATRIX,
    COL_VALID,
    COL_OFFSET_X,
    COL_OFFSET_Y,
    COL_TRUTH_X,
    COL_TRUTH_Y,
    COL_ERROR,
    COL_OUTCOME,
    COL_DUMP,
    COL_STAGE,
    // First of the consecutive homography columns; element i is at COL_H0 + i. With the nine names
    // soft_h0 to soft_h8, COL_H0 is 18, COL_BITS 27 and COL_COUNT 28.
    COL_H0,
    // Written as a copy of the elements before it and counted by Complete, but ParseResults does
    // not read it back.
    COL_BITS = COL_H0 + HOMOGRAPHY_SIZE,
    COL_COUNT,
};

// Indexed by CsvColumn. The texts form the header line that ParseCsvText compares exactly, so
// changing one makes files written with the old name unreadable.
const char *const COLUMN_NAMES[COL_COUNT] = {
    "run",
    "frame",
    "zoom_factor",
    "scene",
    "host_rows",
    "filtered_pairs",
    "ransac_inliers",
    "host_inliers",
    "matrix",
    "valid",
    "offset_x_sensor_px",
    "offset_y_sensor_px",
    "truth_x_sensor_px",
    "truth_y_sensor_px",
    "error_sensor_px",
    "outcome",
    "dump_frame",
    "stage_ran",
    "soft_h0",
    "soft_h1",
    "soft_h2_match_px",
    "soft_h3",
    "soft_h4",
    "soft_h5_match_px",
    "soft_h6_per_match_px",
    "soft_h7_per_match_px",
    "soft_h8",
    "soft_h_bits_hex",
};

// 268435456 bytes. ReadCsv holds the whole file in memory, so it checks this limit before
// allocating.
constexpr size_t MAX_CSV_BYTES = 256u << 20;

// For the printed table, where a stage that did not run shows as "-"; the CSV uses OptionalCount
// and an empty field instead.
std::string CountText(int value)
{
    return value < 0 ? "-" : std::to_string(value);
}

// Splits at every comma, with no quoting, so a text column must not contain one. Empty fields are
// kept: "a,,b" gives three fields, and an empty line gives one empty field.
std::vector<std::string> SplitFields(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', start)) {
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

/* The fields of one CSV line, read with errors that name the line and the column. */
class CsvLine {
public:
    CsvLine(const std::string &where, const std::string &line) : where_(where), fields_(SplitFields(line)) {}

    // Must succeed before any other method is called, because Text indexes the fields without a
    // bounds check.
    bool Complete(std::string &error) const;
    const std::string &Text(int col) const { return fields_[static_cast<size_t>(col)]; }
    /* An integer; an empty field gives `missing` when `optional`. */
    bool Int(int col, int &value, bool optional, int missing, std::string &error) const;
    /* A finite decimal number; an empty field gives NaN when `optional`. */
    bool Real(int col, double &value, bool optional, std::string &error) const;
    bool Flag(int col, bool &value, std::string &error) const;

private:
    // Fills `error` and returns false in every case, so a reader can return its result directly.
    bool Bad(int col, const char *what, std::string &error) const;

    // Prefix of each message, "FILE:LINE: " with the trailing space.
    std::string where_;
    std::vector<std::string> fields_;
};

bool CsvLine::Complete(std::string &error) const
{
    if (fields_.size() != static_cast<size_t>(COL_COUNT)) {
        error = where_ + std::to_string(fields_.size()) + " fields instead of " + std::to_string(COL_COUNT);
        return false;
    }
    return true;
}

bool CsvLine::Bad(int col, const char *what, std::string &error) const
{
    error = where_ + "column " + COLUMN_NAMES[col] + ": \"" + TreskCli::Visible(Text(col)) + "\" is not " + what;
    return false;
}

// The number must take up the whole field: "12x" fails at AtEnd. `value` is written only on
// success.
bool CsvLine::Int(int col, int &value, bool optional, int missing, std::string &error) const
{
    if (optional && Text(col).empty()) {
        value = missing;
        return true;
    }
    TextScanner s(Text(col));
    int32_t parsed = 0;
    if (!s.Int32(parsed) || !s.AtEnd()) {
        return Bad(col, "an integer", error);
    }
    value = parsed;
    return true;
}

bool CsvLine::Real(int col, double &value, bool optional, std::string &error) const
{
    if (optional && Text(col).empty()) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    TextScanner s(Text(col));
    // A spelled-out infinity or NaN is refused too, which leaves the empty field as the one way to
    // say that a value is missing.
    if (!s.Double(value) || !s.AtEnd() || !std::isfinite(value)) {
        return Bad(col, "a finite number", error);
    }
    return true;
}

bool CsvLine::Flag(int col, bool &value, std::string &error) const
{
    if (Text(col) != "0" && Text(col) != "1") {
        return Bad(col, "0 or 1", error);
    }
    value = Text(col) == "1";
    return true;
}

// The || chain stops at the first bad column, so `error` describes that one. Empty filtered and
// ransaced fields become -1, the mark for a stage that did not run.
bool ParseCounts(const CsvLine &l, FrameRow &row, std::string &error)
{
    double zoom = 0.0;
    if (!l.Int(COL_FRAME, row.frame, false, 0, error) || !l.Real(COL_ZOOM, zoom, false, error) ||
        !l.Int(COL_ROWS, row.rows, false, 0, error) || !l.Int(COL_FILTERED, row.filtered, true, -1, error) ||
        !l.Int(COL_RANSACED, row.ransaced, true, -1, error) || !l.Int(COL_HOST, row.hostInliers, false, 0, error)) {
        return false;
    }
    // The nine significant digits written for the zoom are enough to restore the same float after
    // this narrowing.
    row.zoom = static_cast<float>(zoom);
    return true;
}

bool ParseResults(const CsvLine &l, FrameRow &row, std::string &error)
{
    double truthY = 0.0;
    if (!l.Flag(COL_VALID, row.valid, error) || !l.Int(COL_OFFSET_X, row.offsetX, false, 0, error) ||
        !l.Int(COL_OFFSET_Y, row.offsetY, false, 0, error) || !l.Real(COL_TRUTH_X, row.truthX, true, error) ||
        !l.Real(COL_TRUTH_Y, truthY, true, error) || !l.Real(COL_ERROR, row.error, true, error) ||
        !l.Int(COL_DUMP, row.dumpIndex, true, -1, error) || !l.Flag(COL_STAGE, row.stageRan, error)) {
        return false;
    }
    // The CSV has no column for hasTruth, so it is rebuilt here: both coordinates must be present.
    // Otherwise both go back to 0.0, the defaults of FrameRow, so that no NaN stays in them.
    row.hasTruth = !std::isnan(row.truthX) && !std::isnan(truthY);
    row.truthX = row.hasTruth ? row.truthX : 0.0;
    row.truthY = row.hasTruth ? truthY : 0.0;
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        // Required even when the stage did not run, since WriteCsvRow writes every element in any
        // case.
        if (!l.Real(COL_H0 + i, row.homo[i], false, error)) {
            return false;
        }
    }
    return true;
}

// Fills what the columns hold. `position` and `reason` have no column and keep their defaults, so
// a caller that wants to pass the rows to Summarise has to set `position` itself.
bool ParseCsvRow(const std::string &where, const std::string &text, FrameRow &row, std::string &error)
{
    const CsvLine l(where, text);
    if (!l.Complete(error) || !ParseCounts(l, row, error) || !ParseResults(l, row, error)) {
        return false;
    }
    row.run = l.Text(COL_RUN);
    row.scene = l.Text(COL_SCENE);
    row.matrix = l.Text(COL_MATRIX);
    row.outcome = l.Text(COL_OUTCOME);
    return true;
}

/* The next line without its ending, "\n" or "\r\n" (a file that went through a Windows editor). */
bool NextLine(std::istream &lines, std::string &line)
{
    if (!std::getline(lines, line)) {
        return false;
    }
    // At eof the last line had no "\n", so a trailing '\r' there is not part of a line ending and
    // stays.
    if (!line.empty() && line.back() == '\r' && !lines.eof()) {
        line.pop_back();
    }
    return true;
}

// NaN becomes an empty field, which CsvLine::Real turns back into NaN. The longest finite text has
// 24 characters and fits the buffer.
std::string Optional(double value)
{
    char text[32] = "";
    if (!std::isnan(value)) {
        std::snprintf(text, sizeof(text), "%.17g", value);
    }
    return text;
}

// Counterpart of CsvLine::Int with `missing` -1: a negative count is written as nothing and read
// back as -1.
std::string OptionalCount(int value)
{
    return value < 0 ? "" : std::to_string(value);
}

std::string HomographyBits(const double *h)
{
    std::string bits;
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        uint64_t word = 0;
        // Copying the bytes gives the bit pattern without converting the value: 1.0 becomes
        // 3ff0000000000000, and -0.0 differs from 0.0 in its first digit.
        std::memcpy(&word, &h[i], sizeof(word));
        char hex[24];
        std::snprintf(hex, sizeof(hex), "%s%016llx", i == 0 ? "" : " ", static_cast<unsigned long long>(word));
        bits += hex;
    }
    return bits;
}

void WriteCsvRow(std::FILE *file, const FrameRow &r)
{
    // The arguments follow CsvColumn from COL_RUN to COL_STAGE. The temporary strings behind the
    // c_str() calls live until the whole call has ended.
    std::fprintf(file, "%s,%d,%.9g,%s,%d,%s,%s,%d,%s,%d,%d,%d,%s,%s,%s,%s,%s,%d", r.run.c_str(), r.frame,
                 static_cast<double>(r.zoom), r.scene.c_str(), r.rows, OptionalCount(r.filtered).c_str(),
                 OptionalCount(r.ransaced).c_str(), r.hostInliers, r.matrix.c_str(), r.valid ? 1 : 0, r.offsetX,
                 r.offsetY, Optional(r.hasTruth ? r.truthX : NAN).c_str(),
                 Optional(r.hasTruth ? r.truthY : NAN).c_str(), Optional(r.error).c_str(), r.outcome.c_str(),
                 OptionalCount(r.dumpIndex).c_str(), r.stageRan ? 1 : 0);
    for (double h : r.homo) {
        std::fprintf(file, ",%.17g", h);
    }
    std::fprintf(file, ",%s\n", HomographyBits(r.homo).c_str());
}

} // namespace

void PrintTableHeader(std::FILE *out)
{
    // The widths are those of PrintTableRow; change both together or the columns no longer line
    // up.
    std::fprintf(out, "%5s %5s %-15s %5s %5s %6s %5s %-9s %5s %13s %15s %6s  %s\n", "frame", "zoom", "scene", "rows",
                 "filt", "ransac", "host", "matrix", "valid", "offset", "truth", "error", "outcome");
}

void PrintTableRow(std::FILE *out, const FrameRow &row)
{
    char offset[32];
    std::snprintf(offset, sizeof(offset), "(%d, %d)", row.offsetX, row.offsetY);
    char truth[40] = "-";
    if (row.hasTruth) {
        std::snprintf(truth, sizeof(truth), "(%.1f, %.1f)", row.truthX, row.truthY);
    }
    char error[16] = "-";
    if (!std::isnan(row.error)) {
        std::snprintf(error, sizeof(error), "%.1f", row.error);
    }
    std::fprintf(out, "%5d %5.2f %-15s %5d %5s %6s %5d %-9s %5d %13s %15s %6s  %s\n", row.frame,
                 static_cast<double>(row.zoom), row.scene.c_str(), row.rows, CountText(row.filtered).c_str(),
                 CountText(row.ransaced).c_str(), row.hostInliers, row.matrix.c_str(), row.valid ? 1 : 0, offset, truth,
                 error, row.outcome.c_str());
}

RunSummary Summarise(const std::vector<FrameRow> &rows)
{
    RunSummary s;
    std::vector<double> errors;
    for (const FrameRow &row : rows) {
        ++s.frames;
        // Skips the positions 0 and 1 of a run, which are counted in `frames` only.
        if (row.position < SETTLE_FRAMES) {
            continue;
        }
        ++s.settled;
        if (row.valid && !std::isnan(row.error)) {
            ++s.withOffset;
            errors.push_back(row.error);
        } else {
            // Infinity sorts to the end and becomes the maximum, so one settled frame without an
            // offset fails any finite tolerance. Errors 3 and 5 plus one such frame give a median
            // of 5 and an infinite maximum.
            errors.push_back(std::numeric_limits<double>::infinity());
        }
    }
    if (errors.empty()) {
        return s;
    }
    std::sort(errors.begin(), errors.end());
    const size_t mid = errors.size() / 2;
    // An even count averages the two middle values: 2, 4, 6 and infinity give (4 + 6) / 2 = 5.
    s.median = errors.size() % 2 == 1 ? errors[mid] : (errors[mid - 1] + errors[mid]) / 2.0;
    s.max = errors.back();
    return s;
}

void PrintSummary(std::FILE *out, const std::string &label, const RunSummary &s, double tolerance)
{
    // Handled first because the maximum is still 0.0 here and would pass any tolerance; with a
    // finite tolerance such a run is reported as FAIL.
    if (s.settled == 0) {
        std::fprintf(out,
                     "summary %-32s nothing settled: %d frame%s, and a frame counts only once the history has had %d "
                     "frames to fill%s\n",
                     label.c_str(), s.frames, s.frames == 1 ? "" : "s", SETTLE_FRAMES,
                     std::isinf(tolerance) ? "" : "  FAIL");
        return;
    }
    std::fprintf(out, "summary %-32s settled %3d  with offset %3d  median error %6.2f  max error %6.2f", label.c_str(),
                 s.settled, s.withOffset, s.median, s.max);
    if (std::isinf(tolerance)) {
        std::fprintf(out, "\n");
        return;
    }
    // The limit is inclusive: an error equal to the tolerance passes.
    const bool pass = s.settled > 0 && s.max <= tolerance;
    std::fprintf(out, "  tolerance %5.1f  %s\n", tolerance, pass ? "PASS" : "FAIL");
}

std::string CsvHeaderText()
{
    std::string header;
    for (int c = 0; c < COL_COUNT; ++c) {
        header += std::string(c == 0 ? "" : ",") + COLUMN_NAMES[c];
    }
    return header;
}

bool WriteCsv(const std::string &path, const std::vector<FrameRow> &rows)
{
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "%s\n", CsvHeaderText().c_str());
    for (const FrameRow &r : rows) {
        WriteCsvRow(file, r);
    }
    // fclose writes out what is still buffered, so a full disk may show up only in its result.
    return std::fclose(file) == 0;
}

// Appends to `rows` without clearing it; after a failure the rows before the bad line are still
// there. An empty line between rows is an error, as it has one field instead of COL_COUNT.
bool ParseCsvText(const std::string &path, const std::string &text, std::vector<FrameRow> &rows, std::string &error)
{
    std::istringstream lines(text);
    std::string line;
    if (!NextLine(lines, line) || line != CsvHeaderText()) {
        error = path + ":1: not a frames.csv of these tools (its first line is not the column list)";
        return false;
    }
    for (int lineNo = 2; NextLine(lines, line); ++lineNo) {
        FrameRow row;
        if (!ParseCsvRow(path + ":" + std::to_string(lineNo) + ": ", line, row, error)) {
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

bool ReadCsv(const std::string &path, std::vector<FrameRow> &rows, std::string &error)
{
    // Opening at the end lets tellg report the size, and binary mode keeps that number equal to
    // the bytes read later.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    const std::streamoff size = file.tellg();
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
