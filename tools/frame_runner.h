/*
 * Runs frames through the library's exported Start, Process and Stop and reads back what each frame did.
 *
 * Besides the answer in FovParamOut and the log lines, the runner looks (read only) at the algorithm object after
 * each frame for what the report draws: the filtered and verified pairs, the software homography and the windows.
 */
#ifndef TOOLS_FRAME_RUNNER_H
#define TOOLS_FRAME_RUNNER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "frame_table.h"
#include "interface/fov_param.h"
#include "log_collector.h"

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

    /* Sets the switches and the dump directory, then Start. False when Start fails. */
    bool Begin(const Switches &switches);
    void End();

    /*
     * One frame: Process with `matcher`, then the row. `cropId` names the crop camera (its calibration item holds
     * the answer). With `snapshot` non-null the frame's pictures and pairs are copied into it.
     */
    FrameRow Run(HalCamera::FovParamIn &in, const std::function<int(HalCamera::FovParamIn *)> &matcher, int32_t cropId,
                 FrameSnapshot *snapshot);

private:
    void Capture(const HalCamera::FovParamIn &in, int32_t cropId, const FrameRow &row, FrameSnapshot &snap) const;

    LogCollector log_;
    Switches switches_;
};

/*
 * The matrix name of a frame (soft, homo, matCenter) from the library's own choice over the frame's softOrbEnable,
 * the logged usability of the software result, the usesoft switch and the scene id; "-" when no offset ran.
 */
std::string MatrixUsed(const FrameLog &log, uint8_t softOrbEnable, int useSoft, int32_t sceneId);

} // namespace TreskTools

#endif // TOOLS_FRAME_RUNNER_H
