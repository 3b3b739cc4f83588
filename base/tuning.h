/*
 * Every threshold and limit of the library's rules, grouped by the stage that reads it.
 *
 * DEFAULT_TUNING holds the record's own values. SHIPPED_TUNING is what the library runs with: DEFAULT_TUNING, or,
 * in a build configured with a tuning file, DEFAULT_TUNING with the file's values, generated at build time into
 * base/tuning_from_file.h (no file is read on the device). The rules take their group as a parameter, so code that
 * links the core (tests, tools, benchmarks) can run a frame with another instance. What is structure rather than a
 * threshold stays fixed where it is used: window block sizes, record capacities, the split grid step, the
 * estimator's sample attempts and confidence.
 *
 * Each field keeps the type the rule compares it in; the scale tolerances are single-precision values, widened to
 * double where the plausibility test compares them.
 */
#ifndef BASE_TUNING_H
#define BASE_TUNING_H

#include <cstddef>
#include <cstdint>

namespace HalCamera {

/* Matching pass: which frames reach the matcher and what it is told. */
struct MatchingTuning {
    int64_t centreSumLimitPx = 800;          /* crop window centre from sensor centre, |x| + |y|, sensor pixels */
    int64_t macroAxisLimitPx = 500;          /* the same per axis in macro mode, sensor pixels */
    float ownPreviewAspectDifference = 0.1f; /* own preview followed from this aspect (width / height) difference */
    float minEndZoom = 0.5f;                 /* an |endZoom| at or below this gives zoom ratio 0 */
};

/* Filter chain, and the pair counts that choose the RANSAC stage's path. */
struct FilterTuning {
    double borderMarginPx = 10.0;      /* matching-image pixels kept clear along every edge */
    float descriptorSplitStart = 0.7f; /* first split fraction of the descriptor distances */
    int descriptorSplitCount = 3;      /* fractions start, start + 0.1, ... */
    float disparitySplitStart = 0.1f;  /* first split fraction of the displacements */
    int disparitySplitCount = 5;
    int32_t directPathLimitPairs = 151; /* fewer converted pairs skip the filter chain */
    int32_t strictMinPairs = 100;       /* filtered pairs from which the strict threshold applies */
};

/* The estimator's budget and thresholds. */
struct RansacTuning {
    int iterationBudget = 200;       /* iterations at most, before the adaptive budget cuts it */
    double strictThresholdPx = 3.0;  /* reprojection distance, matching-image pixels */
    double lenientThresholdPx = 4.0; /* reprojection distance, matching-image pixels */
};

/* Plausibility of a homography, and the software homography's own minimum. */
struct ValidationTuning {
    double ownPreviewScale = 0.75;        /* vertical scale of a camera on its own preview */
    float tightTolerance = 0.2f;          /* scale deviation, below it passes */
    float looseTolerance = 0.3f;          /* scale deviation, below it passes */
    uint32_t looseMinPoints = 101;        /* host matcher points for the loose tolerance */
    uint32_t tightMinPoints = 51;         /* host matcher points for the tight tolerance */
    uint32_t tightMinPointsAperture = 71; /* the same in aperture mode */
    int64_t macroCentreDistancePx = 100;  /* macro: window centre nearer than this, |x| + |y| */
    int32_t macroPointsNearCentre = 200;  /* macro: points must exceed this near the centre */
    int32_t macroPointsOffCentre = 100;   /* macro: points must exceed this elsewhere */
    int32_t softMinInliers = 30;          /* RANSAC inliers must exceed this for the software matrix */
};

/* The longest offset history a scene may keep: the frame trace holds that many entries. */
constexpr size_t MAX_HISTORY_LENGTH = 6;

/* Offset history and smoothing, sensor pixels of the crop camera. */
struct OffsetTuning {
    size_t historyLength = MAX_HISTORY_LENGTH; /* candidates kept per scene */
    int64_t calibProductMin = -2499; /* lone candidate times calibrated offset, per axis, sensor pixels squared */
    uint32_t loneMinPoints = 151;    /* host matcher points a lone candidate needs */
    int64_t agreeDistancePx = 9;     /* per axis, to the newest candidate */
    int32_t agreeCount = 2;          /* agreeing entries the mean needs */
    int32_t agreeCountAperture = 4;  /* the same in aperture mode */
};

struct Tuning {
    MatchingTuning matching {};
    FilterTuning filter {};
    RansacTuning ransac {};
    ValidationTuning validation {};
    OffsetTuning offset {};
};

/* The record's own values. */
inline constexpr Tuning DEFAULT_TUNING {};

} // namespace HalCamera

/*
 * The hash of DEFAULT_TUNING's values (tuning/tuning_identity.h: every setting's name and value as text, FNV-1a
 * 64-bit); the unit tests recompute it. The build's packages name the tuning by it when no tuning file is given.
 */
#define TRESK_DEFAULT_TUNING_HASH "a38f5440eeb65fec"

/* A build with a tuning file (TRESK_TUNING_FILE) generates the record of its values: TuningFromFile(). */
#ifdef TRESK_TUNING_FROM_FILE
#include "base/tuning_from_file.h"
#endif

namespace HalCamera {

/* The tuning the library runs with, and its short name and hash as the build's packages name it. */
#ifdef TRESK_TUNING_FROM_FILE
inline constexpr Tuning SHIPPED_TUNING = TuningFromFile();
#define TRESK_SHIPPED_TUNING_NAME TRESK_TUNING_FROM_FILE_NAME
#define TRESK_SHIPPED_TUNING_HASH TRESK_TUNING_FROM_FILE_HASH
#else
inline constexpr Tuning SHIPPED_TUNING = DEFAULT_TUNING;
#define TRESK_SHIPPED_TUNING_NAME "default"
#define TRESK_SHIPPED_TUNING_HASH TRESK_DEFAULT_TUNING_HASH
#endif

} // namespace HalCamera

#endif // BASE_TUNING_H
