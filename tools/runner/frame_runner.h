// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Runs frames through the library's exported Start, Process and Stop and reads back what each frame did.
 *
 * What a frame decided comes from the frame trace the algorithm object keeps (gTreskAlgo->mTrace): outcome and
 * deciding check, scene, counts, the RANSAC stage, the chosen matrix, both windows, the raw and the reported offset.
 * The pairs the report draws come from the object's match records; the log lines are only kept for display.
 */
#ifndef TOOLS_RUNNER_FRAME_RUNNER_H
#define TOOLS_RUNNER_FRAME_RUNNER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "algo/frame_trace.h"
#include "base/tuning.h"
#include "interface/fov_param.h"
#include "tools/formats/frame_table.h"
#include "tools/runner/log_collector.h"

namespace TreskTools {

/* Switches read by Start from the system parameters (environment variables on the host). */
struct Switches {
    int close = 0;
    int dump = 0;
    int useSoft = 1;
    std::string dumpDir; /* used when dump is nonzero */
};

/* Pairs as the report draws them: the two points of pair i are first[i] and second[i]. */
struct PointPairs {
    std::vector<cv::Point2f> first;  /* reference matching-image pixels */
    std::vector<cv::Point2f> second; /* crop matching-image pixels */
};

/* What the report of one frame shows. */
struct FrameSnapshot {
    bool present = false;
    cv::Mat refImage;
    cv::Mat cropImage;
    PointPairs rows;
    PointPairs filtered;
    PointPairs inliers;
    bool hasHomography = false;
    cv::Matx33d homography; /* the one the offset came from, reference -> crop matching image */
    ScalerCropRegion cropWindow {};
    ScalerCropRegion refWindow {};
    FrameRow row;
    std::vector<CollectedLine> log; /* the library's log lines of the frame */
};

class FrameRunner {
public:
    /* `logEcho`: lowest level of the library's log lines echoed to standard error (NO_ECHO: none). */
    explicit FrameRunner(char logEcho = NO_ECHO) : log_(logEcho) {}

    /*
     * Sets the switches and the dump directory, then Start, and points the new object at `tuning` (which must
     * outlive the run). False when Start fails.
     */
    bool Begin(const Switches &switches, const HalCamera::Tuning *tuning = &HalCamera::DEFAULT_TUNING);
    void End();

    /* One frame: Process with `matcher`, then its row. With `snapshot` non-null its pictures and pairs as well. */
    FrameRow Run(HalCamera::FovParamIn &in, const std::function<int(HalCamera::FovParamIn *)> &matcher,
                 FrameSnapshot *snapshot);

private:
    void Capture(const HalCamera::FovParamIn &in, const FrameRow &row, FrameSnapshot &snap) const;

    LogCollector log_;
    Switches switches_;
};

/* The row of a frame from its trace and the record it ran on (the host's row count and the zoom). */
FrameRow RowFromTrace(const HalCamera::FrameTrace &trace, const HalCamera::FovParamIn &in);

} // namespace TreskTools

#endif // TOOLS_RUNNER_FRAME_RUNNER_H
