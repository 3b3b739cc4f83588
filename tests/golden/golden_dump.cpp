// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Cross-architecture golden dump: runs fixed inputs through the estimator, the match window, the centre shift, the
 * split search and full Start / Process / Stop sequences, and prints every result bit-exactly (doubles and floats as
 * the hex of their bits, integers in decimal, log lines and dump files as text). The x86-64 and aarch64 builds must
 * print the same bytes; scripts/check-aarch64 compares them.
 *
 * Needs nothing beyond the library and the platform stand-ins, so it builds for every target.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "algo/tresk_algo.h"
#include "cli/command_line.h"
#include "golden/golden_support.h"
#include "ransac/homography_ransac.h"
#include "testkit/bit_hash.h"
#include "testkit/host_probes.h"
#include "testkit/synthetic_pairs.h"

using HalCamera::OrbInfo;
using HalCamera::TreskAlgo;

namespace {

/* Estimator cases: pairs from a known homography, some replaced by outliers, at both thresholds of the stage. */
struct EstimatorCase {
    int32_t pairs;
    int32_t outliers;
    uint64_t seed;
    double threshold; /* matching-image pixels */
};

// Pair counts straddle the minimum of a homography, which takes four correspondences: 3 is one
// short, 4 is exact. The last row keeps only 200 - 190 = 10 good pairs, so outliers dominate.
constexpr EstimatorCase ESTIMATOR_CASES[] = {
    {3, 0, 1, 4.0},    {4, 0, 2, 4.0},     {40, 0, 3, 3.0},     {100, 30, 4, 4.0},
    {150, 60, 5, 4.0}, {400, 150, 6, 3.0}, {1600, 700, 7, 3.0}, {200, 190, 8, 4.0},
};
constexpr int ITERATION_BUDGET = 200;

void RunEstimatorCases()
{
    std::unique_ptr<OrbInfo> pairs(new (std::nothrow) OrbInfo());
    if (pairs == nullptr) {
        return;
    }
    for (const EstimatorCase &c : ESTIMATOR_CASES) {
        TreskTest::MakeOrbPairs(*pairs, c.pairs, c.outliers, c.seed);
        // Matrix and mask start from zero in each case, so an estimator that gives up without
        // writing prints zeros instead of the previous case's values or indeterminate bytes.
        double homography[9] = {0.0};
        unsigned char mask[HalCamera::ORB_CAPACITY] = {0};
        HalCamera::FindHomoByRansac(homography, mask, *pairs, ITERATION_BUDGET, c.threshold);
        std::printf("estimator pairs=%d outliers=%d threshold=%s\n", c.pairs, c.outliers,
                    TreskTest::Hex(c.threshold).c_str());
        GoldenTest::PrintMatrix("  H", homography);
        // The full capacity is scanned, not just c.pairs, so a mask byte set beyond the last pair
        // would show up too.
        GoldenTest::PrintMask("  mask", mask, HalCamera::ORB_CAPACITY);
    }
}

struct RectifyCase {
    ScalerCropRegion crop;
    HalCamera::Point2D sensor;
    HalCamera::Point2D preview;
};

// Rows mix ordinary and degenerate geometry. The second crop is centred (1000 + 2000 / 2 = 2000,
// half of 4000), the third is off centre, and later rows use a negative origin, a sensor width of
// 0 and negative crop sizes.
constexpr RectifyCase RECTIFY_CASES[] = {
    {{0, 0, 4000, 3000}, {4000, 3000}, {1920, 1080}},      {{1000, 750, 2000, 1500}, {4000, 3000}, {1920, 1080}},
    {{1600, 900, 2000, 1500}, {4000, 3000}, {1920, 1080}}, {{1000, 750, 2000, 1500}, {4000, 3000}, {1440, 1080}},
    {{333, 211, 1357, 1021}, {4096, 3072}, {1280, 720}},   {{3, 5, 7, 9}, {8, 12}, {1920, 1080}},
    {{-40, -30, 100, 80}, {640, 480}, {1080, 1920}},       {{0, 0, 4000, 3000}, {0, 3000}, {1920, 1080}},
    {{10, 10, -500, -400}, {4000, 3000}, {1920, 1080}},    {{2100, 1700, 1999, 1501}, {4000, 3000}, {3000, 3000}},
};

void RunRectifyCases(TreskAlgo &algo)
{
    for (const RectifyCase &c : RECTIFY_CASES) {
        ScalerCropRegion crop = c.crop;
        HalCamera::Point2D sensor = c.sensor;
        HalCamera::Point2D preview = c.preview;
        // The -1 values mark an untouched result: if the call returns without writing, the line
        // ends in -1,-1,-1,-1, which can't be mistaken for a computed zero rectangle.
        ScalerCropRegion rect = {-1, -1, -1, -1};
        algo.RectifyCropRegion(crop, rect, sensor, preview);
        std::printf("rectify crop=%d,%d,%d,%d sensor=%dx%d preview=%dx%d -> %d,%d,%d,%d\n", crop.left, crop.top,
                    crop.width, crop.height, sensor.width, sensor.height, preview.width, preview.height, rect.left,
                    rect.top, rect.width, rect.height);
    }
}

/* Centre shifts through plausible matrices, with the single-precision centre and the stored h8. */
constexpr double SHIFT_MATRICES[][9] = {
    {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0},
    {1.013, 0.0021, 5.37, -0.0017, 0.991, -3.21, 0.0, 0.0, 1.0},
    {0.93, 0.011, 17.5, 0.004, 1.07, 9.25, 1.3e-5, -2.1e-5, 1.0},
    {1.1, 0.0, 0.1, 0.0, 1.1, 0.2, 0.0, 0.0, 0.999},
};
// Odd sizes put the halfway point between pixels: 639 / 2 is 319.5 in floating point but 319 in
// integers, so the two ways of halving give different shifts.
constexpr int SHIFT_SIZES[][2] = {{640, 480}, {639, 479}, {320, 241}};
constexpr uint32_t SHIFT_POINTS = 160;

void RunCenterShiftCases(TreskAlgo &algo, HalCamera::FovParamIn &record)
{
    record.matchedPointsNum = SHIFT_POINTS;
    // The algorithm object borrows the record through this pointer, so the record has to outlive
    // the calls below, and its point count is set beforehand.
    algo.mParamIn = &record;
    for (const double *matrix : SHIFT_MATRICES) {
        for (const int *size : SHIFT_SIZES) {
            // Both shifts are printed even when ok is 0, so they need a defined starting value for
            // the output to be repeatable.
            float shiftX = 0.0f;
            float shiftY = 0.0f;
            const bool ok = algo.GetCenterShift(size[0], size[1], matrix, shiftX, shiftY);
            std::printf("shift %dx%d ok=%d x=%s y=%s\n", size[0], size[1], ok ? 1 : 0, TreskTest::Hex(shiftX).c_str(),
                        TreskTest::Hex(shiftY).c_str());
        }
    }
    // Detaches the borrowed record, so the split search and the destructor that follow don't see
    // it.
    algo.mParamIn = nullptr;
}

void RunSplitSearchCases(TreskAlgo &algo)
{
    // Each list is in ascending order, with repeats or wide gaps such as 13 to 40. The fractions
    // are exact in binary (3.0625 is 49/16), so every build starts from identical inputs.
    const std::vector<std::vector<double>> lists = {
        {10, 10, 11, 11, 12, 12, 13, 40, 41, 42},
        {-3, 0, 1, 2, 2, 3, 25, 26, 27, 30},
        {0.5, 0.75, 1.125, 3.0625, 7.0, 7.5, 9.25, 11.0, 19.75, 20.0, 21.5, 80.0, 81.0},
    };
    for (const std::vector<double> &values : lists) {
        std::printf("split n=%zu high=%s low=%s\n", values.size(),
                    TreskTest::Hex(algo.GetMaxVar(values, 0.7f, 3)).c_str(),
                    TreskTest::Hex(algo.GetMaxVar(values, 0.1f, 5)).c_str());
    }
}

// The exit code text must stay in step with main, which returns EXIT_FAILURE itself and passes on
// the parser's code when parsing ends the run.
const TreskCli::ToolInfo TOOL = {
    "tresk_golden_dump",
    "",
    "Prints the bit-exact results of fixed inputs (estimator, match window, centre shift, split search and full\n"
    "Start / Process / Stop sequences) on standard output; two builds agree when their outputs are equal byte for\n"
    "byte. Every library log line is part of the output (\"log <level> <text>\").",
    {},
    0,
    0,
    "",
    "",
    "exit codes: 0 success, 1 the fixed inputs could not be run, 2 usage error\n",
};

} // namespace

int main(int argc, char **argv)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    // Leaves before the temporary directory exists, so there is nothing to remove on this path.
    if (!parsed.run) {
        return parsed.exitCode;
    }
    const std::string root = TreskTest::MakeTempDir("tresk-golden-");
    if (root.empty()) {
        return EXIT_FAILURE;
    }
    // Declared outside the block so the result is still available after the log echo has been
    // destroyed.
    bool done = false;
    {
        // Constructed before the algorithm object and therefore destroyed after it, so log lines
        // from its constructor and destructor are echoed as well.
        GoldenTest::LogEcho echo(root);
        std::unique_ptr<TreskAlgo> algo(new (std::nothrow) TreskAlgo());
        std::unique_ptr<HalCamera::FovParamIn> record(new (std::nothrow) HalCamera::FovParamIn());
        if (algo == nullptr || record == nullptr) {
            (void)rmdir(root.c_str());
            return EXIT_FAILURE;
        }
        RunEstimatorCases();
        RunRectifyCases(*algo);
        RunCenterShiftCases(*algo, *record);
        RunSplitSearchCases(*algo);
        // Destroying the object here, not at the end of the block, puts any log output of its
        // destructor ahead of the sequences.
        algo.reset();
        // RunSequences removes its own subdirectory before returning; rmdir below only succeeds on
        // an empty directory.
        done = GoldenTest::RunSequences(root);
    }
    (void)rmdir(root.c_str());
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}
