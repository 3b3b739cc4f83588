// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The host's window function against the library: on random camera geometries MatchWindowFor gives exactly the
 * windows that Process logs and matches for the crop and the reference camera.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "interface/match_window.h"
#include "test_support.h"
#include "testkit/synthetic_pairs.h"

namespace {

using HalCamera::CamParam;
using HalCamera::FovParamIn;
using HalCamera::FovParamOut;
using HalCamera::TreskAlgo;
using TreskTest::RectText;
using TreskTest::SameRect;

constexpr int GEOMETRIES = 400;
constexpr uint64_t GEOMETRY_SEED = 20261223;

/* Reproducible draws from the shared generator. */
class GeometryRandom {
public:
    explicit GeometryRandom(uint64_t seed) : lcg_(seed) {}
    /* A value in [low, high]. */
    int32_t Between(int32_t low, int32_t high)
    {
        return low + static_cast<int32_t>(lcg_.Below(static_cast<uint32_t>(high - low + 1)));
    }
    bool OneIn(int32_t n) { return Between(1, n) == 1; }

private:
    TreskTest::Lcg lcg_;
};

/*
 * A sensor of 320 .. 8000 x 240 .. 6000 pixels with a crop inside it, often reaching its far edge, and sometimes an
 * own preview (of a random or of the global aspect) or a size of 0.
 */
void RandomCamera(GeometryRandom &random, CamParam &cam, int32_t previewWidth, int32_t previewHeight)
{
    cam.rawWidth = random.Between(320, 8000);
    cam.rawHeight = random.Between(240, 6000);
    const int32_t width = random.Between(1, cam.rawWidth);
    const int32_t height = random.Between(1, cam.rawHeight);
    const bool toFarEdge = random.OneIn(4);
    const int32_t left = toFarEdge ? cam.rawWidth - width : random.Between(0, cam.rawWidth - width);
    const int32_t top = toFarEdge ? cam.rawHeight - height : random.Between(0, cam.rawHeight - height);
    cam.cropRegion = {left, top, width, height};
    cam.hasOwnPreview = random.OneIn(2) ? 1 : 0;
    if (random.OneIn(3)) {
        const int32_t scale = random.Between(1, 3);
        cam.ownPreviewWidth = previewWidth / scale;
        cam.ownPreviewHeight = previewHeight / scale;
    } else {
        cam.ownPreviewWidth = random.Between(0, 3840);
        cam.ownPreviewHeight = random.Between(0, 2160);
    }
    if (random.OneIn(20)) {
        cam.rawHeight = 0;
    }
}

/* The windows of the "crop region before ..., after:[...]" lines, in logging order. */
std::vector<ScalerCropRegion> LoggedWindows(const TreskTest::LogCapture &capture)
{
    const std::regex after(R"(after:\[(-?\d+), (-?\d+), (-?\d+), (-?\d+)\])");
    std::vector<ScalerCropRegion> windows;
    for (const TreskTest::LogLine &line : capture.Lines()) {
        std::smatch m;
        if (line.text.rfind("crop region before", 0) == 0 && std::regex_search(line.text, m, after)) {
            windows.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
        }
    }
    return windows;
}

TEST(MatchWindowFor, EqualsTheWindowsProcessLogsOnRandomGeometries)
{
    GeometryRandom random(GEOMETRY_SEED);
    auto in = std::make_unique<FovParamIn>();
    int logged = 0;
    for (int n = 0; n < GEOMETRIES; ++n) {
        *in = TreskTest::MakeMainTeleFrame();
        in->previewWidth = random.Between(160, 3840);
        in->previewHeight = random.Between(120, 2160);
        RandomCamera(random, in->curCam, in->previewWidth, in->previewHeight);
        RandomCamera(random, in->targetCam, in->previewWidth, in->previewHeight);
        /* The host computes its windows before the frame, from the same record. */
        const ScalerCropRegion cropWindow = HalCamera::MatchWindowFor(in->curCam, in->previewWidth, in->previewHeight);
        const ScalerCropRegion refWindow =
            HalCamera::MatchWindowFor(in->targetCam, in->previewWidth, in->previewHeight);
        auto algo = std::make_unique<TreskAlgo>();
        FovParamOut out {};
        TreskTest::LogCapture capture;
        (void)algo->Process(
            *in, [](FovParamIn *) { return 0; }, out);

        SCOPED_TRACE("geometry " + std::to_string(n) + ": crop " + RectText(in->curCam.cropRegion) + ", reference " +
                     RectText(in->targetCam.cropRegion));
        /* The main camera is the crop camera of the main-tele pair; its window is logged first. */
        ASSERT_EQ(algo->mCropCam, &in->curCam);
        EXPECT_TRUE(SameRect(algo->mCropRect, cropWindow)) << RectText(cropWindow);
        EXPECT_TRUE(SameRect(algo->mRefRect, refWindow)) << RectText(refWindow);
        const std::vector<ScalerCropRegion> windows = LoggedWindows(capture);
        const bool bothFitted = in->curCam.rawHeight > 0 && in->targetCam.rawHeight > 0;
        if (bothFitted) {
            ASSERT_EQ(windows.size(), 2U);
            EXPECT_TRUE(SameRect(windows[0], cropWindow)) << RectText(windows[0]);
            EXPECT_TRUE(SameRect(windows[1], refWindow)) << RectText(windows[1]);
            ++logged;
        }
    }
    EXPECT_GT(logged, GEOMETRIES * 3 / 4);
}

} // namespace
