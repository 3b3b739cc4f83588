/*
 * The frame trace: one plain record per frame holding what every stage decided, filled as the frame runs.
 *
 * The algorithm object keeps it as mTrace, resets it at the start of every Process call and fills it from the
 * records the stages return (match/, ransac/, offset/, diag/). It is not part of the exported interface: tests,
 * tools and benchmarks that link the core read it as gTreskAlgo->mTrace after Process. Fixed size, no heap: the
 * pairs themselves stay in the object's match records.
 */
#ifndef ALGO_FRAME_TRACE_H
#define ALGO_FRAME_TRACE_H

#include <cstdint>

#include "algo/ransac_stage.h"
#include "base/check.h"
#include "diag/dump.h"
#include "match/matching_pass.h"
#include "offset/crop_offset.h"

namespace HalCamera {

/* How a frame ended. */
enum class FrameOutcome : unsigned char {
    NOT_RUN,                 /* no Process call has filled the trace */
    NOT_HANDLED,             /* refused before matching; `guard` says by what; valid 0 */
    STORED_WITHOUT_MATCHING, /* macro main-tele outside a switch: the stored offset, no matching */
    STORED_AFTER_REFUSAL,    /* matching ran and was refused; `refusal` and `deciding` say why: the stored offset */
    MEASURED_NEWEST,         /* the lone measured candidate */
    MEASURED_MEAN,           /* the mean of the measurements that agree with the newest */
    CLOSE_SWITCH,            /* the close switch reports (0, 0) as valid */
};

/* What refused a frame that was not handled. */
enum class FrameGuard : unsigned char {
    NONE,
    NO_PREVIEW,         /* previewWidth or previewHeight 0 */
    NO_MATCHER,         /* an empty matcher */
    UNKNOWN_PAIR,       /* a camera pair without a scene */
    APERTURE_MAIN_WIDE, /* aperture mode in main-wide */
};

/* What refused the measurement of a frame that was matched. */
enum class Refusal : unsigned char {
    NONE,
    CENTRE_LIMITS,            /* the crop window's centre lies too far off: the matcher was not called */
    IMAGE_SIZES_DIFFER,       /* the two matching images differ in size: the matcher was not called */
    MATCHER_RESULT,           /* the matcher is missing or returned nonzero */
    IMPLAUSIBLE_HOMOGRAPHY,   /* the chosen matrix failed its plausibility test */
    OFFSET_OUT_OF_RANGE,      /* the candidate does not fit int32 */
    LONE_AGAINST_CALIBRATION, /* a lone candidate points against the calibrated offset */
    LONE_TOO_FEW_POINTS,      /* a lone candidate without enough host points */
    TOO_FEW_AGREEING,         /* too few measurements agree with the newest */
};

/* Names of the guard and matcher checks. */
inline constexpr const char *CHECK_PREVIEW_WIDTH = "preview width";
inline constexpr const char *CHECK_PREVIEW_HEIGHT = "preview height";
inline constexpr const char *CHECK_MATCHER_PRESENT = "matcher present";
inline constexpr const char *CHECK_KNOWN_PAIR = "known camera pair";
inline constexpr const char *CHECK_APERTURE_MODE = "aperture mode";
inline constexpr const char *CHECK_MATCHER_RESULT = "matcher result";

/* What the frame answered in FovParamOut. */
struct FrameAnswer {
    bool written; /* the calibration items were written (a frame past the camera checks) */
    int32_t cropId;
    int32_t x; /* item[cropId] offset, sensor pixels */
    int32_t y;
    bool valid;
};

struct FrameTrace {
    FrameOutcome outcome;
    FrameGuard guard;
    Refusal refusal;
    Check deciding; /* the check behind a guard or a refusal; name null for a measured or stored frame */

    /* Frame control. */
    int32_t curId; /* physical ids of the frame's cameras */
    int32_t targetId;
    bool macro;        /* macroMode nonzero */
    uint8_t duringT;   /* the switch state */
    bool idsMatchHost; /* in a switch: the cameras are the host's currentId and targetId */
    bool classified;   /* the pair has a scene; sceneId and cropId below */
    int32_t sceneId;
    int32_t cropId;

    /* Matching pass, when matched. */
    bool matched;
    MatchPlan plan;
    MatcherCall matcher;
    RansacStageRecord ransac; /* path NOT_RUN when the stage did not run */
    DumpRecord dump;

    /* Offset, when the matcher succeeded. */
    OffsetRecord offset; /* decision NONE when it did not run */

    FrameAnswer answer;
};

/* The trace of a frame refused by `guard`, with the check that refused it. */
void RecordGuard(FrameTrace &trace, FrameGuard guard, const Check &check);

/* A frame that matched and was refused before the offset: by the centre limits or by the matcher. */
void RecordPassRefusal(FrameTrace &trace);

/* The offset's record and the frame's outcome from its decision. */
void RecordOffset(FrameTrace &trace, const OffsetRecord &offset);

/* Stable names for tools and reports: "measured newest", "centre limits", "filter strict", ... */
const char *FrameOutcomeName(FrameOutcome outcome);
const char *FrameGuardName(FrameGuard guard);
const char *RefusalName(Refusal refusal);
const char *RansacPathName(RansacPath path);
const char *HomographySourceName(HomographySource source);
const char *MatrixReasonName(MatrixReason reason);

} // namespace HalCamera

#endif // ALGO_FRAME_TRACE_H
