// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The host matcher keeps the host side of the contract: first points in the reference image, second points in
 * the crop image, whichever block is current; rows in 1/128 pixel; homographies mapping first onto second points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <opencv2/imgcodecs.hpp>

#include "tools/runner/record_views.h"
#include "tools/sim/host_matcher.h"
#include "tools/sim/sim_render.h"

using namespace TreskTools;

namespace {

// Tests OrbHostMatcher on two rendered views whose relation is known exactly. SetUp renders both
// from one photograph, with the reference view placed through REF_TO_CROP; the tests attach the
// buffers to a record, run the matcher, and hold its rows and matrices against that same
// transform.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

/* Reference pixel -> crop pixel: a 5 % zoom about the centre and a shift of (9.5, -6.25) pixels. */
const cv::Matx33d REF_TO_CROP(1.05, 0.0, -0.05 * WIDTH / 2 + 9.5, 0.0, 1.05, -0.05 * HEIGHT / 2 - 6.25, 0.0, 0.0, 1.0);

class HostMatcherTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const cv::Mat scene = cv::imread(std::string(TRESK_TESTDATA_DIR) + "/building.jpg", cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(scene.empty());
        const cv::Matx33d cropToScene(0.8, 0.0, 100.0, 0.0, 0.8, 80.0, 0.0, 0.0, 1.0);
        // Composed through REF_TO_CROP, so reference pixel p and crop pixel REF_TO_CROP * p show
        // the same scene point.
        const cv::Matx33d refToScene = cropToScene * REF_TO_CROP;
        const cv::Size size(WIDTH, HEIGHT);
        // The crop rows carry 64 bytes of padding and the reference rows none, so a matcher that
        // ignored dmapStride would read a skewed crop image. Different seeds keep the noise of the
        // two images from matching.
        crop_ = ToStridedBuffer(RenderMatchingImage(scene, Affine(cropToScene), size, CROP_LOOK, 1), WIDTH + 64);
        ref_ = ToStridedBuffer(RenderMatchingImage(scene, Affine(refToScene), size, REF_LOOK, 2), WIDTH);
    }

    static cv::Matx23d Affine(const cv::Matx33d &m)
    {
        return cv::Matx23d(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2));
    }

    static void Fill(HalCamera::CamParam &cam, std::vector<uint8_t> &buffer, uint32_t stride)
    {
        cam.dmapWidth = WIDTH;
        cam.dmapHeight = HEIGHT;
        cam.dmapStride = stride;
        cam.dmapBuf = buffer.data();
    }

    std::vector<uint8_t> crop_;
    std::vector<uint8_t> ref_;
};

TEST_P(HostMatcherTest, RowsRunFromReferenceToCrop)
{
    // The parameter only swaps which block holds which image; the expectations below stay the same
    // for both values.
    const bool curIsCrop = GetParam();
    auto in = std::make_unique<HalCamera::FovParamIn>();
    in->curIsCrop = curIsCrop ? 1 : 0;
    in->targetIsCrop = curIsCrop ? 0 : 1;
    Fill(curIsCrop ? in->curCam : in->targetCam, crop_, WIDTH + 64);
    Fill(curIsCrop ? in->targetCam : in->curCam, ref_, WIDTH);
    OrbHostMatcher matcher;
    ASSERT_EQ(matcher.Callback()(in.get()), 0);
    ASSERT_GE(in->matchedKpsNum, 200u);
    // Fatal, because the loop below indexes kpPairs up to this count.
    ASSERT_LE(in->matchedKpsNum, HalCamera::KP_PAIR_CAPACITY);
    EXPECT_GE(in->matchedPointsNum, 150u);
    int agreeing = 0;
    for (uint32_t i = 0; i < in->matchedKpsNum; ++i) {
        const HalCamera::KpPair &p = in->kpPairs[i];
        // REF_TO_CROP is affine, so q[2] stays 1 and needs no division, unlike the estimated
        // homographies further down.
        const cv::Vec3d q = REF_TO_CROP * cv::Vec3d(FixedToPixel(p.firstX), FixedToPixel(p.firstY), 1.0);
        agreeing += std::hypot(q[0] - FixedToPixel(p.secondX), q[1] - FixedToPixel(p.secondY)) < 2.0 ? 1 : 0;
        // In 1/128 pixel the right edge is 640 * 128 = 81920.
        EXPECT_LE(p.firstX, static_cast<uint32_t>(WIDTH * 128));
        EXPECT_LE(p.secondY, static_cast<uint32_t>(HEIGHT * 128));
    }
    // Agreeing rows are counted over all matches, but the bar is nine tenths of matchedPointsNum:
    // 150 such points require 135.
    EXPECT_GE(agreeing, static_cast<int>(in->matchedPointsNum) * 9 / 10);
    for (const double *h : {in->homoMatrix, in->matCenter}) {
        const cv::Matx33d m(h);
        const cv::Vec3d c = m * cv::Vec3d(WIDTH / 2.0, HEIGHT / 2.0, 1.0);
        // The centre (320, 240) should land on (329.5, 233.75): 1.05 * 320 - 16 + 9.5 and 1.05 *
        // 240 - 12 - 6.25.
        const cv::Vec3d t = REF_TO_CROP * cv::Vec3d(WIDTH / 2.0, HEIGHT / 2.0, 1.0);
        EXPECT_NEAR(c[0] / c[2], t[0], 0.5);
        EXPECT_NEAR(c[1] / c[2], t[1], 0.5);
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(in->retMatrix[i], in->homoMatrix[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(CurrentBlock, HostMatcherTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &param) {
                             return param.param ? "CropIsCurrent" : "ReferenceIsCurrent";
                         });

// Uses the parameterised fixture through TEST_F, so GetParam must not be called here or in SetUp.
TEST_F(HostMatcherTest, RefusesImagesOfDifferentSizes)
{
    auto in = std::make_unique<HalCamera::FovParamIn>();
    in->curIsCrop = 1;
    Fill(in->curCam, crop_, WIDTH + 64);
    Fill(in->targetCam, ref_, WIDTH);
    // Halving keeps the described image inside ref_, so the sizes differ without the record
    // claiming more bytes than exist.
    in->targetCam.dmapHeight = HEIGHT / 2;
    OrbHostMatcher matcher;
    EXPECT_EQ(matcher.Match(in.get()), -1);
}

} // namespace
