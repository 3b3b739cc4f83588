// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The per-frame row both tools fill from the frame trace, the table they print of it and its error summary against
 * a known truth. frames_csv.h stores the rows; run_summary.h summarises them without a truth.
 *
 * Offsets, truth and errors are crop camera sensor pixels.
 */
#ifndef TOOLS_FORMATS_FRAME_TABLE_H
#define TOOLS_FORMATS_FRAME_TABLE_H

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "interface/fov_param.h"

namespace TreskTools {

using HalCamera::HOMOGRAPHY_SIZE;

/*
 * The check that decided a frame, as a row keeps it: the relation is the one that held between value and limit (a
 * failed "< 0.3" is kept as ">= 0.3"), so "name value relation limit" is a true statement about the frame.
 */
struct RowCheck {
    std::string name; /* the library's check name; empty: no check decided */
    double value = std::numeric_limits<double>::quiet_NaN();
    std::string relation; /* "<", "<=", ">", ">=", "==", "!=" */
    double limit = std::numeric_limits<double>::quiet_NaN();
    std::string unit; /* of value and limit ("sensor px", ...); empty for counts and ratios */
};

/* Values of -1 (counts) and NaN (real numbers) are not recorded: the frame did not produce them. */
struct FrameRow {
    std::string run;  /* e.g. "main-tele-building-soft1" */
    int frame = 0;    /* the frame's number: the sweep index, or the frame number of the dump files */
    int position = 0; /* frames of the run before this one */
    float zoom = std::numeric_limits<float>::quiet_NaN(); /* zoom of the record; NaN: not recorded (dumps lack it) */
    std::string scene; /* scene id name, "-" when the frame was refused before classification */
    int rows = 0;      /* host rows (matchedKpsNum) */
    int filtered = -1; /* pairs after the filter chain, -1 when it did not run */
    int ransaced = -1; /* RANSAC inliers of the software homography, -1 when the stage did not run */
    int hostInliers = 0;
    std::string matrix = "-"; /* homography the offset came from: soft, homoMatrix, matCenter or - */
    std::string matrixReason; /* why that one; empty when the offset step did not choose */
    bool valid = false;
    int offsetX = 0; /* reported crop offset */
    int offsetY = 0;
    bool hasRaw = false; /* a candidate was measured: the offset before smoothing */
    int rawX = 0;
    int rawY = 0;
    bool hasTruth = false;
    double truthX = 0.0;
    double truthY = 0.0;
    double error = 0.0;     /* distance of the offset from the truth; NaN without a valid offset or a truth */
    bool settled = false;   /* the frame counts in the run's error figures (ScoreRow) */
    int pass = -1;          /* 1: valid and within the tolerance of the truth, 0: not, -1: no truth or tolerance */
    std::string outcome;    /* the trace's outcome name ("measured mean", ...); empty: not recorded */
    std::string refusal;    /* the guard or refusal behind a frame not handled or stored; empty otherwise */
    RowCheck deciding;      /* the check behind the guard or refusal */
    std::string reason;     /* one line saying why (trace_text.h); not kept in frames.csv */
    int dumpIndex = -1;     /* counter of the frame's dump files, -1 when no dump was written */
    std::string ransacPath; /* "direct", ..., "not run"; empty: unknown */
    double ransacThreshold = std::numeric_limits<double>::quiet_NaN(); /* matching-image px */
    int ransacIterations = -1;
    long long ransacMicros = -1; /* the stage's time, microseconds */
    bool stageRan = false;
    double homo[HOMOGRAPHY_SIZE] = {}; /* software homography after the frame, when the stage ran */
};

void PrintTableHeader(std::FILE *out);
void PrintTableRow(std::FILE *out, const FrameRow &row);

/* Frames from this index on in a run count as settled: the history has had time to fill. */
constexpr int SETTLE_FRAMES = 2;

/*
 * The row's truth figures: the error (NaN without a valid offset or a truth), settled (from the frame at position
 * SETTLE_FRAMES of its run on) and pass against `tolerance` (-1 without a truth or with an infinite tolerance).
 */
void ScoreRow(FrameRow &row, double tolerance);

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

} // namespace TreskTools

#endif // TOOLS_FORMATS_FRAME_TABLE_H
