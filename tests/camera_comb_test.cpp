// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Classification of the camera pair into scene id and crop id, in both orders, with and without macro mode.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "algo/tresk_algo.h"
#include "test_support.h"

namespace {

using HalCamera::FovParamIn;
using HalCamera::TreskAlgo;

// The two values differ from each other, so a call that wrote one field's value into the other
// would also be noticed.
constexpr int32_t UNCHANGED_SCENE = 42; /* sentinels no classification ever writes */
constexpr int32_t UNCHANGED_CROP = 43;

// scene and crop are compared just for a known pair; in an unknown row their zeros are fillers,
// and the sentinels are expected instead.
struct CombCase {
    int cur;
    int target;
    int32_t macroMode;
    bool known;
    int32_t scene;
    int32_t crop;
    const char *line; /* Debug line of a known pair, Error line of an unknown one */
};

// The non-zero macro values vary on purpose: -1 and 2 show that the test is for non-zero and not
// for 1, and 0x100 would read as 0 if it were narrowed to eight bits. The pair 1/2 is known with
// macro mode alone; with 0 it is rejected in both orders. The error text keeps the order of the
// arguments.
const CombCase COMB_CASES[] = {
    {0, 2, 0, true, HalCamera::MAIN_TELE, 0, "processing MAIN_TELE"},
    {2, 0, 0, true, HalCamera::MAIN_TELE, 0, "processing MAIN_TELE"},
    {0, 2, 1, true, HalCamera::MAIN_TELE_MACRO, 0, "processing MAIN_TELE_MACRO"},
    {2, 0, -1, true, HalCamera::MAIN_TELE_MACRO, 0, "processing MAIN_TELE_MACRO"},
    {0, 1, 0, true, HalCamera::MAIN_WIDE, 1, "processing MAIN_WIDE"},
    {1, 0, 0, true, HalCamera::MAIN_WIDE, 1, "processing MAIN_WIDE"},
    {1, 0, 1, true, HalCamera::MAIN_WIDE_MACRO, 1, "processing MAIN_WIDE_MACRO"},
    {0, 1, 0x100, true, HalCamera::MAIN_WIDE_MACRO, 1, "processing MAIN_WIDE_MACRO"},
    {1, 2, 2, true, HalCamera::WIDE_TELE_MACRO, 1, "processing WIDE_TELE_MACRO"},
    {2, 1, 1, true, HalCamera::WIDE_TELE_MACRO, 1, "processing WIDE_TELE_MACRO"},
    {2, 1, 0, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(2/1)"},
    {1, 2, 0, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(1/2)"},
    {0, 0, 0, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(0/0)"},
    {1, 1, 1, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(1/1)"},
    {2, 2, 0, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(2/2)"},
    {3, 0, 0, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(3/0)"},
    {0, 3, 1, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(0/3)"},
    {-1, 2, 0, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(-1/2)"},
    {1, -2, 1, false, 0, 0, "SetCropAndSceneId(): unknown cam comb(1/-2)"},
};

class CameraCombTest : public testing::TestWithParam<CombCase> {};

TEST_P(CameraCombTest, ClassifiesPair)
{
    const CombCase &c = GetParam();
    auto in = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
    // Macro mode reaches the classification through the frame record, since the call itself takes
    // just the two cameras.
    in->macroMode = c.macroMode;
    auto algo = std::make_unique<TreskAlgo>();
    // The object holds a plain pointer to the record. `in` is declared first and so destroyed
    // last, which keeps the pointer valid for the object's whole life.
    algo->mParamIn = in.get();
    algo->mSceneId = UNCHANGED_SCENE;
    algo->mCropId = UNCHANGED_CROP;

    TreskTest::LogCapture capture;
    EXPECT_EQ(algo->SetCropAndSceneId(c.cur, c.target), c.known);
    // This must stop the test on a mismatch, because the next lines index the first entry.
    ASSERT_EQ(capture.Lines().size(), 1U);
    EXPECT_EQ(capture.Lines()[0].level, c.known ? 'D' : 'E');
    EXPECT_EQ(capture.Lines()[0].text, c.line);
    EXPECT_EQ(algo->mSceneId, c.known ? c.scene : UNCHANGED_SCENE);
    EXPECT_EQ(algo->mCropId, c.known ? c.crop : UNCHANGED_CROP);
}

std::string CaseName(const testing::TestParamInfo<CombCase> &info)
{
    // Test names may hold letters, digits and underscores, so a minus sign becomes "m": the row
    // {-1, 2, 0} at index 17 is named "curm1_target2_17". The index keeps names apart if one pair
    // is listed with two different non-zero macro values.
    auto id = [](int v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
    return "cur" + id(info.param.cur) + "_target" + id(info.param.target) +
           (info.param.macroMode != 0 ? "_macro" : "") + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CameraCombTest, testing::ValuesIn(COMB_CASES), CaseName);

} // namespace
