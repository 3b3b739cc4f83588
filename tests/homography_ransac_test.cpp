/*
 * Homography RANSAC estimator: fixed-seed sampling, the sample check, the budget update, the inlier test, the
 * search loop's acceptance rule and guards, and recovery of a known homography among outliers.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>

#include "golden/ransac_pairs.h"
#include "ransac/homography_ransac.h"
#include "test_support.h"

namespace {

using HalCamera::HOMOGRAPHY_SIZE;
using HalCamera::modelPairs;
using HalCamera::ORB_CAPACITY;
using HalCamera::OrbInfo;
using RansacTest::PairSpec;

constexpr int BUDGET = 200;               /* the stage's iteration budget */
constexpr double THRESHOLD = 4.0;         /* pixels */
constexpr double SENTINEL = 7.0;          /* preset homography entry that must survive */
constexpr unsigned char MASK_FILL = 0xAB; /* preset mask byte that must survive */

std::unique_ptr<OrbInfo> NewOrb()
{
    return std::make_unique<OrbInfo>();
}

bool SameBits(const double *a, const double *b)
{
    return std::memcmp(a, b, HOMOGRAPHY_SIZE * sizeof(double)) == 0;
}

modelPairs SampleOf(const OrbInfo &orb, const int32_t *slots)
{
    modelPairs sample {};
    for (int32_t j = 0; j < HalCamera::RANSAC_SAMPLE_SIZE; ++j) {
        sample.srcX[j] = orb.srcX[slots[j]];
        sample.srcY[j] = orb.srcY[slots[j]];
        sample.dstX[j] = orb.dstX[slots[j]];
        sample.dstY[j] = orb.dstY[slots[j]];
    }
    return sample;
}

/*
 * Largest distance between the projections under `a` and `b` over a grid of the first points' area, taking only the
 * points that `b` maps into the image as well (pixels).
 */
double MaxProjectionGap(const double *a, const double *b)
{
    constexpr int GRID = 17;
    constexpr double MARGIN = RansacTest::IMAGE_MARGIN;
    double worst = 0.0;
    for (int gx = 0; gx < GRID; ++gx) {
        for (int gy = 0; gy < GRID; ++gy) {
            const double x = MARGIN + (RansacTest::IMAGE_WIDTH - 2 * MARGIN) * gx / (GRID - 1);
            const double y = MARGIN + (RansacTest::IMAGE_HEIGHT - 2 * MARGIN) * gy / (GRID - 1);
            double ax = 0.0;
            double ay = 0.0;
            double bx = 0.0;
            double by = 0.0;
            RansacTest::EstimatorProject(b, x, y, bx, by);
            if (!RansacTest::InsideMargin(bx, by)) {
                continue;
            }
            RansacTest::EstimatorProject(a, x, y, ax, ay);
            worst = std::fmax(worst, std::hypot(ax - bx, ay - by));
        }
    }
    return worst;
}

/*
 * From the all-ones seed the first draws are 5, 50, 99, 34 for 100 pairs; for 4 pairs they are 1, 2, 3, then
 * 2, 3, 2, 1 (each equal to an earlier slot, redrawn) and 0; for 5 pairs 0, then 0 (equal to slot 0, redrawn) and
 * 4, then 4 (redrawn) and 3, then 3 (redrawn) and 2. The sample must hold those pairs in that slot order (the fit is
 * compared bit for bit) and consume exactly that many draws.
 */
TEST(RansacSampling, FirstSampleFromTheFixedSeed)
{
    struct Case {
        int32_t pairs;
        int32_t slots[4];
        int draws;
    };
    const Case cases[] = {{100, {5, 50, 99, 34}, 4}, {4, {1, 2, 3, 0}, 8}, {5, {0, 4, 3, 2}, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pairs);
        auto orb = NewOrb();
        unsigned char truthMask[ORB_CAPACITY] = {0};
        RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, {c.pairs, 0, 11, 0.0});
        uint64_t state = HalCamera::RANSAC_SEED;
        double model[HOMOGRAPHY_SIZE] = {0};
        ASSERT_EQ(HalCamera::RunRANSAC(*orb, &state, model), 0);

        const modelPairs expected = SampleOf(*orb, c.slots);
        double expectedModel[HOMOGRAPHY_SIZE] = {0};
        HalCamera::SolveHomography(expected, expectedModel);
        EXPECT_TRUE(SameBits(model, expectedModel));

        uint64_t advanced = HalCamera::RANSAC_SEED;
        for (int i = 0; i < c.draws; ++i) {
            (void)HalCamera::DrawRansacIndex(&advanced, c.pairs);
        }
        EXPECT_EQ(state, advanced);
    }
}

struct SubsetCase {
    const char *name;
    double src[4][2];
    double dst[4][2];
    bool accepted;
};

std::ostream &operator<<(std::ostream &os, const SubsetCase &c)
{
    return os << c.name;
}

/* Source quad (10,10) (90,20) (80,90) (20,70); slot 0 moved in the second points flips 1, 2 or 3 triangles. */
constexpr double EPS_SMALL = 1.1920928955078125e-7; /* 2^-23 */
constexpr double EPS_LARGE = 4.76837158203125e-7;   /* 2^-21 */
const SubsetCase SUBSET_CASES[] = {
    {"translated", {{10, 10}, {90, 20}, {80, 90}, {20, 70}}, {{15, 17}, {95, 27}, {85, 97}, {25, 77}}, true},
    {"mirror_flips_all_four",
     {{10, 10}, {90, 20}, {80, 90}, {20, 70}},
     {{-10, 10}, {-90, 20}, {-80, 90}, {-20, 70}},
     true},
    {"one_triangle_flips", {{10, 10}, {90, 20}, {80, 90}, {20, 70}}, {{-100, 40}, {90, 20}, {80, 90}, {20, 70}}, false},
    {"two_triangles_flip",
     {{10, 10}, {90, 20}, {80, 90}, {20, 70}},
     {{-100, 160}, {90, 20}, {80, 90}, {20, 70}},
     false},
    {"three_triangles_flip",
     {{10, 10}, {90, 20}, {80, 90}, {20, 70}},
     {{70, 170}, {90, 20}, {80, 90}, {20, 70}},
     false},
    /* Slots 0, 1, 2 on one line are never tested together; slot 3 off the line. */
    {"first_three_collinear", {{10, 10}, {50, 30}, {90, 50}, {20, 70}}, {{15, 17}, {55, 37}, {95, 57}, {25, 77}}, true},
    /* Slot 3 halfway between slots 0 and 2, in the first or in the second points only; orientation agrees. */
    {"last_slot_collinear_in_first_points",
     {{10, 10}, {90, 20}, {80, 90}, {45, 50}},
     {{15, 17}, {95, 27}, {85, 97}, {25, 77}},
     false},
    {"last_slot_collinear_in_second_points",
     {{10, 10}, {90, 20}, {80, 90}, {20, 70}},
     {{10, 10}, {90, 20}, {80, 90}, {45, 50}},
     false},
    /* Slot 1 off the line through slots 3 and 0 by 2^-23 and 2^-21: tolerance is 2^-23 times the spread (3). */
    {"within_single_precision_epsilon",
     {{2, 0}, {1, EPS_SMALL}, {0.5, 3}, {0, 0}},
     {{2, 0}, {1, EPS_SMALL}, {0.5, 3}, {0, 0}},
     false},
    {"beyond_single_precision_epsilon",
     {{2, 0}, {1, EPS_LARGE}, {0.5, 3}, {0, 0}},
     {{2, 0}, {1, EPS_LARGE}, {0.5, 3}, {0, 0}},
     true},
};

class CheckSubsetTest : public testing::TestWithParam<SubsetCase> {};

TEST_P(CheckSubsetTest, AcceptsOnlyNonDegenerateConsistentSamples)
{
    const SubsetCase &c = GetParam();
    modelPairs sample {};
    for (int j = 0; j < 4; ++j) {
        sample.srcX[j] = c.src[j][0];
        sample.srcY[j] = c.src[j][1];
        sample.dstX[j] = c.dst[j][0];
        sample.dstY[j] = c.dst[j][1];
    }
    EXPECT_EQ(HalCamera::CheckSubset(sample, 4), c.accepted);
    /* Only four-pair samples can be checked. */
    EXPECT_FALSE(HalCamera::CheckSubset(sample, 3));
    EXPECT_FALSE(HalCamera::CheckSubset(sample, 5));
}

INSTANTIATE_TEST_SUITE_P(Samples, CheckSubsetTest, testing::ValuesIn(SUBSET_CASES), TreskTest::CaseName());

/* The exact fit reproduces the matrix behind four pairs in general position, mirror images included. */
TEST(SolveHomography, ReproducesExactMatrices)
{
    const double matrices[][HOMOGRAPHY_SIZE] = {
        {1, 0, 12.5, 0, 1, -7.25, 0, 0, 1},
        {0.8, -0.3, 40, 0.25, 1.1, -5, 0, 0, 1},
        {-1, 0, 600, 0, 1, 0, 0, 0, 1},
        {1.21, 0.015, -40.5, -0.012, 1.19, -30.25, 2.0e-5, -1.5e-5, 1},
        {0.9, 0.05, 3, -0.04, 0.95, 8, -3.0e-4, 2.0e-4, 1},
    };
    const double src[4][2] = {{30, 40}, {600, 55}, {580, 430}, {45, 410}};
    for (const double *h : matrices) {
        modelPairs sample {};
        for (int j = 0; j < 4; ++j) {
            sample.srcX[j] = src[j][0];
            sample.srcY[j] = src[j][1];
            RansacTest::EstimatorProject(h, src[j][0], src[j][1], sample.dstX[j], sample.dstY[j]);
        }
        double model[HOMOGRAPHY_SIZE] = {0};
        HalCamera::SolveHomography(sample, model);
        EXPECT_LT(MaxProjectionGap(model, h), 1e-7);
        EXPECT_EQ(model[8], 1.0);
    }
}

/*
 * The exact fit written out plainly: the whole 8 x 9 system, every column of every row updated, no shortcut. The
 * estimator's fit must give the same bits for every sample.
 */
void PlainFit(const modelPairs &sample, double *model)
{
    constexpr int ROWS = 8;
    constexpr int COLS = 9;
    double a[ROWS][COLS];
    for (int j = 0; j < 4; ++j) {
        const double x = sample.srcX[j];
        const double y = sample.srcY[j];
        const double bigX = sample.dstX[j];
        const double bigY = sample.dstY[j];
        const double rowX[COLS] = {-x, -y, -1.0, 0.0, 0.0, 0.0, x * bigX, y * bigX, -bigX};
        const double rowY[COLS] = {0.0, 0.0, 0.0, -x, -y, -1.0, x * bigY, y * bigY, -bigY};
        std::memcpy(a[2 * j], rowX, sizeof(rowX));
        std::memcpy(a[2 * j + 1], rowY, sizeof(rowY));
    }
    int k = 0;
    for (int c = 0; c < COLS && k < ROWS; ++c) {
        int p = k;
        for (int r = k + 1; r < ROWS; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) {
                p = r;
            }
        }
        if (std::fabs(a[p][c]) <= DBL_EPSILON) {
            continue;
        }
        if (p != k) {
            std::swap(a[p], a[k]);
        }
        const double pivot = a[k][c];
        for (double &value : a[k]) {
            value = value / pivot;
        }
        for (int r = k + 1; r < ROWS; ++r) {
            const double factor = a[r][c];
            for (int m = 0; m < COLS; ++m) {
                a[r][m] = a[r][m] - factor * a[k][m];
            }
        }
        ++k;
    }
    model[ROWS - 1] = a[ROWS - 1][COLS - 1];
    for (int r = ROWS - 2; r >= 0; --r) {
        double value = a[r][COLS - 1];
        for (int m = r + 1; m < ROWS; ++m) {
            value = value - a[r][m] * model[m];
        }
        model[r] = value;
    }
    model[ROWS] = 1.0;
}

/* Equal bits, or NaN in both: which NaN an operation returns follows an operand order compilers may swap. */
bool SameFit(const double *a, const double *b)
{
    for (int i = 0; i < HOMOGRAPHY_SIZE; ++i) {
        const bool bothNaN = std::isnan(a[i]) && std::isnan(b[i]);
        if (!bothNaN && std::memcmp(a + i, b + i, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

/* Coordinates of one family of samples, drawn from `rng`. */
struct FitFamily {
    const char *name;
    double (*draw)(std::mt19937_64 &rng);
};

double Pixel(std::mt19937_64 &rng)
{
    return RansacTest::Quantise(std::uniform_real_distribution<double>(0.0, RansacTest::IMAGE_WIDTH)(rng));
}

const FitFamily FIT_FAMILIES[] = {
    /* host coordinates: 1/128 pixel over the image, zero included */
    {"host_grid", Pixel},
    /* small integers of both signs: exact cancellations, tied pivots, zero pivots */
    {"small_integers", [](std::mt19937_64 &rng) { return static_cast<double>(static_cast<int>(rng() % 9) - 4); }},
    /* magnitudes from 2^-420 to 2^420 of both signs, across the bounds of the shortcut */
    {"wide_exponents",
     [](std::mt19937_64 &rng) {
         const double value =
             std::ldexp(1.0 + static_cast<double>(rng() % 1024) / 1024.0, static_cast<int>(rng() % 841) - 420);
         return (rng() % 2 == 0) ? value : -value;
     }},
    /* nearly equal coordinates: pivots near 2^-52 and columns without one */
    {"near_degenerate",
     [](std::mt19937_64 &rng) {
         return 100.0 + std::ldexp(static_cast<double>(rng() % 3), -30 - static_cast<int>(rng() % 30));
     }},
    /* host coordinates with signed zeros, infinities and NaN mixed in */
    {"special_values",
     [](std::mt19937_64 &rng) {
         const double specials[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN(), 1e-310};
         return (rng() % 8 == 0) ? specials[rng() % 5] : Pixel(rng);
     }},
};

/* Four pairs with every coordinate drawn from `family`. */
modelPairs DrawSample(const FitFamily &family, std::mt19937_64 &rng)
{
    modelPairs sample {};
    for (int j = 0; j < 4; ++j) {
        sample.srcX[j] = family.draw(rng);
        sample.srcY[j] = family.draw(rng);
        sample.dstX[j] = family.draw(rng);
        sample.dstY[j] = family.draw(rng);
    }
    return sample;
}

TEST(SolveHomography, MatchesThePlainEliminationBitForBit)
{
    constexpr int SAMPLES = 20000;
    std::mt19937_64 rng(0x5EED);
    for (const FitFamily &family : FIT_FAMILIES) {
        int mismatches = 0;
        for (int i = 0; i < SAMPLES; ++i) {
            const modelPairs sample = DrawSample(family, rng);
            double expected[HOMOGRAPHY_SIZE] = {0};
            double actual[HOMOGRAPHY_SIZE] = {0};
            PlainFit(sample, expected);
            HalCamera::SolveHomography(sample, actual);
            mismatches += SameFit(actual, expected) ? 0 : 1;
        }
        EXPECT_EQ(mismatches, 0) << family.name;
    }
}

/*
 * Degenerate samples whose elimination finds no usable pivot in some columns: it skips them and runs out of columns
 * with rows left over, whose entries then stand in for the missing unknowns. The outputs are pinned bit for bit, and
 * the plain elimination agrees. In the last case the products of the coordinates pass the double range, the
 * elimination fills the rows with NaN, and h7 comes from the one row that was never touched: 0.
 */
TEST(SolveHomography, DegenerateSamplesRunOutOfColumns)
{
    constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
    struct DegenerateCase {
        const char *name;
        modelPairs sample; /* srcX, srcY, dstX, dstY of the four slots */
        double expected[HOMOGRAPHY_SIZE];
    };
    const DegenerateCase cases[] = {
        {"one pair in every slot",
         {{100, 100, 100, 100}, {50, 50, 50, 50}, {110, 110, 110, 110}, {45, 45, 45, 45}},
         {0x1.bae147ae147afp-1, 0x1.ccccccccccccdp-2, 1, 0, 0, 0, 0, 0, 1}},
        {"one pair in three slots",
         {{100, 100, 100, 300}, {50, 50, 50, 200}, {110, 110, 110, 320}, {45, 45, 45, 190}},
         {0x1.36c8b43958106p+0, -0x1.bfd44f307825ep-3, -0x1.ddddddddddde4p-2, 0x1.199999999999bp+0, 0, 0, 0, 0, 1}},
        {"two points on one line",
         {{0, 100, 200, 300}, {0, 100, 200, 300}, {5, 105, 205, 305}, {5, 105, 205, 305}},
         {-0x1.bd715e40e61aap+2, 0x1.ff258bf258bf2p+2, -0x1.7e4b17e4b17e5p+1, 0x1p+2, 0x1.1d14e3bcd35a8p-60, 1, 0, 0,
          1}},
        {"products past the double range",
         {{1e155, 1e155, 1e155, 1e155}, {0, 5, 0, 1e200}, {0.5, 1, 0.5, 1}, {-1e200, 4, -1e200, 2}},
         {NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE, 0, 1}},
    };
    for (const DegenerateCase &c : cases) {
        double model[HOMOGRAPHY_SIZE] = {0};
        double plain[HOMOGRAPHY_SIZE] = {0};
        HalCamera::SolveHomography(c.sample, model);
        PlainFit(c.sample, plain);
        EXPECT_TRUE(SameFit(model, c.expected)) << c.name;
        EXPECT_TRUE(SameFit(model, plain)) << c.name;
    }
}

/* The sample check written out plainly, triple by triple and triangle by triangle. */
bool PlainCheck(const modelPairs &s)
{
    const double *sets[2][2] = {{s.srcX, s.srcY}, {s.dstX, s.dstY}};
    for (const auto &set : sets) {
        const double *x = set[0];
        const double *y = set[1];
        for (int j = 1; j < 3; ++j) {
            for (int k = 0; k < j; ++k) {
                const double dx1 = x[j] - x[3];
                const double dy1 = y[j] - y[3];
                const double dx2 = x[k] - x[3];
                const double dy2 = y[k] - y[3];
                if (std::fabs(dy1 * dx2 - dx1 * dy2) <=
                    static_cast<double>(FLT_EPSILON) *
                        (std::fabs(dx1) + std::fabs(dy1) + std::fabs(dx2) + std::fabs(dy2))) {
                    return false;
                }
            }
        }
    }
    const int triangles[4][3] = {{0, 1, 2}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}};
    int flips = 0;
    for (const auto &t : triangles) {
        double d[2];
        for (int set = 0; set < 2; ++set) {
            const double *x = sets[set][0];
            const double *y = sets[set][1];
            d[set] = x[t[1]] * y[t[2]] + x[t[0]] * y[t[1]] + y[t[0]] * x[t[2]] - y[t[1]] * x[t[2]] - x[t[0]] * y[t[2]] -
                     y[t[0]] * x[t[1]];
        }
        flips += (d[0] * d[1] < 0.0) ? 1 : 0;
    }
    return flips == 0 || flips == 4;
}

TEST(CheckSubset, MatchesThePlainCheck)
{
    constexpr int SAMPLES = 20000;
    std::mt19937_64 rng(0xC4EC);
    for (const FitFamily &family : FIT_FAMILIES) {
        int mismatches = 0;
        for (int i = 0; i < SAMPLES; ++i) {
            modelPairs sample = DrawSample(family, rng);
            mismatches += HalCamera::CheckSubset(sample, 4) == PlainCheck(sample) ? 0 : 1;
        }
        EXPECT_EQ(mismatches, 0) << family.name;
    }
}

/*
 * RunRANSAC against its steps written out plainly (DrawRansacIndex, redraws from slot 0, the check, the fit), call
 * after call from the fixed seed: the same random state, the same outcome and the same model bits, for pair counts
 * from 4 to the capacity.
 */
TEST(RansacSampling, CallsMatchThePlainDraws)
{
    constexpr int CALLS = 40;
    constexpr int MAX_ATTEMPTS = 300;
    const int32_t counts[] = {4, 5, 7, 64, 100, 151, 999, 1024, 1597, ORB_CAPACITY};
    for (int32_t count : counts) {
        SCOPED_TRACE(count);
        auto orb = NewOrb();
        unsigned char truthMask[ORB_CAPACITY] = {0};
        RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, {count, count / 2, 40, 0.5});
        uint64_t state = HalCamera::RANSAC_SEED;
        uint64_t plainState = HalCamera::RANSAC_SEED;
        for (int call = 0; call < CALLS; ++call) {
            double model[HOMOGRAPHY_SIZE] = {0};
            const int result = HalCamera::RunRANSAC(*orb, &state, model);
            int plainResult = -1;
            double plainModel[HOMOGRAPHY_SIZE] = {0};
            for (int attempt = 0; attempt < MAX_ATTEMPTS && plainResult != 0; ++attempt) {
                int32_t slots[4];
                for (int32_t j = 0; j < 4; ++j) {
                    slots[j] = HalCamera::DrawRansacIndex(&plainState, count);
                    for (int32_t other = 0; other < j; ++other) {
                        if (slots[j] == slots[other]) {
                            slots[j] = HalCamera::DrawRansacIndex(&plainState, count);
                            other = -1;
                        }
                    }
                }
                const modelPairs sample = SampleOf(*orb, slots);
                if (PlainCheck(sample)) {
                    PlainFit(sample, plainModel);
                    plainResult = 0;
                }
            }
            ASSERT_EQ(result, plainResult) << "call " << call;
            ASSERT_EQ(state, plainState) << "call " << call;
            ASSERT_TRUE(result != 0 || SameFit(model, plainModel)) << "call " << call;
        }
    }
}

/* Budget after accepting `inliers` of `pairs`: the smallest that reaches 0.995 confidence, never more than before. */
TEST(RansacBudget, UpdateFollowsTheInlierShare)
{
    struct Case {
        int budget;
        int32_t pairs;
        int32_t inliers;
        int expected;
    };
    const Case cases[] = {
        {200, 200, 100, 82}, {200, 200, 150, 14}, {200, 200, 190, 3},   {200, 200, 50, 200}, /* 50: ln q too small */
        {200, 200, 200, 0},  {200, 4, 4, 0},      {200, 1600, 1599, 1},                      /* all or nearly all in */
        {10, 200, 100, 10},  {82, 200, 100, 82},                                             /* never grows */
        {200, 0, 0, 200},                                                                    /* no pairs: unchanged */
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HalCamera::UpdateRansacBudget(c.budget, c.pairs, c.inliers), c.expected)
            << c.budget << " " << c.pairs << " " << c.inliers;
    }
}

/* u^2 + v^2 <= t^2: an error equal to the threshold is an inlier; a NaN or infinite projection never is. */
TEST(RansacInliers, ThresholdIsInclusiveAndNaNIsOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double identity[HOMOGRAPHY_SIZE] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double nanModel[HOMOGRAPHY_SIZE] = {1, 0, 0, 0, 1, 0, nan, 0, 1};
    const double vanishing[HOMOGRAPHY_SIZE] = {1, 0, 0, 0, 1, 0, -0.01, 0, 1}; /* w = 1/0 at x = 100 */
    struct Case {
        const double *model;
        double threshold;
        int32_t expected;
    };
    const double justBelow = std::nextafter(5.0, 0.0);
    const Case cases[] = {{identity, 5.0, 1}, {identity, justBelow, 0}, {nanModel, 1e9, 0}, {vanishing, 1e9, 0}};
    auto orb = NewOrb();
    orb->matchNum = 1;
    orb->srcX[0] = 100.0;
    orb->srcY[0] = 50.0;
    orb->dstX[0] = 103.0; /* error (3, 4): 5 pixels */
    orb->dstY[0] = 54.0;
    for (const Case &c : cases) {
        unsigned char mask[ORB_CAPACITY] = {0};
        EXPECT_EQ(HalCamera::CountInliers(c.model, *orb, 1, c.threshold * c.threshold, mask), c.expected);
        EXPECT_EQ(mask[0], c.expected);
    }
}

/*
 * The projection's term order is part of the result: for this model and pair the squared error is exactly
 * 0x1.8fccb314fe648p+2, while (1 + h6 x) + h7 y, h6 x + (h7 y + 1), h0 x + (h1 y + h2), a division by the
 * denominator in place of the reciprocal, or a fused multiply-add each give another value.
 */
TEST(RansacInliers, ProjectionKeepsItsTermOrder)
{
    const double model[HOMOGRAPHY_SIZE] = {0x1.3794a0b7b1b98p+0,  0x1.7e160f7f1bbfbp-8,   -0x1.b89cdfa8059a2p+2,
                                           -0x1.8914dafd23af8p-7, 0x1.30f8594d48732p+0,   -0x1.f0b5284140e66p+3,
                                           0x1.3cd7a9bdf14e1p-16, -0x1.c7018cfc170a8p-20, 1.0};
    const double squaredError = 0x1.8fccb314fe648p+2;
    auto orb = NewOrb();
    orb->matchNum = 1;
    orb->srcX[0] = 0x1.19ep+6;
    orb->srcY[0] = 0x1.a9e4p+8;
    orb->dstX[0] = 0x1.4d4p+6;
    orb->dstY[0] = 0x1.e93p+8;
    unsigned char mask[ORB_CAPACITY] = {0};
    EXPECT_EQ(HalCamera::CountInliers(model, *orb, 1, squaredError, mask), 1);
    EXPECT_EQ(HalCamera::CountInliers(model, *orb, 1, std::nextafter(squaredError, 0.0), mask), 0);
}

struct SearchOutputs {
    double homography[HOMOGRAPHY_SIZE];
    unsigned char mask[ORB_CAPACITY];
};

std::unique_ptr<SearchOutputs> PresetOutputs()
{
    auto out = std::make_unique<SearchOutputs>();
    for (double &h : out->homography) {
        h = SENTINEL;
    }
    std::memset(out->mask, MASK_FILL, sizeof(out->mask));
    return out;
}

bool Untouched(const SearchOutputs &out)
{
    for (double h : out.homography) {
        if (h != SENTINEL) {
            return false;
        }
    }
    for (unsigned char m : out.mask) {
        if (m != MASK_FILL) {
            return false;
        }
    }
    return true;
}

/* Fewer than 4 pairs (or a negative count), or no budget: nothing is drawn and the outputs keep their values. */
TEST(RansacSearch, NoSearchLeavesOutputsUntouched)
{
    auto orb = NewOrb();
    unsigned char truthMask[ORB_CAPACITY] = {0};
    RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, {100, 0, 3, 0.0});
    struct Case {
        int32_t matchNum;
        int iterations;
    };
    const Case cases[] = {{0, BUDGET}, {1, BUDGET}, {2, BUDGET}, {3, BUDGET}, {-1, BUDGET}, {100, 0}, {100, -5}};
    for (const Case &c : cases) {
        orb->matchNum = c.matchNum;
        auto out = PresetOutputs();
        HalCamera::FindHomoByRansac(out->homography, out->mask, *orb, c.iterations, THRESHOLD);
        EXPECT_TRUE(Untouched(*out)) << c.matchNum << " " << c.iterations;
    }
}

/* Four exact pairs: the first sample (slots 1, 2, 3, 0) is the answer, with a full mask and a budget of 0. */
TEST(RansacSearch, FourExactPairsGiveTheirMatrix)
{
    auto orb = NewOrb();
    unsigned char truthMask[ORB_CAPACITY] = {0};
    RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, {4, 0, 5, 0.0});
    auto out = PresetOutputs();
    HalCamera::FindHomoByRansac(out->homography, out->mask, *orb, BUDGET, THRESHOLD);

    const int32_t slots[4] = {1, 2, 3, 0};
    double expected[HOMOGRAPHY_SIZE] = {0};
    HalCamera::SolveHomography(SampleOf(*orb, slots), expected);
    EXPECT_TRUE(SameBits(out->homography, expected));
    EXPECT_LT(MaxProjectionGap(out->homography, RansacTest::MAIN_TELE_HOMOGRAPHY), 0.05);
    for (int32_t k = 0; k < ORB_CAPACITY; ++k) {
        ASSERT_EQ(out->mask[k], k < 4 ? 1 : 0) << k;
    }
    EXPECT_EQ(HalCamera::UpdateRansacBudget(BUDGET, 4, 4), 0);
}

/*
 * Two groups of four pairs under far-apart homographies: every candidate explains exactly 4 pairs (checked below),
 * so the first accepted model must stay although later, different ones tie with it.
 */
TEST(RansacSearch, EqualInlierCountKeepsTheEarlierModel)
{
    const double shifted[HOMOGRAPHY_SIZE] = {1.0, 0.0, 150.0, 0.0, 1.0, 120.0, 0.0, 0.0, 1.0};
    auto orb = NewOrb();
    auto second = NewOrb();
    unsigned char truthMask[ORB_CAPACITY] = {0};
    RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, {4, 0, 21, 0.0});
    RansacTest::MakePairs(*second, truthMask, shifted, {4, 0, 22, 0.0});
    for (int32_t k = 0; k < 4; ++k) {
        orb->srcX[4 + k] = second->srcX[k];
        orb->srcY[4 + k] = second->srcY[k];
        orb->dstX[4 + k] = second->dstX[k];
        orb->dstY[4 + k] = second->dstY[k];
    }
    orb->matchNum = 8;

    const int budget = HalCamera::UpdateRansacBudget(BUDGET, 8, 4);
    uint64_t state = HalCamera::RANSAC_SEED;
    double first[HOMOGRAPHY_SIZE] = {0};
    unsigned char firstMask[ORB_CAPACITY] = {0};
    bool laterDiffers = false;
    for (int i = 0; i < budget; ++i) {
        double model[HOMOGRAPHY_SIZE] = {0};
        unsigned char mask[ORB_CAPACITY] = {0};
        ASSERT_EQ(HalCamera::RunRANSAC(*orb, &state, model), 0);
        ASSERT_EQ(HalCamera::CountInliers(model, *orb, 8, THRESHOLD * THRESHOLD, mask), 4) << i;
        if (i == 0) {
            std::memcpy(first, model, sizeof(first));
            std::memcpy(firstMask, mask, sizeof(firstMask));
        } else {
            laterDiffers = laterDiffers || !SameBits(model, first);
        }
    }
    ASSERT_TRUE(laterDiffers);

    auto out = PresetOutputs();
    HalCamera::FindHomoByRansac(out->homography, out->mask, *orb, BUDGET, THRESHOLD);
    EXPECT_TRUE(SameBits(out->homography, first));
    EXPECT_EQ(std::memcmp(out->mask, firstMask, ORB_CAPACITY), 0);
}

/* A count above the capacity is read as the capacity: same result, and nothing past the arrays is touched. */
TEST(RansacSearch, CountAboveCapacityIsLimited)
{
    auto orb = NewOrb();
    unsigned char truthMask[ORB_CAPACITY] = {0};
    RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, {ORB_CAPACITY, 400, 9, 0.0});
    auto limited = PresetOutputs();
    HalCamera::FindHomoByRansac(limited->homography, limited->mask, *orb, BUDGET, THRESHOLD);
    orb->matchNum = 5000;
    auto oversized = PresetOutputs();
    HalCamera::FindHomoByRansac(oversized->homography, oversized->mask, *orb, BUDGET, THRESHOLD);
    EXPECT_TRUE(SameBits(limited->homography, oversized->homography));
    EXPECT_EQ(std::memcmp(limited->mask, oversized->mask, ORB_CAPACITY), 0);
}

/*
 * Recovery: pairs from a known homography with a share of outliers give back the matrix and the inlier mask. The
 * matrix is the exact fit of one four-pair sample, not re-fitted to all inliers, so the 1/128-pixel grid (and the
 * noise) of those four pairs is amplified across the image: tolerances are those of an unrefined minimal fit.
 */
struct RecoveryCase {
    PairSpec pairs;
    double threshold; /* pixels */
    double tolerance; /* largest projection gap to the truth over the image, pixels */
    double minRecall; /* share of true inliers that must be found */
};

std::ostream &operator<<(std::ostream &os, const RecoveryCase &c)
{
    return os << c.pairs.count << " pairs, " << c.pairs.outliers << " outliers, noise " << c.pairs.noise;
}

class RansacRecoveryTest : public testing::TestWithParam<RecoveryCase> {};

TEST_P(RansacRecoveryTest, FindsTheTruthAndItsInliers)
{
    const RecoveryCase &c = GetParam();
    auto orb = NewOrb();
    unsigned char truthMask[ORB_CAPACITY] = {0};
    RansacTest::MakePairs(*orb, truthMask, RansacTest::MAIN_TELE_HOMOGRAPHY, c.pairs);
    auto out = PresetOutputs();
    HalCamera::FindHomoByRansac(out->homography, out->mask, *orb, BUDGET, c.threshold);

    EXPECT_LT(MaxProjectionGap(out->homography, RansacTest::MAIN_TELE_HOMOGRAPHY), c.tolerance);
    int32_t trueInliers = 0;
    int32_t found = 0;
    for (int32_t k = 0; k < ORB_CAPACITY; ++k) {
        if (k >= c.pairs.count || truthMask[k] == 0) {
            ASSERT_EQ(out->mask[k], 0) << "pair " << k << " is no inlier";
            continue;
        }
        ++trueInliers;
        found += out->mask[k];
    }
    EXPECT_GE(found, static_cast<int32_t>(c.minRecall * trueInliers)) << found << " of " << trueInliers;
}

INSTANTIATE_TEST_SUITE_P(OutlierShares, RansacRecoveryTest,
                         testing::Values(RecoveryCase {{100, 0, 31, 0.0}, 4.0, 0.5, 1.0},
                                         RecoveryCase {{100, 20, 32, 0.0}, 4.0, 0.5, 1.0},
                                         RecoveryCase {{150, 60, 33, 0.0}, 4.0, 0.5, 1.0},
                                         RecoveryCase {{400, 200, 34, 0.0}, 3.0, 0.5, 1.0},
                                         RecoveryCase {{1600, 960, 35, 0.0}, 3.0, 0.5, 1.0},
                                         RecoveryCase {{300, 90, 36, 0.5}, 3.0, 3.0, 0.95},
                                         RecoveryCase {{1600, 800, 37, 0.5}, 3.0, 3.0, 0.95}));

} // namespace
