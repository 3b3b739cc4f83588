/*
 * The per-frame table both tools print, its summary, and a machine-readable copy for comparing runs.
 *
 * Offsets, truth and errors are crop camera sensor pixels. The CSV is decimal throughout, with the unit in each
 * column's name; the software homography is written with 17 significant digits, which read back to the same bits,
 * and its bit pattern is repeated in hexadecimal in one extra column, so that a replay can be checked bit for bit
 * against the run that wrote the dumps.
 */
#ifndef TOOLS_FRAME_TABLE_H
#define TOOLS_FRAME_TABLE_H

#include <cstdio>
#include <string>
#include <vector>

#include "interface/fov_param.h"

namespace TreskTools {

using HalCamera::HOMOGRAPHY_SIZE;

struct FrameRow {
    std::string run;  /* e.g. "main-tele-building-soft1" */
    int frame = 0;    /* the frame's number: the sweep index, or the frame number of the dump files */
    int position = 0; /* frames of the run before this one */
    float zoom = 0.0f;
    std::string scene; /* scene id name, "-" when the frame was refused before classification */
    int rows = 0;      /* host rows (matchedKpsNum) */
    int filtered = -1; /* pairs after the filter chain, -1 when it did not run */
    int ransaced = -1; /* RANSAC inliers of the software homography, -1 when the stage did not run */
    int hostInliers = 0;
    std::string matrix = "-"; /* homography the offset came from: soft, homo, matCenter or - */
    bool valid = false;
    int offsetX = 0; /* reported crop offset */
    int offsetY = 0;
    bool hasTruth = false;
    double truthX = 0.0;
    double truthY = 0.0;
    double error = 0.0; /* distance of the offset from the truth; NaN without a valid offset or a truth */
    std::string outcome = "-";
    std::string reason; /* the library's log line behind the outcome, empty when there is none */
    int dumpIndex = -1; /* counter of the frame's dump files, -1 when no dump was written */
    bool stageRan = false;
    double homo[HOMOGRAPHY_SIZE] = {}; /* software homography after the frame, when the stage ran */
};

void PrintTableHeader(std::FILE *out);
void PrintTableRow(std::FILE *out, const FrameRow &row);

/* Frames from this index on in a run count as settled: the history has had time to fill. */
constexpr int SETTLE_FRAMES = 2;

struct RunSummary {
    int frames = 0;      /* frames of the run */
    int settled = 0;     /* settled frames */
    int withOffset = 0;  /* of them, frames with a valid offset */
    double median = 0.0; /* error over the settled frames with a valid offset */
    double max = 0.0;
};

/* Median and maximum error; a settled frame without a valid offset counts as an infinite error. */
RunSummary Summarise(const std::vector<FrameRow> &rows);
/* With an infinite tolerance the line has no verdict. A run without settled frames says why. */
void PrintSummary(std::FILE *out, const std::string &label, const RunSummary &s, double tolerance);

/* The CSV's first line: the column names, units in the names. */
std::string CsvHeaderText();

bool WriteCsv(const std::string &path, const std::vector<FrameRow> &rows);
/* Rows of a CSV written by WriteCsv; false with `error` = "FILE:LINE: what" when a line or field is not one. */
bool ReadCsv(const std::string &path, std::vector<FrameRow> &rows, std::string &error);
bool ParseCsvText(const std::string &path, const std::string &text, std::vector<FrameRow> &rows, std::string &error);

} // namespace TreskTools

#endif // TOOLS_FRAME_TABLE_H
