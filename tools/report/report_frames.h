// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * What the report's plots read of one frame: a record of its own with every value optional, so that a plot draws
 * what a run recorded and says what it did not, whatever else the frame's row carries. Offsets, truth and errors
 * are crop camera sensor pixels.
 */
#ifndef TOOLS_REPORT_REPORT_FRAMES_H
#define TOOLS_REPORT_REPORT_FRAMES_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/formats/frame_table.h"

namespace TreskTools {

/* How a frame's answer came about, as far as the plots tell outcomes apart. */
enum class OutcomeKind {
    MEASURED, /* measured on this frame: the newest candidate, or the mean of the candidates that agree with it */
    HELD,     /* the frame was refused; its answer is the offset stored from earlier frames */
    OTHER,    /* the close switch, a frame refused before matching, or an outcome that was not recorded */
};

struct SensorOffset {
    double x = 0.0;
    double y = 0.0;
};

struct ReportFrame {
    size_t index = 0; /* position in the run's rows: the page's handle of the frame */
    int frame = 0;    /* the frame's number */
    OutcomeKind kind = OutcomeKind::OTHER;
    std::optional<SensorOffset> raw;      /* the frame's candidate before smoothing; empty: not recorded */
    std::optional<SensorOffset> reported; /* empty: the frame reported no valid offset */
    std::optional<SensorOffset> truth;
    std::optional<int> inliers; /* of the homography the offset came from (RANSAC's, or the host's) */
    std::optional<double> zoom;
    std::optional<double> error; /* distance of the reported offset from the truth */
};

/* The kind of one of the frame trace's outcome names ("measured newest", "stored after refusal", ...). */
OutcomeKind OutcomeKindOf(const std::string &outcome);

/* Short name of a kind for the page: "measured", "held", "other". */
const char *OutcomeKindName(OutcomeKind kind);

/* The record of rows[index], filled from the row's fields that exist. */
ReportFrame ReportFrameOf(const FrameRow &row, size_t index);
std::vector<ReportFrame> ReportFramesOf(const std::vector<FrameRow> &rows);

} // namespace TreskTools

#endif // TOOLS_REPORT_REPORT_FRAMES_H
