// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Worst-case frame through the exported Start / Process / Stop, timed with the steady clock; no library beyond the
 * C++ standard one, so it builds for and runs on the device as it is.
 *
 * The frame: 1600 host rows (main to tele, switch in progress, software result requested) whose filtered pairs keep
 * too few inliers for the RANSAC budget to shrink, so every frame runs the filter chain and all 200 iterations.
 * With --photo the frame is instead a record read from FILE, such as testdata/photo_frame.bin (the simulator's
 * frame of the building photograph, written by `tresk_bench --write-photo-frame`).
 *
 * Usage: tresk_worst_frame [--frames N] [--photo FILE]   (default 200 frames; prints the distribution of one
 * frame's time, microseconds). The frames after the warm-up run inside RunMeasuredFrames, which an instruction
 * count can collect alone (valgrind --tool=callgrind --toggle-collect='*RunMeasuredFrames*').
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "interface/tresk_algo_api.h"

namespace {

constexpr int32_t WORST_ROWS = 1600;
constexpr long DEFAULT_FRAMES = 200;
constexpr long MAX_FRAMES = 1000000;
constexpr int32_t WARM_UP_FRAMES = 3;       /* the first frames fill the offset history and the caches */
constexpr double FRAME_BUDGET_US = 33333.0; /* one preview frame at 30 frames per second */
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

struct Options {
    long frames = DEFAULT_FRAMES;
    std::string photo; /* empty: the worst case */
};

bool ParseFrames(const char *text, long &frames)
{
    char *end = nullptr;
    frames = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && frames >= 1 && frames <= MAX_FRAMES;
}

bool ParseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) {
            return false;
        }
        if (std::strcmp(argv[i], "--frames") == 0) {
            if (!ParseFrames(argv[i + 1], options.frames)) {
                return false;
            }
        } else if (std::strcmp(argv[i], "--photo") == 0) {
            options.photo = argv[i + 1];
        } else {
            return false;
        }
    }
    return true;
}

/* The record of FILE, exactly one FovParamIn; null (with a message) when the file is not one. */
std::unique_ptr<HalCamera::FovParamIn> ReadFrame(const std::string &file)
{
    auto in = std::make_unique<HalCamera::FovParamIn>();
    FILE *stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return nullptr;
    }
    const size_t read = std::fread(in.get(), 1, sizeof(HalCamera::FovParamIn), stream);
    const bool longer = std::fgetc(stream) != EOF;
    std::fclose(stream);
    if (read != sizeof(HalCamera::FovParamIn) || longer) {
        std::fprintf(stderr, "%s is not one FovParamIn record of %zu bytes\n", file.c_str(),
                     sizeof(HalCamera::FovParamIn));
        return nullptr;
    }
    /* The library reads no pixel with the dumps off; pointers in the file mean nothing here. */
    in->curCam.dmapBuf = nullptr;
    in->targetCam.dmapBuf = nullptr;
    return in;
}

/* Microseconds of one exported Process call on the frame; false when Process refuses to run. */
bool TimeFrame(HalCamera::FovParamIn &in, const TreskMatcher &matcher, double &microseconds, uint8_t &valid)
{
    HalCamera::FovParamOut out {};
    const auto t0 = std::chrono::steady_clock::now();
    const bool ran = Process(in, matcher, out);
    const auto t1 = std::chrono::steady_clock::now();
    microseconds = std::chrono::duration<double, std::micro>(t1 - t0).count();
    valid = out.valid;
    return ran;
}

double Percentile(const std::vector<double> &sorted, double share)
{
    const size_t index = static_cast<size_t>(share * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

} // namespace

/* The measured frames, in a function of its own (not inlined) so that an instruction count can collect just it. */
__attribute__((noinline)) bool RunMeasuredFrames(HalCamera::FovParamIn &in, const TreskMatcher &matcher, long frames,
                                                 std::vector<double> &times, uint8_t &valid)
{
    for (long frame = 0; frame < frames; ++frame) {
        double us = 0.0;
        if (!TimeFrame(in, matcher, us, valid)) {
            return false;
        }
        times.push_back(us);
    }
    return true;
}

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--frames N] [--photo FILE]   (1 <= N <= %ld)\n", argv[0], MAX_FRAMES);
        return EXIT_USAGE;
    }
    const std::unique_ptr<HalCamera::FovParamIn> in =
        options.photo.empty() ? TreskBench::MakeFrame(TreskBench::MakeWorstCaseRows(WORST_ROWS))
                              : ReadFrame(options.photo);
    if (in == nullptr) {
        return EXIT_FAILED;
    }
    /* The rows are already in the record; the host matcher only reports success. */
    const TreskMatcher matcher = [](HalCamera::FovParamIn *) { return 0; };
    if (!Start()) {
        std::fprintf(stderr, "Start failed\n");
        return EXIT_FAILED;
    }
    uint8_t valid = 0;
    bool ran = true;
    for (int32_t frame = 0; frame < WARM_UP_FRAMES && ran; ++frame) {
        double us = 0.0;
        ran = TimeFrame(*in, matcher, us, valid);
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(options.frames));
    ran = ran && RunMeasuredFrames(*in, matcher, options.frames, times, valid);
    Stop();
    if (!ran) {
        std::fprintf(stderr, "Process refused the frame\n");
        return EXIT_FAILED;
    }
    std::sort(times.begin(), times.end());
    const double median = Percentile(times, 0.5);
    std::printf("%s frame: %u rows, %ld frames after %d warm-up frames, last answer valid %u\n",
                options.photo.empty() ? "worst-case" : options.photo.c_str(), in->matchedKpsNum, options.frames,
                WARM_UP_FRAMES, static_cast<unsigned>(valid));
    std::printf("Process us: min %.1f  median %.1f  p95 %.1f  max %.1f  (median %.2f %% of a 33 ms frame)\n",
                times.front(), median, Percentile(times, 0.95), times.back(), 100.0 * median / FRAME_BUDGET_US);
    return 0;
}
