// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Printing and scoring of the per-frame rows, and their error summary.
 */
#include "tools/formats/frame_table.h"

#include <algorithm>
#include <cmath>

namespace TreskTools {
namespace {

// Formats FrameRow records as a fixed-width table, scores them against a known truth and condenses
// a run into one summary line. ScoreRow sets a row's error, settled and pass; Summarise then works
// from settled, valid and error alone, so rows must be scored, or carry stored scores, before they
// reach it. Its RunSummary goes to PrintSummary for the verdict. An infinite tolerance means
// "measure but do not judge" in both ScoreRow and PrintSummary.
std::string CountText(int value)
{
    return value < 0 ? "-" : std::to_string(value);
}

} // namespace

void PrintTableHeader(std::FILE *out)
{
    // The field widths repeat those in PrintTableRow; change both together or the headings drift
    // off their columns.
    std::fprintf(out, "%5s %5s %-15s %5s %5s %6s %5s %-10s %5s %13s %15s %6s  %-23s %s\n", "frame", "zoom", "scene",
                 "rows", "filt", "ransac", "host", "matrix", "valid", "offset", "truth", "error", "outcome", "reason");
}

void PrintTableRow(std::FILE *out, const FrameRow &row)
{
    char zoom[16] = "-";
    if (!std::isnan(row.zoom)) {
        std::snprintf(zoom, sizeof(zoom), "%.2f", static_cast<double>(row.zoom));
    }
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
    std::fprintf(out, "%5d %5s %-15s %5d %5s %6s %5d %-10s %5d %13s %15s %6s  %-23s %s\n", row.frame, zoom,
                 row.scene.c_str(), row.rows, CountText(row.filtered).c_str(), CountText(row.ransaced).c_str(),
                 row.hostInliers, row.matrix.c_str(), row.valid ? 1 : 0, offset, truth, error,
                 row.outcome.empty() ? "-" : row.outcome.c_str(), row.reason.c_str());
}

void ScoreRow(FrameRow &row, double tolerance)
{
    // Position counts the frames before this one, so with SETTLE_FRAMES at 2 the frames at
    // positions 0 and 1 stay out of the summary.
    row.settled = row.position >= SETTLE_FRAMES;
    row.error = (row.hasTruth && row.valid) ? std::hypot(row.offsetX - row.truthX, row.offsetY - row.truthY)
                                            : std::numeric_limits<double>::quiet_NaN();
    if (!row.hasTruth || std::isinf(tolerance)) {
        row.pass = -1;
        return;
    }
    // A frame with a truth but no valid offset scores 0, a failure, and not the -1 of an unjudged
    // row.
    row.pass = (row.valid && row.error <= tolerance) ? 1 : 0;
}

RunSummary Summarise(const std::vector<FrameRow> &rows)
{
    RunSummary s;
    std::vector<double> errors;
    for (const FrameRow &row : rows) {
        ++s.frames;
        if (!row.settled) {
            continue;
        }
        ++s.settled;
        // NaN must not enter the list: it has no order, which std::sort needs.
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
    // Errors 1, 2, 4 and infinity give mid = 2 and a median of (2 + 4) / 2 = 3, while max is
    // infinite.
    s.median = errors.size() % 2 == 1 ? errors[mid] : (errors[mid - 1] + errors[mid]) / 2.0;
    s.max = errors.back();
    return s;
}

void PrintSummary(std::FILE *out, const std::string &label, const RunSummary &s, double tolerance)
{
    // Without settled frames max is still 0.0, which would meet an ordinary tolerance, so this
    // case is handled first.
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
    const bool pass = s.settled > 0 && s.max <= tolerance;
    std::fprintf(out, "  tolerance %5.1f  %s\n", tolerance, pass ? "PASS" : "FAIL");
}

} // namespace TreskTools
