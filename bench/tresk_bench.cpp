// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * tresk_bench: the estimator, the lower-bound loops, cv::findHomography and whole frames in one binary, so that
 * the ratios come from one run on one machine.
 *
 * Usage: tresk_bench [--table] [Google Benchmark flags]. With --table the console report is replaced by the
 * Markdown tables and goal checks of table_reporter.h (bench/run passes it).
 * tresk_bench --write-photo-frame FILE writes the simulator's frame of the building photograph (the benchmarks'
 * "simulator" frame) as one raw FovParamIn record, image pointers null, and runs nothing: the instruction-count check
 * reads it with tresk_worst_frame --photo, which needs neither OpenCV nor the photograph.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "bench_cases.h"
#include "interface/tresk_algo_api.h"
#include "sim_frame.h"
#include "table_reporter.h"

namespace {

constexpr const char *TABLE_FLAG = "--table";
constexpr const char *PHOTO_FRAME_FLAG = "--write-photo-frame";

/* Removes --table from the arguments; true when it was there. */
bool TakeTableFlag(int &argc, char **argv)
{
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], TABLE_FLAG) == 0) {
            found = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return found;
}

/* Writes the simulator's photograph frame to `file`; the process's exit code. */
int WritePhotoFrame(const char *file)
{
    TreskBench::HostFrame frame;
    if (!TreskBench::MakeSimulatorFrame(frame)) {
        std::fprintf(stderr, "tresk_bench: the simulator frame is not available in this build\n");
        return 1;
    }
    frame.in->curCam.dmapBuf = nullptr;
    frame.in->targetCam.dmapBuf = nullptr;
    FILE *stream = std::fopen(file, "wb");
    const bool written =
        stream != nullptr && std::fwrite(frame.in.get(), sizeof(HalCamera::FovParamIn), 1, stream) == 1;
    const bool closed = stream != nullptr && std::fclose(stream) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "tresk_bench: cannot write %s\n", file);
        return 1;
    }
    std::printf("wrote %s: %u rows\n", file, frame.in->matchedKpsNum);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], PHOTO_FRAME_FLAG) == 0) {
        return WritePhotoFrame(argv[2]);
    }
    /* Only errors reach standard error; lines below that level are dropped unformatted, as on the device. */
    (void)setenv("TRESK_LOG_LEVEL", "E", 0);
    /* The library is single-threaded; OpenCV gets one thread too, so both do the same kind of work. */
    cv::setNumThreads(1);
    const bool table = TakeTableFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!Start()) {
        return 1;
    }
    TreskBench::RegisterEstimatorCases();
    TreskBench::RegisterFrameCases();
    if (table) {
        TreskBench::TableReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    Stop();
    benchmark::Shutdown();
    return 0;
}
