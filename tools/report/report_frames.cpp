// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The plots' record of a frame, filled from the frame table's row.
 */
#include "tools/report/report_frames.h"

#include <cmath>

namespace TreskTools {
namespace {

/* The frame trace's outcome names of a measured answer. */
const char *const MEASURED_NAMES[] = {"measured newest", "measured mean"};
/* The frame trace's outcome names of an answer held from earlier frames. */
const char *const HELD_NAMES[] = {"stored after refusal", "stored without matching"};

bool Listed(const std::string &name, const char *const *names, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (name == names[i]) {
            return true;
        }
    }
    return false;
}

/* The inliers behind the reported offset: the library's RANSAC inliers for its own matrix, else the host's. */
std::optional<int> InliersOf(const FrameRow &row)
{
    if (row.matrix == "soft") {
        return row.ransaced >= 0 ? std::optional<int>(row.ransaced) : std::nullopt;
    }
    if (row.matrix == "homoMatrix" || row.matrix == "matCenter" || row.rows > 0) {
        return row.hostInliers;
    }
    return std::nullopt;
}

} // namespace

OutcomeKind OutcomeKindOf(const std::string &outcome)
{
    if (Listed(outcome, MEASURED_NAMES, sizeof(MEASURED_NAMES) / sizeof(MEASURED_NAMES[0]))) {
        return OutcomeKind::MEASURED;
    }
    if (Listed(outcome, HELD_NAMES, sizeof(HELD_NAMES) / sizeof(HELD_NAMES[0]))) {
        return OutcomeKind::HELD;
    }
    return OutcomeKind::OTHER;
}

const char *OutcomeKindName(OutcomeKind kind)
{
    switch (kind) {
        case OutcomeKind::MEASURED:
            return "measured";
        case OutcomeKind::HELD:
            return "held";
        case OutcomeKind::OTHER:
        default:
            return "other";
    }
}

ReportFrame ReportFrameOf(const FrameRow &row, size_t index)
{
    ReportFrame f;
    f.index = index;
    f.frame = row.frame;
    f.kind = OutcomeKindOf(row.outcome);
    if (row.hasRaw) {
        f.raw = SensorOffset {static_cast<double>(row.rawX), static_cast<double>(row.rawY)};
    }
    if (row.valid) {
        f.reported = SensorOffset {static_cast<double>(row.offsetX), static_cast<double>(row.offsetY)};
    }
    if (row.hasTruth) {
        f.truth = SensorOffset {row.truthX, row.truthY};
    }
    f.inliers = InliersOf(row);
    if (std::isfinite(row.zoom)) {
        f.zoom = static_cast<double>(row.zoom);
    }
    if (row.valid && row.hasTruth && std::isfinite(row.error)) {
        f.error = row.error;
    }
    return f;
}

std::vector<ReportFrame> ReportFramesOf(const std::vector<FrameRow> &rows)
{
    std::vector<ReportFrame> frames;
    frames.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        frames.push_back(ReportFrameOf(rows[i], i));
    }
    return frames;
}

} // namespace TreskTools
