// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The descriptor filter sorts lists of whole-number distances below 1024 by counting and all other lists by
 * comparison; both must choose the same cut. A list scaled by 2^-11 is no longer whole, goes the comparison way, and
 * (the scaling being exact) must keep exactly the pairs the whole-number list keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "algo/tresk_algo.h"

namespace {

using HalCamera::OrbInfo;

constexpr double SCALE = 1.0 / 2048.0; /* exact: a power of two */

std::vector<int32_t> Kept(HalCamera::TreskAlgo &algo, const OrbInfo &in, const std::vector<double> &distances)
{
    auto out = std::make_unique<OrbInfo>();
    std::memset(out.get(), 0, sizeof(OrbInfo));
    algo.FilterByDescriptor(const_cast<OrbInfo &>(in), *out, distances);
    std::vector<int32_t> kept;
    for (int32_t k = 0; k < out->matchNum; ++k) {
        kept.push_back(static_cast<int32_t>(out->srcX[k])); /* srcX holds the pair's index */
    }
    return kept;
}

TEST(DescriptorSort, CountedAndComparedListsKeepTheSamePairs)
{
    struct Case {
        int32_t pairs;
        uint32_t largest; /* distances 0 .. largest; 1024 and above are not counted */
    };
    const Case cases[] = {{1, 0}, {2, 1023}, {10, 3}, {151, 64}, {1600, 255}, {1600, 1023}, {1600, 1024}, {777, 5000}};
    auto algo = std::make_unique<HalCamera::TreskAlgo>();
    auto in = std::make_unique<OrbInfo>();
    std::mt19937 rng(11);
    for (const Case &c : cases) {
        in->matchNum = c.pairs;
        std::vector<double> whole;
        std::vector<double> scaled;
        for (int32_t k = 0; k < c.pairs; ++k) {
            in->srcX[k] = static_cast<double>(k);
            const double distance = static_cast<double>(k == 0 ? c.largest : rng() % (c.largest + 1));
            whole.push_back(distance);
            scaled.push_back(distance * SCALE);
        }
        const std::vector<int32_t> expected = Kept(*algo, *in, scaled);
        EXPECT_EQ(Kept(*algo, *in, whole), expected) << c.pairs << " pairs up to " << c.largest;
        EXPECT_FALSE(expected.empty());
    }
}

/* Negative zero is not counted (its bits differ from 0); sorted by comparison it keeps the pairs 0 keeps. */
TEST(DescriptorSort, NegativeZeroTakesTheComparisonWay)
{
    auto algo = std::make_unique<HalCamera::TreskAlgo>();
    auto in = std::make_unique<OrbInfo>();
    in->matchNum = 6;
    for (int32_t k = 0; k < in->matchNum; ++k) {
        in->srcX[k] = static_cast<double>(k);
    }
    const std::vector<int32_t> withZero = Kept(*algo, *in, {0.0, 10.0, 11.0, 40.0, 12.0, 41.0});
    EXPECT_EQ(Kept(*algo, *in, {-0.0, 10.0, 11.0, 40.0, 12.0, 41.0}), withZero);
    EXPECT_EQ(withZero, (std::vector<int32_t> {0, 1, 2, 3, 4}));
}

} // namespace
