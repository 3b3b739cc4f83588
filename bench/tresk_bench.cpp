/*
 * tresk_bench: the estimator, the lower-bound loops, cv::findHomography and whole frames in one binary, so that
 * the ratios come from one run on one machine.
 *
 * Usage: tresk_bench [--table] [Google Benchmark flags]. With --table the console report is replaced by the
 * Markdown tables and goal checks of table_reporter.h (bench/run passes it).
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "bench_cases.h"
#include "interface/tresk_algo_api.h"
#include "table_reporter.h"

namespace {

constexpr const char *TABLE_FLAG = "--table";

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

} // namespace

int main(int argc, char **argv)
{
    /* The library's lines are still formatted, as on the device, but only errors reach standard error. */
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
