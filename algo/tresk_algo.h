/*
 * The one algorithm object, on top of the stages: it keeps the state that lasts from frame to frame, and each of its
 * methods gathers the members a stage reads (match/, ransac/, offset/, diag/), calls it and stores the record it
 * returns; the records of the current frame form mTrace.
 *
 * Members are public so that unit tests can drive each method on prepared state; the class itself is hidden from
 * the library's exported interface.
 */
#ifndef ALGO_TRESK_ALGO_H
#define ALGO_TRESK_ALGO_H

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "algo/frame_trace.h"
#include "algo/ransac_stage.h"
#include "base/camera_ids.h"
#include "base/tuning.h"
#include "diag/dump.h"
#include "interface/fov_param.h"
#include "interface/tresk_matcher.h"
#include "offset/crop_offset.h"
#include "pairs/orb_info.h"

namespace HalCamera {

class TreskAlgo {
public:
    TreskAlgo();
    ~TreskAlgo();
    TreskAlgo(const TreskAlgo &) = delete;
    TreskAlgo &operator=(const TreskAlgo &) = delete;

    /* Lifecycle and frame control. */
    bool InitAlgo();
    bool Process(FovParamIn &in, TreskMatcher matcher, FovParamOut &out);
    bool SetCropAndSceneId(int cur, int target);

    /* Matching pass. */
    bool MainProcess(FovParamIn &in);
    void RectifyCropRegion(ScalerCropRegion &crop, ScalerCropRegion &rect, Point2D &sensor, Point2D &preview);

    /* Match filter chain. */
    void FilterOrb(OrbInfo &in, OrbInfo &out, std::vector<double> distances);
    void FilterInvalid(OrbInfo &in, OrbInfo &out, std::vector<double> &keptDistances, std::vector<double> distances);
    void FilterByDescriptor(OrbInfo &in, OrbInfo &out, std::vector<double> distances);
    void FilterFront(OrbInfo &in, OrbInfo &out);
    double GetMaxVar(std::vector<double> sorted, float start, int count);

    /* RANSAC stage. */
    void FilterByRansac(FovParamIn &in, OrbInfo &matcherOrb, OrbInfo &filteredOrb, OrbInfo &ransacedOrb,
                        std::vector<double> distances);

    /* Validation, centre shift and offset history. */
    bool IsOrbResultValid(const double *homography);
    bool GetCenterShift(int width, int height, const double *homography, float &shiftX, float &shiftY);
    void CalcMatchResult();
    void CalcCropOffset(int &x, int &y);

    /* Diagnostics. */
    void DumpParamIn(FovParamIn &in);
    void DumpYUV();
    int CreateDir(const char *path) const;
    int SaveBuffToFile(const char *fileName, const void *buffer, unsigned int size);
    int SaveMatchResToFile(const char *fileName, FovParamIn &orbRes);

    /*
     * Members in their fixed order, each with its lifetime: configuration read at start (InitAlgo); per-frame input
     * (copied or pointed to from the frame's records by Process); per-frame result (written by this frame's steps,
     * read later in the same frame or by the next one where noted); history kept across frames.
     */
    int32_t mOffsetX = 0;            /* per-frame result: crop offset x, sensor pixels; cleared by InitAlgo */
    int32_t mOffsetY = 0;            /* per-frame result: crop offset y, sensor pixels; cleared by InitAlgo */
    bool mOffsetValid = false;       /* per-frame result: the frame reports an offset; cleared by InitAlgo */
    CalibInfo mCalib {};             /* per-frame input: copy of the frame's calibration block */
    TreskMatcher mArFeatureFunc;     /* per-frame input: the host matcher of the current frame */
    FovParamIn *mParamIn = nullptr;  /* per-frame input: the current record, valid during its Process call */
    uint32_t mDmapHeight = 0;        /* per-frame result: crop camera's matching-image height, pixels */
    uint32_t mDmapWidth = 0;         /* per-frame result: crop camera's matching-image width, pixels */
    int32_t mState = 0;              /* per-frame input: the frame's switch state */
    int32_t mCur = 0;                /* per-frame input: physical id of the current camera */
    int32_t mTarget = 0;             /* per-frame input: physical id of the target camera */
    int32_t mCropId = 0;             /* per-frame result: crop id of the camera pair */
    int32_t mSceneId = MAIN_TELE;    /* per-frame result: scene id of the camera pair */
    CamParam *mRefCam = nullptr;     /* per-frame result: reference camera's block in mParamIn */
    CamParam *mCropCam = nullptr;    /* per-frame result: crop camera's block in mParamIn */
    bool mRefUseOwnPreview = false;  /* per-frame result: the reference window follows its own preview */
    bool mCropUseOwnPreview = false; /* per-frame result: the crop window follows its own preview */
    /* per-frame result, kept until the next RANSAC stage: the software homography, row-major */
    double mHomoMat[HOMOGRAPHY_SIZE] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    OrbInfo mMatcherOrb {};        /* per-frame result, kept until the next RANSAC stage: converted host rows */
    OrbInfo mFilteredOrb {};       /* per-frame result, kept until the next RANSAC stage: filter chain output */
    OrbInfo mRansacedOrb {};       /* per-frame result, kept until the next RANSAC stage: RANSAC inliers */
    ScalerCropRegion mCropRect {}; /* per-frame result: crop camera's match window, its sensor pixels */
    ScalerCropRegion mRefRect {};  /* per-frame result: reference camera's match window, its sensor pixels */
    int32_t mOriOffsetX = 0;       /* per-frame result: mCropRect centre x minus sensor centre, sensor pixels */
    int32_t mOriOffsetY = 0;       /* per-frame result: mCropRect centre y minus sensor centre, sensor pixels */
    std::list<OffsetPair> mOffsetHist[SCENE_COUNT]; /* history kept across frames: offsets per scene */
    OffsetPair mLastOffset[SCENE_COUNT] {};         /* history kept across frames: stored offset per scene */
    uint32_t mIsClose = 0;                          /* configuration read at start: close switch */
    uint32_t mIsDump = 0;                           /* configuration read at start: dump switch */
    uint32_t mIsUseSoft = 0;                        /* configuration read at start: use-soft switch */
    /* configuration: the rules' thresholds; the library uses the shipped tuning, core code may point elsewhere */
    const Tuning *mTuning = &SHIPPED_TUNING;
    /* per-frame result: what every stage of the current frame decided; reset by each Process call */
    FrameTrace mTrace {};
    /*
     * per-frame result, kept until the next RANSAC stage: how far mFilteredOrb and mRansacedOrb may be nonzero, so
     * that the stage clears only the pairs the last one wrote. Zero: the records start zeroed. Every method that
     * writes them other than the matching pass's stage (the filter methods, FilterByRansac) sets it to not known.
     */
    RecordExtents mRecordExtents {0, 0};

    /* Frees the history of `scene` and resets its stored offset to (0, 0). */
    void EmptyScene(int32_t scene);
    /* Frame result = the current scene's stored offset, valid when nonzero. */
    void UseStoredOffset();
    /* Steps after classification: match or reuse the stored offset. */
    void RunFrame(FovParamIn &in);
    /* Writes the frame result and the calibration block's other fields into out. */
    void WriteAnswer(FovParamOut &out);
};

/* The one instance between Start and Stop; null otherwise. */
extern TreskAlgo *gTreskAlgo;

} // namespace HalCamera

#endif // ALGO_TRESK_ALGO_H
