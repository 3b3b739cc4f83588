/*
 * Printing, summarising and storing the per-frame rows.
 */
#include "frame_table.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace TreskTools {
namespace {

constexpr int CSV_FIXED_FIELDS = 19; /* fields before the nine homography entries */

std::string CountText(int value)
{
    return value < 0 ? "-" : std::to_string(value);
}

std::string Field(std::istringstream &line)
{
    std::string field;
    std::getline(line, field, ',');
    return field;
}

bool ParseCsvRow(const std::string &text, FrameRow &row)
{
    std::istringstream line(text);
    std::vector<std::string> f;
    for (std::string field = Field(line); !line.fail(); field = Field(line)) {
        f.push_back(field);
    }
    if (f.size() != static_cast<size_t>(CSV_FIXED_FIELDS + HOMOGRAPHY_SIZE)) {
        return false;
    }
    row.run = f[0];
    row.frame = std::stoi(f[1]);
    row.zoom = std::stof(f[2]);
    row.scene = f[3];
    row.rows = std::stoi(f[4]);
    row.filtered = std::stoi(f[5]);
    row.ransaced = std::stoi(f[6]);
    row.hostInliers = std::stoi(f[7]);
    row.matrix = f[8];
    row.valid = f[9] == "1";
    row.offsetX = std::stoi(f[10]);
    row.offsetY = std::stoi(f[11]);
    row.hasTruth = f[12] == "1";
    row.truthX = std::stod(f[13]);
    row.truthY = std::stod(f[14]);
    row.error = std::stod(f[15]);
    row.outcome = f[16];
    row.dumpIndex = std::stoi(f[17]);
    row.stageRan = f[18] == "1";
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        row.homo[i] = std::strtod(f[static_cast<size_t>(CSV_FIXED_FIELDS + i)].c_str(), nullptr);
    }
    return true;
}

} // namespace

void PrintTableHeader(std::FILE *out)
{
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
        if (row.frame < SETTLE_FRAMES) {
            continue;
        }
        ++s.settled;
        if (row.valid && !std::isnan(row.error)) {
            ++s.withOffset;
            errors.push_back(row.error);
        } else {
            errors.push_back(std::numeric_limits<double>::infinity());
        }
    }
    if (errors.empty()) {
        return s;
    }
    std::sort(errors.begin(), errors.end());
    const size_t mid = errors.size() / 2;
    s.median = errors.size() % 2 == 1 ? errors[mid] : (errors[mid - 1] + errors[mid]) / 2.0;
    s.max = errors.back();
    return s;
}

void PrintSummary(std::FILE *out, const std::string &label, const RunSummary &s, double tolerance)
{
    std::fprintf(out, "summary %-32s settled %3d  with offset %3d  median error %6.2f  max error %6.2f", label.c_str(),
                 s.settled, s.withOffset, s.median, s.max);
    if (std::isinf(tolerance)) {
        std::fprintf(out, "\n");
        return;
    }
    const bool pass = s.settled > 0 && s.max <= tolerance;
    std::fprintf(out, "  tolerance %5.1f  %s\n", tolerance, pass ? "PASS" : "FAIL");
}

bool WriteCsv(const std::string &path, const std::vector<FrameRow> &rows)
{
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "run,frame,zoom,scene,rows,filtered,ransaced,host,matrix,valid,offx,offy,hastruth,truthx,"
                       "truthy,error,outcome,dump,stage,h0,h1,h2,h3,h4,h5,h6,h7,h8\n");
    for (const FrameRow &r : rows) {
        std::fprintf(file, "%s,%d,%.9g,%s,%d,%d,%d,%d,%s,%d,%d,%d,%d,%.17g,%.17g,%.17g,%s,%d,%d", r.run.c_str(),
                     r.frame, static_cast<double>(r.zoom), r.scene.c_str(), r.rows, r.filtered, r.ransaced,
                     r.hostInliers, r.matrix.c_str(), r.valid ? 1 : 0, r.offsetX, r.offsetY, r.hasTruth ? 1 : 0,
                     r.truthX, r.truthY, r.error, r.outcome.c_str(), r.dumpIndex, r.stageRan ? 1 : 0);
        for (double h : r.homo) {
            std::fprintf(file, ",%a", h);
        }
        std::fprintf(file, "\n");
    }
    return std::fclose(file) == 0;
}

bool ReadCsv(const std::string &path, std::vector<FrameRow> &rows, std::string &error)
{
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    std::string text;
    std::getline(file, text);
    for (int lineNo = 2; std::getline(file, text); ++lineNo) {
        FrameRow row;
        if (!ParseCsvRow(text, row)) {
            error = path + ":" + std::to_string(lineNo) + ": not a frame row";
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

} // namespace TreskTools
