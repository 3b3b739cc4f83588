/*
 * Writing and reading frames.csv.
 */
#include "tools/formats/frames_csv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <utility>

#include "cli/visible_text.h"
#include "tools/formats/text_scanner.h"

namespace TreskTools {
namespace {

constexpr size_t MAX_CSV_BYTES = 256u << 20;

/* A row being read, with what two columns together make. */
struct RowReading {
    FrameRow row;
    bool rawX = false; /* raw_x_sensor_px held a value */
    bool rawY = false;
};

/* One field of a record, with where it is for the messages. */
class Field {
public:
    Field(const std::string &where, const char *column, const std::string &text)
        : where_(where), column_(column), text_(text)
    {
    }

    const std::string &Text() const { return text_; }
    bool Empty() const { return text_.empty(); }
    bool Bad(const char *what, std::string &error) const
    {
        error = where_ + "column " + column_ + ": \"" + TreskCli::Visible(text_) + "\" is not " + what;
        return false;
    }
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

bool Field::Int(int &value, std::string &error) const
{
    TextScanner s(text_);
    int32_t parsed = 0;
    if (!s.Int32(parsed) || !s.AtEnd()) {
        return Bad("an integer", error);
    }
    value = parsed;
    return true;
}

bool Field::Long(long long &value, std::string &error) const
{
    TextScanner s(text_);
    int64_t parsed = 0;
    if (!s.Int(INT64_MIN, INT64_MAX, parsed) || !s.AtEnd()) {
        return Bad("an integer", error);
    }
    value = static_cast<long long>(parsed);
    return true;
}

bool Field::Real(double &value, bool finite, std::string &error) const
{
    TextScanner s(text_);
    if (!s.Double(value) || !s.AtEnd() || (finite && !std::isfinite(value))) {
        return Bad(finite ? "a finite number" : "a number", error);
    }
    return true;
}

bool Field::Flag(bool &value, std::string &error) const
{
    if (text_ != "0" && text_ != "1") {
        return Bad("0 or 1", error);
    }
    value = text_ == "1";
    return true;
}

using PutFunction = std::string (*)(const FrameRow &row, int index);
using GetFunction = bool (*)(const Field &field, RowReading &reading, int index, std::string &error);

/* Text columns as they are. */
template <std::string FrameRow::*M> std::string PutText(const FrameRow &row, int)
{
    return row.*M;
}

template <std::string FrameRow::*M> bool GetText(const Field &field, RowReading &reading, int, std::string &)
{
    reading.row.*M = field.Text();
    return true;
}

template <int FrameRow::*M> std::string PutInt(const FrameRow &row, int)
{
    return std::to_string(row.*M);
}

template <int FrameRow::*M> bool GetInt(const Field &field, RowReading &reading, int, std::string &error)
{
    return field.Int(reading.row.*M, error);
}

/* A count that is -1 when not recorded: an empty field. */
template <int FrameRow::*M> std::string PutCount(const FrameRow &row, int)
{
    return row.*M < 0 ? "" : std::to_string(row.*M);
}

template <int FrameRow::*M> bool GetCount(const Field &field, RowReading &reading, int, std::string &error)
{
    reading.row.*M = -1;
    return field.Empty() || field.Int(reading.row.*M, error);
}

template <bool FrameRow::*M> std::string PutFlag(const FrameRow &row, int)
{
    return row.*M ? "1" : "0";
}

template <bool FrameRow::*M> bool GetFlag(const Field &field, RowReading &reading, int, std::string &error)
{
    return field.Flag(reading.row.*M, error);
}

/* 17 significant digits read back to the same bits. */
std::string Exact(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

/* A finite real that is NaN when not recorded: an empty field. */
template <double FrameRow::*M> std::string PutReal(const FrameRow &row, int)
{
    return std::isnan(row.*M) ? "" : Exact(row.*M);
}

template <double FrameRow::*M> bool GetReal(const Field &field, RowReading &reading, int, std::string &error)
{
    reading.row.*M = std::numeric_limits<double>::quiet_NaN();
    return field.Empty() || field.Real(reading.row.*M, true, error);
}

std::string PutZoom(const FrameRow &row, int)
{
    char text[32] = "";
    if (!std::isnan(row.zoom)) {
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(row.zoom));
    }
    return text;
}

bool GetZoom(const Field &field, RowReading &reading, int, std::string &error)
{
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

bool GetRaw(const Field &field, RowReading &reading, int index, std::string &error)
{
    if (field.Empty()) {
        return true;
    }
    (index == 0 ? reading.rawX : reading.rawY) = true;
    return field.Int(index == 0 ? reading.row.rawX : reading.row.rawY, error);
}

/* The truth, x (index 0) or y (1): empty without one. */
std::string PutTruth(const FrameRow &row, int index)
{
    return row.hasTruth ? Exact(index == 0 ? row.truthX : row.truthY) : "";
}

bool GetTruth(const Field &field, RowReading &reading, int index, std::string &error)
{
    double &value = index == 0 ? reading.row.truthX : reading.row.truthY;
    value = std::numeric_limits<double>::quiet_NaN();
    return field.Empty() || field.Real(value, true, error);
}

std::string PutPass(const FrameRow &row, int)
{
    return row.pass < 0 ? "" : std::to_string(row.pass);
}

bool GetPass(const Field &field, RowReading &reading, int, std::string &error)
{
    bool pass = false;
    if (field.Empty()) {
        reading.row.pass = -1;
        return true;
    }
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
    return text.empty() || text == "<" || text == "<=" || text == ">" || text == ">=" || text == "==" || text == "!=";
}

bool GetCheck(const Field &field, RowReading &reading, int part, std::string &error)
{
    RowCheck &c = reading.row.deciding;
    switch (part) {
        case CHECK_NAME:
            c.name = field.Text();
            return true;
        case CHECK_VALUE:
            return field.Empty() || field.Real(c.value, false, error);
        case CHECK_RELATION:
            c.relation = field.Text();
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

bool GetMicros(const Field &field, RowReading &reading, int, std::string &error)
{
    reading.row.ransacMicros = -1;
    return field.Empty() || field.Long(reading.row.ransacMicros, error);
}

std::string PutHomography(const FrameRow &row, int index)
{
    return Exact(row.homo[index]);
}

bool GetHomography(const Field &field, RowReading &reading, int index, std::string &error)
{
    return field.Real(reading.row.homo[index], true, error);
}

std::string PutBits(const FrameRow &row, int)
{
    std::string bits;
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        uint64_t word = 0;
        std::memcpy(&word, &row.homo[i], sizeof(word));
        char hex[24];
        std::snprintf(hex, sizeof(hex), "%s%016llx", i == 0 ? "" : " ", static_cast<unsigned long long>(word));
        bits += hex;
    }
    return bits;
}

/* The decimal columns carry the same bits; the hexadecimal copy is for the eye. */
bool GetNothing(const Field &, RowReading &, int, std::string &)
{
    return true;
}

enum class ColumnUse : unsigned char {
    REQUIRED, /* written, and in every file since the first format */
    OPTIONAL, /* written; absent from files of the first format */
    LEGACY,   /* only read (and ignored), from files of the first format */
};

struct Column {
    const char *name;
    ColumnUse use;
    PutFunction put;
    GetFunction get;
    int index; /* passed to put and get: the axis, the check's part, the homography entry */
};

const Column COLUMNS[] = {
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

/* A text field as RFC 4180 writes it: quoted when it holds a comma, a quote or a line break. */
std::string Quoted(const std::string &text)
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

void AppendCsvRow(std::string &text, const FrameRow &row)
{
    bool first = true; /* not line.empty(): a first field may be empty */
    for (const Column &c : COLUMNS) {
        if (c.use != ColumnUse::LEGACY) {
            text += (first ? "" : ",") + Quoted(c.put(row, c.index));
            first = false;
        }
    }
    text += "\n";
}

/* The rows of a file as RFC 4180 splits it. */
struct CsvRecord {
    int line; /* where it starts, from 1 */
    std::vector<std::string> fields;
};

bool AtLineEnd(const std::string &text, size_t at)
{
    return at >= text.size() || text[at] == '\n' || (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
}

/* A quoted field from the opening quote at `at` on: commas, line breaks and doubled quotes inside. */
bool ReadQuoted(const std::string &text, size_t &at, int &line, std::string &field, std::string &what)
{
    const int opened = line;
    for (++at;;) {
        if (at >= text.size()) {
            what = "a quoted field opened on line " + std::to_string(opened) + " does not end";
            return false;
        }
        const char c = text[at++];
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

bool SplitRecords(const std::string &path, const std::string &text, std::vector<CsvRecord> &records, std::string &error)
{
    int line = 1;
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

/* The column of each header field; false when the header is not one of ours. */
bool MapHeader(const std::vector<std::string> &names, std::vector<const Column *> &columns, std::string &what)
{
    for (const std::string &name : names) {
        const Column *found = nullptr;
        for (const Column &c : COLUMNS) {
            found = name == c.name ? &c : found;
        }
        if (found == nullptr) {
            what = "unknown column \"" + TreskCli::Visible(name) + "\"";
            return false;
        }
        for (const Column *seen : columns) {
            if (seen == found) {
                what = "column " + name + " twice";
                return false;
            }
        }
        columns.push_back(found);
    }
    for (const Column &c : COLUMNS) {
        if (c.use == ColumnUse::REQUIRED && std::find(columns.begin(), columns.end(), &c) == columns.end()) {
            what = std::string("no column ") + c.name;
            return false;
        }
    }
    return true;
}

/* What two columns make together, and the first format's name of the host's matrix. */
void FinishRow(RowReading &reading)
{
    FrameRow &row = reading.row;
    row.hasTruth = !std::isnan(row.truthX) && !std::isnan(row.truthY);
    row.truthX = row.hasTruth ? row.truthX : 0.0;
    row.truthY = row.hasTruth ? row.truthY : 0.0;
    row.hasRaw = reading.rawX && reading.rawY;
    row.matrix = row.matrix == "homo" ? "homoMatrix" : row.matrix;
}

bool ParseRecord(const std::string &where, const CsvRecord &record, const std::vector<const Column *> &columns,
                 FrameRow &row, std::string &error)
{
    if (record.fields.size() != columns.size()) {
        error = where + std::to_string(record.fields.size()) + " fields instead of " + std::to_string(columns.size());
        return false;
    }
    RowReading reading;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Field field(where, columns[i]->name, record.fields[i]);
        if (!columns[i]->get(field, reading, columns[i]->index, error)) {
            return false;
        }
    }
    FinishRow(reading);
    row = reading.row;
    return true;
}

} // namespace

std::string CsvHeaderText()
{
    std::string header;
    for (const Column &c : COLUMNS) {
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

bool WriteCsv(const std::string &path, const std::vector<FrameRow> &rows)
{
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const std::string text = CsvText(rows);
    const bool wrote = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && wrote;
}

bool ParseCsvText(const std::string &path, const std::string &text, std::vector<FrameRow> &rows, std::string &error)
{
    std::vector<CsvRecord> records;
    if (!SplitRecords(path, text, records, error)) {
        return false;
    }
    std::vector<const Column *> columns;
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
