/*
 * Worst-case frame through the exported Start / Process / Stop, timed with the steady clock; no library beyond the
 * C++ standard one, so it builds for and runs on the device as it is.
 *
 * The frame: 1600 host rows (main to tele, switch in progress, software result requested) whose filtered pairs keep
 * too few inliers for the RANSAC budget to shrink, so every frame runs the filter chain and all 200 iterations.
 *
 * Usage: tresk_worst_frame [--frames N]   (default 200; prints the distribution of one frame's time, microseconds)
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "interface/tresk_algo_api.h"

namespace {

constexpr int32_t WORST_ROWS = 1600;
constexpr long DEFAULT_FRAMES = 200;
constexpr long MAX_FRAMES = 1000000;
constexpr int32_t WARM_UP_FRAMES = 3;       /* the first frames fill the offset history and the caches */
constexpr double FRAME_BUDGET_US = 33333.0; /* one preview frame at 30 frames per second */

long ParseFrames(int argc, char **argv)
{
    if (argc == 1) {
        return DEFAULT_FRAMES;
    }
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        char *end = nullptr;
        const long frames = std::strtol(argv[2], &end, 10);
        if (end != argv[2] && *end == '\0' && frames >= 1 && frames <= MAX_FRAMES) {
            return frames;
        }
    }
    return -1;
}

/* Microseconds of one exported Process call on the worst-case frame; false when Process refuses to run. */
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

int main(int argc, char **argv)
{
    const long frames = ParseFrames(argc, argv);
    if (frames < 0) {
        std::fprintf(stderr, "usage: %s [--frames N]   (1 <= N <= %ld)\n", argv[0], MAX_FRAMES);
        return 2;
    }
    const TreskBench::GeneratedPairs rows = TreskBench::MakeWorstCaseRows(WORST_ROWS);
    const auto in = TreskBench::MakeFrame(rows);
    /* The rows are already in the record; the host matcher only reports success. */
    const TreskMatcher matcher = [](HalCamera::FovParamIn *) { return 0; };
    if (!Start()) {
        std::fprintf(stderr, "Start failed\n");
        return 1;
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    uint8_t valid = 0;
    for (long frame = 0; frame < frames + WARM_UP_FRAMES; ++frame) {
        double us = 0.0;
        if (!TimeFrame(*in, matcher, us, valid)) {
            std::fprintf(stderr, "Process refused the frame\n");
            Stop();
            return 1;
        }
        if (frame >= WARM_UP_FRAMES) {
            times.push_back(us);
        }
    }
    Stop();
    std::sort(times.begin(), times.end());
    const double median = Percentile(times, 0.5);
    std::printf("worst-case frame: %d rows, %ld frames after %d warm-up frames, last answer valid %u\n", WORST_ROWS,
                frames, WARM_UP_FRAMES, static_cast<unsigned>(valid));
    std::printf("Process us: min %.1f  median %.1f  p95 %.1f  max %.1f  (median %.2f %% of a 33 ms frame)\n",
                times.front(), median, Percentile(times, 0.95), times.back(), 100.0 * median / FRAME_BUDGET_US);
    return 0;
}
