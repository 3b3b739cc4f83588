// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The estimator's scoring kernels (one pair at a time, two-lane and four-lane vectors) give the same verdicts bit
 * for bit: same counts, same mask bytes, for ordinary and degenerate models and for every count modulo the lane
 * widths, so the vector blocks and the scalar tail both run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ransac/inlier_kernels.h"

#if defined(__x86_64__)
#include <cpuid.h>
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define UNDER_VALGRIND() false
#endif
#if defined(__has_feature)
#define TRESK_TEST_CLANG_ASAN __has_feature(address_sanitizer)
#else
#define TRESK_TEST_CLANG_ASAN 0
#endif
#endif

namespace {

using HalCamera::HOMOGRAPHY_SIZE;
using HalCamera::InlierKernel;
using HalCamera::ORB_CAPACITY;
using HalCamera::OrbInfo;

constexpr double THRESHOLD_SQUARED = 9.0;      /* 3 pixels */
constexpr double NOISE = 4.0;                  /* second points within +-4 pixels of the projection per axis */
constexpr unsigned char PRESET_BYTE = 0xAB;    /* outlier bytes keep it */
constexpr int32_t LARGEST_TAIL_COUNT = 37;     /* counts 0 .. 37 cover every remainder of 2 and 4 lanes */
constexpr int32_t LARGEST_CEILING_COUNT = 400; /* counts 0 .. 400 pass six word ends and every 16-pair check */

std::string KernelName(InlierKernel kernel)
{
    switch (kernel) {
        case InlierKernel::PAIRED:
            return "paired";
        case InlierKernel::WIDE:
            return "wide";
        case InlierKernel::SCALAR:
        default:
            return "scalar";
    }
}

/* Every kernel in turn; one this build or processor cannot run is skipped, and the skip says which. */
class KernelTest : public testing::TestWithParam<InlierKernel> {
protected:
    void SetUp() override
    {
        if (!HalCamera::InlierKernelAvailable(GetParam())) {
            GTEST_SKIP() << "the " << KernelName(GetParam()) << " kernel is not available on this build or processor";
        }
    }
};

/* The vector kernels against the scalar one. */
class VectorKernelTest : public KernelTest {};

/* The scalar and two-lane kernels run everywhere; the search uses the four-lane one exactly where it runs. */
TEST(InlierKernelAvailability, ScalarAndPairedEverywhereWideWhereTheSearchUsesIt)
{
    EXPECT_TRUE(HalCamera::InlierKernelAvailable(InlierKernel::SCALAR));
    EXPECT_TRUE(HalCamera::InlierKernelAvailable(InlierKernel::PAIRED));
    const bool wide = HalCamera::InlierKernelAvailable(InlierKernel::WIDE);
    EXPECT_EQ(HalCamera::FastestKernel(), wide ? InlierKernel::WIDE : InlierKernel::PAIRED);
#if defined(__x86_64__)
    EXPECT_EQ(wide, __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(wide);
#endif
}

/* First points spread over a 640 x 480 image; second points near the model's projection, so verdicts are mixed. */
std::unique_ptr<OrbInfo> MakePairs(const double *h, uint32_t seed)
{
    auto orb = std::make_unique<OrbInfo>();
    std::memset(orb.get(), 0, sizeof(OrbInfo));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    orb->matchNum = ORB_CAPACITY;
    for (int32_t k = 0; k < ORB_CAPACITY; ++k) {
        const double x = 640.0 * unit(rng);
        const double y = 480.0 * unit(rng);
        const double w = 1.0 / (h[6] * x + h[7] * y + 1.0);
        orb->srcX[k] = x;
        orb->srcY[k] = y;
        orb->dstX[k] = (h[2] + (h[0] * x + h[1] * y)) * w + NOISE * (2.0 * unit(rng) - 1.0);
        orb->dstY[k] = (h[5] + (h[3] * x + h[4] * y)) * w + NOISE * (2.0 * unit(rng) - 1.0);
    }
    return orb;
}

struct Verdicts {
    int32_t count;
    std::vector<unsigned char> mask;
};

Verdicts Score(InlierKernel kernel, const double *model, const OrbInfo &pairs, int32_t count)
{
    Verdicts result {0, std::vector<unsigned char>(ORB_CAPACITY, PRESET_BYTE)};
    result.count = HalCamera::CountInliersWith(kernel, model, pairs, count, THRESHOLD_SQUARED, result.mask.data());
    return result;
}

TEST_P(VectorKernelTest, AgreesWithTheScalarKernelOnEveryModelAndCount)
{
    const InlierKernel kernel = GetParam();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double models[][HOMOGRAPHY_SIZE] = {
        {1.21, 0.015, -40.5, -0.012, 1.19, -30.25, 2.0e-5, -1.5e-5, 1.0}, /* ordinary */
        {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, -1.0 / 320.0, 0.0, 1.0},           /* denominator 0 on the line x = 320 */
        {-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, 0.0, -0.0, 1.0},                /* signed zeros */
        {1.0, 0.0, nan, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0},                    /* NaN: no inlier */
        {1.0, 0.0, 0.0, 0.0, inf, 0.0, 0.0, 0.0, 1.0},                    /* infinite term */
        {1e300, 1e300, 0.0, 1e300, 1e300, 0.0, 1e-300, 1e-300, 1.0},      /* overflowing products */
    };
    uint32_t seed = 1;
    for (const double *model : models) {
        const std::unique_ptr<OrbInfo> pairs = MakePairs(models[0], seed++);
        for (int32_t count = 0; count <= LARGEST_TAIL_COUNT; ++count) {
            const Verdicts expected = Score(InlierKernel::SCALAR, model, *pairs, count);
            const Verdicts actual = Score(kernel, model, *pairs, count);
            EXPECT_EQ(actual.count, expected.count) << "count " << count;
            EXPECT_EQ(actual.mask, expected.mask) << "count " << count;
        }
        const Verdicts expected = Score(InlierKernel::SCALAR, model, *pairs, ORB_CAPACITY);
        const Verdicts actual = Score(kernel, model, *pairs, ORB_CAPACITY);
        EXPECT_EQ(actual.count, expected.count);
        EXPECT_EQ(actual.mask, expected.mask);
    }
}

/*
 * A counting pass with a ceiling may stop once its count can no longer exceed it, but whenever the full count does
 * exceed it the pass must return that count exactly: the search accepts a model on it. Counts 0 to 400 cross the
 * ceiling checks after every 64 pairs, and after every 16 in the words where a pass may stop, with every remainder
 * of the lane widths behind them; every ceiling from "never stop" (-1) to the full count.
 */
TEST_P(KernelTest, CountWithACeilingIsExactWheneverItExceedsTheCeiling)
{
    const InlierKernel kernel = GetParam();
    const double model[HOMOGRAPHY_SIZE] = {1.21, 0.015, -40.5, -0.012, 1.19, -30.25, 2.0e-5, -1.5e-5, 1.0};
    const std::unique_ptr<OrbInfo> pairs = MakePairs(model, 11);
    std::vector<uint64_t> words(HalCamera::VERDICT_WORDS);
    for (int32_t count = 0; count <= LARGEST_CEILING_COUNT; ++count) {
        const int32_t full = Score(InlierKernel::SCALAR, model, *pairs, count).count;
        for (int32_t ceiling = -1; ceiling <= full; ++ceiling) {
            const HalCamera::ScoreModel scored = HalCamera::MakeScoreModel(model, THRESHOLD_SQUARED, ceiling);
            /* Counted alone, and with verdict bits as the search scores every candidate. */
            const int32_t counted = HalCamera::CountCandidateInliers(kernel, scored, *pairs, count);
            const int32_t withVerdicts = HalCamera::CountCandidateInliers(kernel, scored, *pairs, count, words.data());
            if (full > ceiling) {
                ASSERT_EQ(counted, full) << count << " pairs, ceiling " << ceiling;
                ASSERT_EQ(withVerdicts, full) << count << " pairs, ceiling " << ceiling << ", with verdicts";
            } else {
                ASSERT_LE(counted, ceiling) << count << " pairs, ceiling " << ceiling;
                ASSERT_LE(withVerdicts, ceiling) << count << " pairs, ceiling " << ceiling << ", with verdicts";
            }
        }
    }
}

/*
 * The search's pass with verdict bits: the count of the full pass and, for pairs 0 .. count-1, bit 1 for an inlier
 * and 0 for an outlier, in every lane and the tail; 0 above the last pair in its word, and the words after it not
 * touched. A ceiling just below the full count must not stop the pass. The bits expand to the mask of the scalar
 * kernel, zero from the count on.
 */
TEST_P(KernelTest, CandidatePassWritesEveryVerdict)
{
    constexpr uint64_t PRESET_WORD = 0xA5A5A5A5A5A5A5A5ULL;
    const double model[HOMOGRAPHY_SIZE] = {1.21, 0.015, -40.5, -0.012, 1.19, -30.25, 2.0e-5, -1.5e-5, 1.0};
    const std::unique_ptr<OrbInfo> pairs = MakePairs(model, 11);
    std::vector<int32_t> counts;
    for (int32_t count = 0; count <= LARGEST_TAIL_COUNT; ++count) {
        counts.push_back(count);
    }
    counts.push_back(HalCamera::VERDICT_WORD_PAIRS + 1);
    counts.push_back(ORB_CAPACITY);
    for (int32_t count : counts) {
        const Verdicts expected = Score(InlierKernel::SCALAR, model, *pairs, count);
        for (int32_t ceiling : {-1, expected.count - 1}) {
            SCOPED_TRACE("count " + std::to_string(count) + " ceiling " + std::to_string(ceiling));
            std::vector<uint64_t> words(HalCamera::VERDICT_WORDS, PRESET_WORD);
            const HalCamera::ScoreModel score = HalCamera::MakeScoreModel(model, THRESHOLD_SQUARED, ceiling);
            EXPECT_EQ(HalCamera::CountCandidateInliers(GetParam(), score, *pairs, count, words.data()), expected.count);
            const int32_t used = (count + HalCamera::VERDICT_WORD_PAIRS - 1) / HalCamera::VERDICT_WORD_PAIRS;
            for (int32_t k = 0; k < used * HalCamera::VERDICT_WORD_PAIRS; ++k) {
                const uint64_t bit = (words[static_cast<size_t>(k / HalCamera::VERDICT_WORD_PAIRS)] >>
                                      (k % HalCamera::VERDICT_WORD_PAIRS)) &
                                     1U;
                const bool inlier = k < count && expected.mask[static_cast<size_t>(k)] == 1;
                ASSERT_EQ(bit, inlier ? 1U : 0U) << "pair " << k;
            }
            for (int32_t w = used; w < HalCamera::VERDICT_WORDS; ++w) {
                ASSERT_EQ(words[static_cast<size_t>(w)], PRESET_WORD) << "word " << w;
            }
            std::vector<unsigned char> mask(ORB_CAPACITY, PRESET_BYTE);
            HalCamera::ExpandVerdicts(words.data(), count, mask.data());
            for (int32_t k = 0; k < ORB_CAPACITY; ++k) {
                const bool inlier = k < count && expected.mask[static_cast<size_t>(k)] == 1;
                ASSERT_EQ(mask[static_cast<size_t>(k)], inlier ? 1 : 0) << "mask byte " << k;
            }
        }
    }
}

/* Inlier bytes become 1 and outlier bytes keep what the caller put there, in every kernel and every lane. */
TEST_P(KernelTest, MarksInliersAndLeavesOutlierBytes)
{
    const double model[HOMOGRAPHY_SIZE] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    const std::unique_ptr<OrbInfo> pairs = MakePairs(model, 7);
    const Verdicts result = Score(GetParam(), model, *pairs, ORB_CAPACITY);
    int32_t marked = 0;
    for (int32_t k = 0; k < ORB_CAPACITY; ++k) {
        const double u = pairs->srcX[k] - pairs->dstX[k];
        const double v = pairs->srcY[k] - pairs->dstY[k];
        const bool inlier = u * u + v * v <= THRESHOLD_SQUARED;
        EXPECT_EQ(result.mask[static_cast<size_t>(k)], inlier ? 1 : PRESET_BYTE) << k;
        marked += inlier ? 1 : 0;
    }
    EXPECT_EQ(result.count, marked);
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, ORB_CAPACITY);
}

/*
 * The term-order case of the scalar test in every lane: for this model and pair the squared error is exactly
 * 0x1.8fccb314fe648p+2, and any reordering or fused multiply-add gives another value.
 */
TEST_P(KernelTest, KeepsTheProjectionTermOrderInEveryLane)
{
    const double model[HOMOGRAPHY_SIZE] = {0x1.3794a0b7b1b98p+0,  0x1.7e160f7f1bbfbp-8,   -0x1.b89cdfa8059a2p+2,
                                           -0x1.8914dafd23af8p-7, 0x1.30f8594d48732p+0,   -0x1.f0b5284140e66p+3,
                                           0x1.3cd7a9bdf14e1p-16, -0x1.c7018cfc170a8p-20, 1.0};
    const double squaredError = 0x1.8fccb314fe648p+2;
    constexpr int32_t PAIRS = 11; /* two four-lane blocks and a tail of three */
    auto pairs = std::make_unique<OrbInfo>();
    std::memset(pairs.get(), 0, sizeof(OrbInfo));
    pairs->matchNum = PAIRS;
    for (int32_t k = 0; k < PAIRS; ++k) {
        pairs->srcX[k] = 0x1.19ep+6;
        pairs->srcY[k] = 0x1.a9e4p+8;
        pairs->dstX[k] = 0x1.4d4p+6;
        pairs->dstY[k] = 0x1.e93p+8;
    }
    const InlierKernel kernel = GetParam();
    std::vector<unsigned char> mask(ORB_CAPACITY, 0);
    EXPECT_EQ(HalCamera::CountInliersWith(kernel, model, *pairs, PAIRS, squaredError, mask.data()), PAIRS);
    std::fill(mask.begin(), mask.end(), 0);
    EXPECT_EQ(HalCamera::CountInliersWith(kernel, model, *pairs, PAIRS, std::nextafter(squaredError, 0.0), mask.data()),
              0);
}

#if defined(__x86_64__)
/* The property concerns optimized code: without optimization, or with a sanitizer's calls, no vzeroupper is placed. */
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__) && !TRESK_TEST_CLANG_ASAN
constexpr bool PLACES_VZEROUPPER = true;
#else
constexpr bool PLACES_VZEROUPPER = false;
#endif
constexpr unsigned XSAVE_LEAF = 0xD;
constexpr uint32_t XGETBV_STATE_IN_USE = 1U << 2; /* CPUID.(0xD, 1).EAX: XGETBV reads XINUSE with ECX = 1 */
constexpr uint32_t YMM_UPPER_IN_USE = 1U << 2;    /* XINUSE: the upper halves of the ymm registers are not all 0 */

uint32_t StateInUse()
{
    uint32_t low = 0;
    uint32_t high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return low;
}

/*
 * Regression: the four-lane kernel called the out-of-line scalar kernel for its tail without a vzeroupper, and
 * returned with the upper halves of the ymm registers set; the legacy SSE code after it then ran several times
 * slower. Every pass must leave them clear.
 */
TEST(InlierKernelWide, LeavesNoUpperRegisterState)
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    const bool readable =
        __get_cpuid_count(XSAVE_LEAF, 1, &eax, &ebx, &ecx, &edx) != 0 && (eax & XGETBV_STATE_IN_USE) != 0;
    if (!HalCamera::InlierKernelAvailable(InlierKernel::WIDE) || !readable || UNDER_VALGRIND() || !PLACES_VZEROUPPER) {
        GTEST_SKIP() << "needs the four-lane kernel, XGETBV of the state in use and an optimized build without "
                        "sanitizers, outside valgrind";
    }
    const double model[HOMOGRAPHY_SIZE] = {1.21, 0.015, -40.5, -0.012, 1.19, -30.25, 2.0e-5, -1.5e-5, 1.0};
    const std::unique_ptr<OrbInfo> pairs = MakePairs(model, 13);
    const HalCamera::ScoreModel score = HalCamera::MakeScoreModel(model, THRESHOLD_SQUARED, -1);
    std::vector<uint64_t> verdicts(HalCamera::VERDICT_WORDS, 0);
    std::vector<unsigned char> mask(ORB_CAPACITY, 0);
    for (int32_t count : {ORB_CAPACITY, 37, 4, 0}) {
        asm volatile("vzeroupper");
        (void)HalCamera::CountCandidateInliers(InlierKernel::WIDE, score, *pairs, count, verdicts.data());
        EXPECT_EQ(StateInUse() & YMM_UPPER_IN_USE, 0U) << "verdict pass, count " << count;
        asm volatile("vzeroupper");
        (void)HalCamera::CountCandidateInliers(InlierKernel::WIDE, score, *pairs, count);
        EXPECT_EQ(StateInUse() & YMM_UPPER_IN_USE, 0U) << "counting pass, count " << count;
        asm volatile("vzeroupper");
        (void)HalCamera::CountInliersWith(InlierKernel::WIDE, model, *pairs, count, THRESHOLD_SQUARED, mask.data());
        EXPECT_EQ(StateInUse() & YMM_UPPER_IN_USE, 0U) << "CountInliers, count " << count;
    }
}
#endif

const InlierKernel ALL_KERNELS[] = {InlierKernel::SCALAR, InlierKernel::PAIRED, InlierKernel::WIDE};
const InlierKernel VECTOR_KERNELS[] = {InlierKernel::PAIRED, InlierKernel::WIDE};

std::string NameOf(const testing::TestParamInfo<InlierKernel> &info)
{
    return KernelName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, testing::ValuesIn(ALL_KERNELS), NameOf);
INSTANTIATE_TEST_SUITE_P(Kernels, VectorKernelTest, testing::ValuesIn(VECTOR_KERNELS), NameOf);

} // namespace
