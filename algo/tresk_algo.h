/*
 * The one algorithm object: per-frame control, matching pass, filters, RANSAC stage, offset history and dumps.
 *
 * Members are public so that unit tests can drive each method on prepared state; the class itself is hidden from
 * the library's exported interface.
 */
#ifndef ALGO_TRESK_ALGO_H
#define ALGO_TRESK_ALGO_H

#include <cstdint>
#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "interface/fov_param.h"
#include "match/orb_info.h"

namespace HalCamera {

enum SceneId : int32_t {
    MAIN_TELE = 0,
    MAIN_WIDE = 1,
    WIDE_TELE_MACRO = 2,
    MAIN_WIDE_MACRO = 3,
    MAIN_TELE_MACRO = 4,
};

constexpr int32_t SCENE_COUNT = 5;

/* Physical camera ids. */
constexpr int32_t CAM_MAIN = 0;
constexpr int32_t CAM_WIDE = 1;
constexpr int32_t CAM_TELE = 2;

/* A crop offset in sensor pixels. */
using OffsetPair = std::pair<int32_t, int32_t>;

extern const char *DUMP_PATH;
extern int32_t gDumpCount;

class TreskAlgo {
public:
    using Matcher = std::function<int(FovParamIn *)>;

    TreskAlgo();
    ~TreskAlgo();
    TreskAlgo(const TreskAlgo &) = delete;
    TreskAlgo &operator=(const TreskAlgo &) = delete;

    /* Lifecycle and frame control. */
    bool InitAlgo();
    bool Process(FovParamIn &in, Matcher matcher, FovParamOut &out);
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

    /* Frame result: mOffsetX, mOffsetY, mOffsetValid are cleared together by InitAlgo. */
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    bool mOffsetValid = false;
    CalibInfo mCalib {};
    Matcher mArFeatureFunc;
    FovParamIn *mParamIn = nullptr;
    uint32_t mDmapHeight = 0;
    uint32_t mDmapWidth = 0;
    int32_t mState = 0;
    int32_t mCur = 0;
    int32_t mTarget = 0;
    int32_t mCropId = 0;
    int32_t mSceneId = MAIN_TELE;
    CamParam *mRefCam = nullptr;
    CamParam *mCropCam = nullptr;
    bool mRefUseOwnPreview = false;
    bool mCropUseOwnPreview = false;
    double mHomoMat[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    OrbInfo mMatcherOrb {};
    OrbInfo mFilteredOrb {};
    OrbInfo mRansacedOrb {};
    ScalerCropRegion mCropRect {};
    ScalerCropRegion mRefRect {};
    int32_t mOriOffsetX = 0;
    int32_t mOriOffsetY = 0;
    std::list<OffsetPair> mOffsetHist[SCENE_COUNT];
    OffsetPair mLastOffset[SCENE_COUNT] {};
    uint32_t mIsClose = 0;
    uint32_t mIsDump = 0;
    uint32_t mIsUseSoft = 0;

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
