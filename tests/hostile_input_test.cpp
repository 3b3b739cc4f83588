/*
 * Hostile frames through the exported Process: counts past the row table, non-finite and huge matrices and zoom
 * factors, sizes and regions at the int32 limits, broken matching images, unknown camera ids, odd calibration counts
 * and a matcher that throws. Every frame comes after two good frames of the same scene, so the scene has a stored
 * offset; the hostile frame must be answered with valid 0 or exactly that stored offset, and the next good frame
 * must be answered as if the hostile one had not happened. The records and images are heap blocks of exactly their
 * size, so the sanitizer build catches any read past them.
 */
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "interface/tresk_algo_api.h"
#include "test_support.h"

namespace {

using TreskTest::operator<<;
using HalCamera::FovParamIn;
using HalCamera::FovParamOut;
using TreskTest::ScopedEnv;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();
constexpr float NOT_A_NUMBER_F = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE_F = std::numeric_limits<float>::infinity();
constexpr int32_t I32_MIN = std::numeric_limits<int32_t>::min();
constexpr int32_t I32_MAX = std::numeric_limits<int32_t>::max();
constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();

/* The host's matrices: a pure translation, matching-image pixels. */
constexpr double SHIFT_X = 20.0;
constexpr double SHIFT_Y = 30.0;
constexpr uint32_t HOST_POINTS = 300;
constexpr uint32_t ROWS_FILTER_PATH = 200; /* rows from which the filter chain runs */
constexpr uint32_t ROWS_DIRECT_PATH = 100;
/* h6 and h8 with h6 * 320 + h8 = 0 exactly: the projective denominator vanishes at the centre of a 640-wide image. */
constexpr double ZERO_W_H6 = -1.0 / 512.0;
constexpr double ZERO_W_H8 = 0.625;

enum class Outcome {
    STORED,  /* answered with the scene's stored offset, valid */
    INVALID, /* answered with valid 0 */
};

struct HostileCase {
    const char *name;
    void (*host)(FovParamIn &in);    /* what the host puts into the record before Process */
    void (*matcher)(FovParamIn &in); /* what the matcher writes after its usual result, or null */
    Outcome outcome;
    bool dump = false;      /* run with the dump switch on */
    bool nullImage = false; /* the crop camera's matching image is missing */
};

/* The host matcher of every frame: translation matrices, no rows, no software RANSAC; then the case's writes. */
int WriteMatcherResult(FovParamIn *in, void (*extra)(FovParamIn &))
{
    TreskTest::SetTranslation(in->homoMatrix, SHIFT_X, SHIFT_Y);
    TreskTest::SetTranslation(in->retMatrix, SHIFT_X, SHIFT_Y);
    TreskTest::SetTranslation(in->matCenter, SHIFT_X, SHIFT_Y);
    in->matchedPointsNum = HOST_POINTS;
    in->matchedKpsNum = 0;
    in->softOrbEnable = 0;
    if (extra != nullptr) {
        extra(*in);
    }
    return 0;
}

/* Rows whose every field is the largest 1/128-pixel value, with the software RANSAC requested. */
void MaxRows(FovParamIn &in, uint32_t rows)
{
    for (uint32_t i = 0; i < rows; ++i) {
        in.kpPairs[i] = {U32_MAX, U32_MAX, U32_MAX, U32_MAX, U32_MAX};
    }
    in.matchedKpsNum = rows;
    in.softOrbEnable = 1;
}

/* The software RANSAC runs over no rows, finds nothing, and so homoMatrix is the matrix used. */
void UseHomoMatrix(FovParamIn &in)
{
    in.softOrbEnable = 1;
}

const HostileCase CASES[] = {
    /* Row counts past the table and rows at the largest coordinate. */
    {"KpsNum1601", nullptr,
     [](FovParamIn &in) {
         in.matchedKpsNum = 1601;
         in.softOrbEnable = 1;
     },
     Outcome::STORED},
    {"KpsNum65535", nullptr,
     [](FovParamIn &in) {
         in.matchedKpsNum = 65535;
         in.softOrbEnable = 1;
     },
     Outcome::STORED},
    {"KpsNumMaxDumped", nullptr,
     [](FovParamIn &in) {
         in.matchedKpsNum = U32_MAX;
         in.softOrbEnable = 1;
     },
     Outcome::STORED, true},
    {"RowsAtMaxFilterPath", nullptr, [](FovParamIn &in) { MaxRows(in, ROWS_FILTER_PATH); }, Outcome::STORED},
    {"RowsAtMaxDirectPath", nullptr, [](FovParamIn &in) { MaxRows(in, ROWS_DIRECT_PATH); }, Outcome::STORED, true},
    /* Non-finite and huge matrices; matCenter is the matrix of this scene without software RANSAC. */
    {"MatCenterScaleNaN", nullptr, [](FovParamIn &in) { in.matCenter[0] = NOT_A_NUMBER; }, Outcome::STORED},
    {"MatCenterShiftInf", nullptr, [](FovParamIn &in) { in.matCenter[2] = INFINITE; }, Outcome::STORED},
    {"MatCenterShiftMinusInf", nullptr, [](FovParamIn &in) { in.matCenter[5] = -INFINITE; }, Outcome::STORED},
    {"MatCenterShiftHuge", nullptr, [](FovParamIn &in) { in.matCenter[2] = 1e300; }, Outcome::STORED},
    {"MatCenterProjectiveHuge", nullptr, [](FovParamIn &in) { in.matCenter[6] = 1e300; }, Outcome::STORED},
    {"MatCenterProjectiveNaN", nullptr, [](FovParamIn &in) { in.matCenter[7] = NOT_A_NUMBER; }, Outcome::STORED},
    {"MatCenterZeroDenominator", nullptr,
     [](FovParamIn &in) {
         in.matCenter[6] = ZERO_W_H6;
         in.matCenter[8] = ZERO_W_H8;
     },
     Outcome::STORED},
    {"HomoMatrixShiftNaN", nullptr,
     [](FovParamIn &in) {
         UseHomoMatrix(in);
         in.homoMatrix[2] = NOT_A_NUMBER;
     },
     Outcome::STORED},
    {"HomoMatrixScaleMinusInf", nullptr,
     [](FovParamIn &in) {
         UseHomoMatrix(in);
         in.homoMatrix[4] = -INFINITE;
     },
     Outcome::STORED},
    {"HomoMatrixZeroDenominator", nullptr,
     [](FovParamIn &in) {
         UseHomoMatrix(in);
         in.homoMatrix[8] = 0.0;
     },
     Outcome::STORED},
    /* Zoom factors: the zoom ratio handed to the matcher may be non-finite; nothing else depends on it. */
    {"ZoomNaN", [](FovParamIn &in) { in.zoom = NOT_A_NUMBER_F; }, nullptr, Outcome::STORED},
    {"ZoomInf", [](FovParamIn &in) { in.zoom = INFINITE_F; }, nullptr, Outcome::STORED},
    {"ZoomZero", [](FovParamIn &in) { in.zoom = 0.0f; }, nullptr, Outcome::STORED},
    {"ZoomNegative", [](FovParamIn &in) { in.zoom = -3.0f; }, nullptr, Outcome::STORED},
    {"EndZoomNaN", [](FovParamIn &in) { in.calib.item[0].endZoom = NOT_A_NUMBER_F; }, nullptr, Outcome::STORED},
    {"EndZoomTiny", [](FovParamIn &in) { in.calib.item[0].endZoom = 1e-30f; }, nullptr, Outcome::STORED},
    {"EndZoomNegative", [](FovParamIn &in) { in.calib.item[0].endZoom = -2.0f; }, nullptr, Outcome::STORED},
    /* Sensor sizes of the crop camera (main) and the reference camera (tele). */
    {"CropSensorZero", [](FovParamIn &in) { in.curCam.rawWidth = 0; }, nullptr, Outcome::STORED},
    {"CropSensorNegative", [](FovParamIn &in) { in.curCam.rawHeight = -3000; }, nullptr, Outcome::STORED},
    {"CropSensorIntMin",
     [](FovParamIn &in) {
         in.curCam.rawWidth = I32_MIN;
         in.curCam.rawHeight = I32_MIN;
     },
     nullptr, Outcome::STORED},
    {"CropSensorIntMax",
     [](FovParamIn &in) {
         in.curCam.rawWidth = I32_MAX;
         in.curCam.rawHeight = I32_MAX;
     },
     nullptr, Outcome::STORED},
    {"RefSensorIntMin",
     [](FovParamIn &in) {
         in.targetCam.rawWidth = I32_MIN;
         in.targetCam.rawHeight = 0;
     },
     nullptr, Outcome::STORED, true},
    /* Crop regions: left + width / 2 and the window arithmetic at the int32 limits. */
    {"CropRegionIntMax",
     [](FovParamIn &in) {
         in.curCam.cropRegion = {I32_MAX, I32_MAX, I32_MAX, I32_MAX};
     },
     nullptr, Outcome::STORED},
    {"CropRegionIntMin",
     [](FovParamIn &in) {
         in.curCam.cropRegion = {I32_MIN, I32_MIN, I32_MIN, I32_MIN};
     },
     nullptr, Outcome::STORED},
    {"CropRegionMixedLimits",
     [](FovParamIn &in) {
         in.curCam.cropRegion = {I32_MIN, I32_MAX, I32_MAX, I32_MIN};
     },
     nullptr, Outcome::STORED},
    {"CropRegionNegativeSize",
     [](FovParamIn &in) {
         in.curCam.cropRegion.width = -2000;
         in.curCam.cropRegion.height = -1500;
     },
     nullptr, Outcome::STORED},
    {"CropRegionZeroSize",
     [](FovParamIn &in) {
         in.curCam.cropRegion.width = 0;
         in.curCam.cropRegion.height = 0;
     },
     nullptr, Outcome::STORED},
    {"RefCropRegionLimits",
     [](FovParamIn &in) {
         in.targetCam.cropRegion = {I32_MAX, I32_MIN, I32_MAX, I32_MIN};
     },
     nullptr, Outcome::STORED, true},
    /* Preview sizes, global and own. */
    {"PreviewNegative", [](FovParamIn &in) { in.previewWidth = -1920; }, nullptr, Outcome::STORED},
    {"PreviewIntMin",
     [](FovParamIn &in) {
         in.previewWidth = I32_MIN;
         in.previewHeight = I32_MIN;
     },
     nullptr, Outcome::STORED},
    {"PreviewIntMax",
     [](FovParamIn &in) {
         in.previewWidth = I32_MAX;
         in.previewHeight = I32_MAX;
     },
     nullptr, Outcome::STORED},
    {"PreviewIntMaxByOne",
     [](FovParamIn &in) {
         in.previewWidth = I32_MAX;
         in.previewHeight = 1;
     },
     nullptr, Outcome::STORED},
    {"OwnPreviewIntMax",
     [](FovParamIn &in) {
         in.curCam.hasOwnPreview = 1;
         in.curCam.ownPreviewWidth = I32_MAX;
         in.curCam.ownPreviewHeight = 1;
     },
     nullptr, Outcome::STORED},
    {"OwnPreviewNegative",
     [](FovParamIn &in) {
         in.curCam.hasOwnPreview = 1;
         in.curCam.ownPreviewWidth = -1440;
         in.curCam.ownPreviewHeight = -1080;
     },
     nullptr, Outcome::STORED},
    {"RefOwnPreviewIntMin",
     [](FovParamIn &in) {
         in.targetCam.hasOwnPreview = 1;
         in.targetCam.ownPreviewWidth = I32_MIN;
         in.targetCam.ownPreviewHeight = I32_MIN;
     },
     nullptr, Outcome::STORED},
    /* Matching images. */
    {"DmapWidthZero", [](FovParamIn &in) { in.curCam.dmapWidth = 0; }, nullptr, Outcome::STORED, true},
    {"DmapHeightZero", [](FovParamIn &in) { in.curCam.dmapHeight = 0; }, nullptr, Outcome::STORED, true},
    {"DmapStrideBelowWidth",
     [](FovParamIn &in) {
         in.curCam.dmapStride = 100;
         in.targetCam.dmapStride = 64;
     },
     nullptr, Outcome::STORED, true},
    {"NullImageDumped", nullptr, nullptr, Outcome::STORED, true, true},
    {"MatchingImagesOfDifferentSizes",
     [](FovParamIn &in) {
         in.targetCam.dmapWidth = 320;
         in.targetCam.dmapHeight = 240;
         in.targetCam.dmapStride = 320;
     },
     nullptr, Outcome::STORED},
    {"CropImageSmallerThanRefDumped", [](FovParamIn &in) { in.curCam.dmapStride = 64; }, nullptr, Outcome::STORED,
     true},
    /* Camera ids. */
    {"IdAboveRange", [](FovParamIn &in) { in.curCam.physicalId = 3; }, nullptr, Outcome::INVALID},
    {"IdNegative", [](FovParamIn &in) { in.targetCam.physicalId = -1; }, nullptr, Outcome::INVALID},
    {"IdIntMin", [](FovParamIn &in) { in.curCam.physicalId = I32_MIN; }, nullptr, Outcome::INVALID},
    {"IdsEqual", [](FovParamIn &in) { in.curCam.physicalId = 2; }, nullptr, Outcome::INVALID},
    /* Calibration counts outside 0 to 5. */
    {"CalibCountNegative", [](FovParamIn &in) { in.calib.count = -1; }, nullptr, Outcome::STORED},
    {"CalibCountSix", [](FovParamIn &in) { in.calib.count = 6; }, nullptr, Outcome::STORED},
    {"CalibCountIntMin", [](FovParamIn &in) { in.calib.count = I32_MIN; }, nullptr, Outcome::STORED},
};

std::string CaseName(const testing::TestParamInfo<HostileCase> &info)
{
    return info.param.name;
}

/* A matching image of exactly the byte count its camera block claims. */
void AttachImage(HalCamera::CamParam &cam, std::vector<std::unique_ptr<uint8_t[]>> &images)
{
    const size_t bytes = static_cast<size_t>(cam.dmapHeight) * cam.dmapStride;
    images.emplace_back(new uint8_t[bytes]);
    for (size_t i = 0; i < bytes; ++i) {
        images.back()[i] = static_cast<uint8_t>(i * 13);
    }
    cam.dmapBuf = images.back().get();
}

class HostileInputTest : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override
    {
        root_ = TreskTest::MakeTempDir("tresk-hostile-");
        ASSERT_FALSE(root_.empty());
        dumpDir_ = root_ + "/tresk";
        devicePath_ = HalCamera::DUMP_PATH;
        HalCamera::DUMP_PATH = dumpDir_.c_str();
    }

    void TearDown() override
    {
        Stop();
        HalCamera::DUMP_PATH = devicePath_;
        for (const std::string &name : DumpFiles()) {
            (void)unlink((dumpDir_ + "/" + name).c_str());
        }
        (void)rmdir(dumpDir_.c_str());
        (void)rmdir(root_.c_str());
    }

    /* One frame of the main (crop) to tele camera pair; `host` and `extra` are the case's changes. */
    bool RunFrame(const HostileCase *hostile, FovParamOut &out)
    {
        in_.reset(new FovParamIn(TreskTest::MakeMainTeleFrame()));
        if (hostile != nullptr && hostile->host != nullptr) {
            hostile->host(*in_);
        }
        images_.clear();
        AttachImage(in_->curCam, images_);
        AttachImage(in_->targetCam, images_);
        if (hostile != nullptr && hostile->nullImage) {
            in_->curCam.dmapBuf = nullptr;
        }
        void (*extra)(FovParamIn &) = (hostile != nullptr) ? hostile->matcher : nullptr;
        return Process(
            *in_, [extra](FovParamIn *in) { return WriteMatcherResult(in, extra); }, out);
    }

    std::vector<std::string> DumpFiles() const
    {
        std::vector<std::string> names;
        DIR *dir = opendir(dumpDir_.c_str());
        for (struct dirent *e = (dir != nullptr) ? readdir(dir) : nullptr; e != nullptr; e = readdir(dir)) {
            if (e->d_name[0] != '.') {
                names.emplace_back(e->d_name);
            }
        }
        if (dir != nullptr) {
            (void)closedir(dir);
        }
        return names;
    }

    std::string root_;
    std::string dumpDir_;
    const char *devicePath_ = nullptr;
    std::unique_ptr<FovParamIn> in_;
    std::vector<std::unique_ptr<uint8_t[]>> images_;
};

TEST_P(HostileInputTest, AnsweredWithInvalidOrStoredOffset)
{
    const HostileCase &c = GetParam();
    ScopedEnv dump("VENDOR_DEBUG_TRESK_DUMP", c.dump ? "1" : "0");
    ScopedEnv log("TRESK_LOG_LEVEL", "E");
    ASSERT_TRUE(Start());
    std::unique_ptr<FovParamOut> out(new FovParamOut());
    ASSERT_TRUE(RunFrame(nullptr, *out));
    ASSERT_TRUE(RunFrame(nullptr, *out));
    ASSERT_EQ(out->valid, 1);
    const int32_t storedX = out->calib.item[0].xOffset;
    const int32_t storedY = out->calib.item[0].yOffset;

    ASSERT_TRUE(RunFrame(&c, *out));
    if (c.outcome == Outcome::INVALID) {
        EXPECT_EQ(out->valid, 0);
    } else {
        EXPECT_EQ(out->valid, 1);
        EXPECT_EQ(out->calib.item[0].xOffset, storedX);
        EXPECT_EQ(out->calib.item[0].yOffset, storedY);
    }
    /* Nothing is lost: the next good frame is answered as before. */
    ASSERT_TRUE(RunFrame(nullptr, *out));
    EXPECT_EQ(out->valid, 1);
    EXPECT_EQ(out->calib.item[0].xOffset, storedX);
    EXPECT_EQ(out->calib.item[0].yOffset, storedY);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInputTest, testing::ValuesIn(CASES), CaseName);

TEST_F(HostileInputTest, DumpOfACountPastTheTableListsAtMostTheTable)
{
    ScopedEnv dump("VENDOR_DEBUG_TRESK_DUMP", "1");
    ScopedEnv log("TRESK_LOG_LEVEL", "E");
    ASSERT_TRUE(Start());
    const HostileCase allRows = {"AllRows", nullptr, [](FovParamIn &in) { in.matchedKpsNum = U32_MAX; },
                                 Outcome::STORED};
    std::unique_ptr<FovParamOut> out(new FovParamOut());
    ASSERT_TRUE(RunFrame(&allRows, *out));
    int rows = -1;
    for (const std::string &name : DumpFiles()) {
        if (name.rfind("ORB_res", 0) != 0) {
            continue;
        }
        std::ifstream text(dumpDir_ + "/" + name);
        bool inRows = false;
        rows = 0;
        for (std::string line; std::getline(text, line);) {
            if (line == "orbfiltered matchedout:") {
                break;
            }
            rows += inRows ? 1 : 0;
            inRows = inRows || line == "matcherout:";
        }
    }
    EXPECT_EQ(rows, static_cast<int>(HalCamera::KP_PAIR_CAPACITY));
}

/*
 * Main and wide: the crop id is 1. With a calibration count of 1 the crop item lies beyond the count, so the first
 * candidate of the scene is taken without the calibration and point-count test; with a count of 2 it is tested and
 * refused for its 100 matched points (151 needed).
 */
TEST_F(HostileInputTest, CropItemBeyondTheCountSkipsTheLoneCandidateTest)
{
    ScopedEnv log("TRESK_LOG_LEVEL", "E");
    const HostileCase countOne = {"CountOne",
                                  [](FovParamIn &in) {
                                      in.targetCam.physicalId = HalCamera::CAM_WIDE;
                                      in.calib.count = 1;
                                  },
                                  [](FovParamIn &in) { in.matchedPointsNum = 100; }, Outcome::STORED};
    HostileCase countTwo = countOne;
    countTwo.host = [](FovParamIn &in) { in.targetCam.physicalId = HalCamera::CAM_WIDE; };
    std::unique_ptr<FovParamOut> out(new FovParamOut());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunFrame(&countOne, *out));
    EXPECT_EQ(out->valid, 1);
    EXPECT_EQ(out->calib.count, 1);
    EXPECT_TRUE(out->calib.item[1].xOffset != 0 || out->calib.item[1].yOffset != 0);
    Stop();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunFrame(&countTwo, *out));
    EXPECT_EQ(out->valid, 0);
}

TEST_F(HostileInputTest, MatcherThatThrowsReachesTheCallerAndTheInstanceStaysUsable)
{
    ScopedEnv log("TRESK_LOG_LEVEL", "E");
    ASSERT_TRUE(Start());
    std::unique_ptr<FovParamOut> out(new FovParamOut());
    ASSERT_TRUE(RunFrame(nullptr, *out));
    ASSERT_TRUE(RunFrame(nullptr, *out));
    const int32_t storedX = out->calib.item[0].xOffset;
    const int32_t storedY = out->calib.item[0].yOffset;
    const HostileCase throwing = {"Throws", nullptr, [](FovParamIn &) { throw std::runtime_error("host matcher"); },
                                  Outcome::STORED};
    EXPECT_THROW(RunFrame(&throwing, *out), std::runtime_error);
    ASSERT_TRUE(RunFrame(nullptr, *out));
    EXPECT_EQ(out->valid, 1);
    EXPECT_EQ(out->calib.item[0].xOffset, storedX);
    EXPECT_EQ(out->calib.item[0].yOffset, storedY);
}

} // namespace
