// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Golden results of the estimator and of the whole RANSAC stage: the bits of the nine homography values, the inlier
 * mask and the compacted pairs for fixed inputs. Any change of a result, for example by a faster projection loop
 * that reorders the arithmetic, fails here; the unit build under qemu-aarch64 checks the same bits on the device's
 * architecture.
 *
 * On a mismatch the actual record is printed in the layout of golden/ransac_golden_data.h.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "algo/tresk_algo.h"
#include "golden/ransac_golden_data.h"
#include "golden/ransac_pairs.h"
#include "ransac/homography_ransac.h"
#include "test_support.h"
#include "testkit/bit_hash.h"

namespace {

using HalCamera::HOMOGRAPHY_SIZE;
using HalCamera::ORB_CAPACITY;
using HalCamera::OrbInfo;
using RansacGolden::GoldenResult;
using TreskTest::Fnv1a;

constexpr int BUDGET = 200;
constexpr uint32_t INLIER_DISTANCE = 20;  /* descriptor distances of the stage rows: inliers 20 .. 39 */
constexpr uint32_t OUTLIER_DISTANCE = 45; /* outliers 45 .. 74 */
constexpr uint32_t DISTANCE_SPAN = 20;
constexpr uint32_t OUTLIER_DISTANCE_SPAN = 30;

/* Hash of the first matchNum pairs, array by array. */
uint64_t HashPairs(const OrbInfo &orb)
{
    const size_t bytes = static_cast<size_t>(orb.matchNum) * sizeof(double);
    uint64_t hash = Fnv1a(&orb.matchNum, sizeof(orb.matchNum));
    hash = Fnv1a(orb.srcX, bytes, hash);
    hash = Fnv1a(orb.srcY, bytes, hash);
    hash = Fnv1a(orb.dstX, bytes, hash);
    return Fnv1a(orb.dstY, bytes, hash);
}

uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

int32_t CountSet(const unsigned char *mask)
{
    int32_t count = 0;
    for (int32_t k = 0; k < ORB_CAPACITY; ++k) {
        count += mask[k] != 0 ? 1 : 0;
    }
    return count;
}

std::string Describe(const char *name, const double *h, int32_t kept, uint64_t verdictHash, uint64_t pairsHash)
{
    std::string text = std::string("{\"") + name + "\", {";
    char item[64];
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        (void)std::snprintf(item, sizeof(item), "%s0x%016" PRIX64 "ULL", i == 0 ? "" : ", ", Bits(h[i]));
        text += item;
    }
    (void)std::snprintf(item, sizeof(item), "}, %d, 0x%016" PRIX64 "ULL, 0x%016" PRIX64 "ULL},", kept, verdictHash,
                        pairsHash);
    return text + item;
}

void ExpectGolden(const GoldenResult &golden, const double *h, int32_t kept, uint64_t verdictHash, uint64_t pairsHash)
{
    bool same = kept == golden.kept && verdictHash == golden.verdictHash && pairsHash == golden.pairsHash;
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        same = same && Bits(h[i]) == golden.homography[i];
    }
    EXPECT_TRUE(same) << "actual: " << Describe(golden.name, h, kept, verdictHash, pairsHash);
}

const GoldenResult *Find(const char *name)
{
    for (const GoldenResult &golden : RansacGolden::GOLDEN_RESULTS) {
        if (std::strcmp(golden.name, name) == 0) {
            return &golden;
        }
    }
    return nullptr;
}

struct EstimatorInput {
    const char *name;
    RansacTest::PairSpec pairs;
    double threshold; /* pixels */
};

const EstimatorInput ESTIMATOR_INPUTS[] = {
    {"estimator_100_pairs", {100, 30, 101, 0.5}, 4.0},
    {"estimator_150_pairs_two_thirds_outliers", {150, 100, 102, 0.25}, 4.0},
    {"estimator_1600_pairs", {1600, 700, 103, 0.5}, 3.0},
};

TEST(RansacGolden, EstimatorResults)
{
    for (const EstimatorInput &input : ESTIMATOR_INPUTS) {
        SCOPED_TRACE(input.name);
        const GoldenResult *golden = Find(input.name);
        ASSERT_NE(golden, nullptr);
        auto orb = std::make_unique<OrbInfo>();
        auto kept = std::make_unique<OrbInfo>();
        unsigned char truthMask[ORB_CAPACITY] = {0};
        RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, input.pairs);
        double h[HOMOGRAPHY_SIZE] = {0};
        unsigned char mask[ORB_CAPACITY] = {0};
        HalCamera::FindHomoByRansac(h, mask, *orb, BUDGET, input.threshold);
        HalCamera::CompactOrb(*orb, mask, *kept);
        EXPECT_EQ(CountSet(mask), kept->matchNum);
        ExpectGolden(*golden, h, kept->matchNum, Fnv1a(mask, ORB_CAPACITY), HashPairs(*kept));
    }
}

/*
 * Exact fits where the pivoting rules decide the bits: in the first sample two first points share the largest |x|
 * and two the largest |y| (ties keep the upper row); in the second every first point has |x| <= 2^-52, so column 0
 * has no pivot and is skipped. The second points follow the reference homography.
 */
TEST(RansacGolden, ExactFitPivotRules)
{
    const double samples[][4][2] = {
        {{100, 10}, {100, 90}, {20, 90}, {60, 30}},
        {{0, 10}, {1e-17, 90}, {2e-17, 40}, {0, 70}},
    };
    int index = 0;
    for (const auto &src : samples) {
        HalCamera::modelPairs sample {};
        for (int j = 0; j < 4; ++j) {
            sample.srcX[j] = src[j][0];
            sample.srcY[j] = src[j][1];
            double x = 0.0;
            double y = 0.0;
            RansacTest::EstimatorProject(RansacTest::MAIN_TELE_HOMOGRAPHY, src[j][0], src[j][1], x, y);
            sample.dstX[j] = RansacTest::Quantise(x);
            sample.dstY[j] = RansacTest::Quantise(y);
        }
        double h[HOMOGRAPHY_SIZE] = {0};
        HalCamera::SolveHomography(sample, h);
        bool same = true;
        std::string actual;
        char item[32];
        for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
            same = same && Bits(h[i]) == RansacGolden::PIVOT_RULE_FITS[index][i];
            (void)std::snprintf(item, sizeof(item), "0x%016" PRIX64 "ULL, ", Bits(h[i]));
            actual += item;
        }
        EXPECT_TRUE(same) << "sample " << index << " actual: " << actual;
        ++index;
    }
}

/* Host rows (1/128 pixel) from generated pairs, with small descriptor distances for inliers and large for outliers. */
void FillRows(HalCamera::FovParamIn &in, const RansacTest::PairSpec &pairs)
{
    auto orb = std::make_unique<OrbInfo>();
    unsigned char truthMask[ORB_CAPACITY] = {0};
    RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, pairs);
    std::mt19937 rng(pairs.seed);
    for (int32_t i = 0; i < pairs.count; ++i) {
        HalCamera::KpPair &row = in.kpPairs[i];
        row.firstX = static_cast<uint32_t>(orb->srcX[i] * RansacTest::UNITS_PER_PIXEL);
        row.firstY = static_cast<uint32_t>(orb->srcY[i] * RansacTest::UNITS_PER_PIXEL);
        row.secondX = static_cast<uint32_t>(orb->dstX[i] * RansacTest::UNITS_PER_PIXEL);
        row.secondY = static_cast<uint32_t>(orb->dstY[i] * RansacTest::UNITS_PER_PIXEL);
        row.distance = truthMask[i] != 0 ? INLIER_DISTANCE + static_cast<uint32_t>(rng() % DISTANCE_SPAN)
                                         : OUTLIER_DISTANCE + static_cast<uint32_t>(rng() % OUTLIER_DISTANCE_SPAN);
    }
    in.matchedKpsNum = static_cast<uint32_t>(pairs.count);
}

struct StageInput {
    const char *name;
    RansacTest::PairSpec pairs;
};

/* 120 rows take the direct path; 1600 rows run the real filter chain first. */
const StageInput STAGE_INPUTS[] = {
    {"stage_direct_120_rows", {120, 40, 201, 0.5}},
    {"stage_filtered_1600_rows", {1600, 600, 202, 0.5}},
};

TEST(RansacGolden, StageResults)
{
    for (const StageInput &input : STAGE_INPUTS) {
        SCOPED_TRACE(input.name);
        const GoldenResult *golden = Find(input.name);
        ASSERT_NE(golden, nullptr);
        auto in = std::make_unique<HalCamera::FovParamIn>(TreskTest::MakeMainTeleFrame());
        auto algo = std::make_unique<HalCamera::TreskAlgo>();
        in->moduleLayout = 0;
        algo->mParamIn = in.get();
        algo->mDmapWidth = static_cast<uint32_t>(RansacTest::IMAGE_WIDTH);
        algo->mDmapHeight = static_cast<uint32_t>(RansacTest::IMAGE_HEIGHT);
        for (double &h : algo->mHomoMat) {
            h = 0.0;
        }
        FillRows(*in, input.pairs);
        algo->FilterByRansac(*in, algo->mMatcherOrb, algo->mFilteredOrb, algo->mRansacedOrb, {});
        const OrbInfo &ransaced = algo->mRansacedOrb;
        ExpectGolden(*golden, algo->mHomoMat, ransaced.matchNum, HashPairs(algo->mFilteredOrb), HashPairs(ransaced));
    }
}

} // namespace
