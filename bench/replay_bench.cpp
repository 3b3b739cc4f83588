// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * tresk_replay_bench: the replay of a folder of recordings, before (the full replay, pages and pictures) and after
 * (--summary-only, and a sweep), in frames per second per core, and the pieces that limit the summary mode.
 *
 * Usage: tresk_replay_bench --corpus DIR --long DIR --replay PATH [--table] [Google Benchmark flags]
 *   --corpus  a folder of recordings (bench/run makes 24 simulated ones, 648 frames)
 *   --long    one recording of 1000 frames, for the memory of one worker
 *   --replay  the tresk-replay program whose commands are timed
 * The commands run with --jobs 1 and are timed by the processor time of every process they start (wait4), so a
 * figure is per core whatever else the machine does; the pieces run in this process, on the corpus in memory.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "interface/tresk_algo_api.h"
#include "replay_table.h"
#include "testkit/frame_builder.h"
#include "tools/formats/recording_split.h"
#include "tools/replay/replay_frames.h"

extern char **environ;

namespace {

using namespace TreskTools;
using namespace TreskBench;

constexpr double BYTES_PER_MB = 1024.0 * 1024.0;
constexpr double KIB = 1024.0;
constexpr double MICROS_PER_SECOND = 1e6;

struct Paths {
    std::string corpus;
    std::string longRun;
    std::string replay;
    std::string scratch;
};

Paths gPaths;

/* What a command cost: processor seconds of it and of its children, the largest resident set among them. */
struct CommandCost {
    bool ok = false;
    double cpuSeconds = 0.0;
    double maxResidentMb = 0.0;
};

CommandCost SpawnAndWait(const std::vector<std::string> &words)
{
    std::vector<char *> argv;
    for (const std::string &w : words) {
        argv.push_back(const_cast<char *>(w.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    CommandCost cost;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid) {
        return cost;
    }
    /* The rusage of a waited-for child holds the children it waited for: the whole tree of the command. */
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    cost.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / MICROS_PER_SECOND;
    cost.maxResidentMb = static_cast<double>(usage.ru_maxrss) * KIB / BYTES_PER_MB;
    return cost;
}

/*
 * The process that starts the commands, forked before any case has grown this one: a command's peak resident set
 * counts its parent's as it was at the exec (Linux keeps the larger of the two), so a small parent starts them.
 * Requests are the command's words, each a length and its bytes after their count; the answer is a CommandCost.
 */
struct Launcher {
    int request = -1;
    int answer = -1;
};

Launcher gLauncher;

bool WriteAll(int fd, const void *data, size_t size)
{
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t wrote = write(fd, at, size);
        if (wrote <= 0) {
            return false;
        }
        at += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

bool ReadAll(int fd, void *data, size_t size)
{
    char *at = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got <= 0) {
            return false;
        }
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

/* In the launcher: one request after the other until the benchmark closes its end. */
[[noreturn]] void ServeRequests(int request, int answer)
{
    for (uint32_t count = 0; ReadAll(request, &count, sizeof(count));) {
        std::vector<std::string> words(count);
        for (std::string &w : words) {
            uint32_t size = 0;
            w.resize(ReadAll(request, &size, sizeof(size)) ? size : 0);
            (void)(w.empty() || ReadAll(request, &w[0], w.size()));
        }
        const CommandCost cost = SpawnAndWait(words);
        (void)WriteAll(answer, &cost, sizeof(cost));
    }
    _exit(0);
}

bool StartLauncher()
{
    int request[2];
    int answer[2];
    if (pipe(request) != 0 || pipe(answer) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        (void)close(request[1]);
        (void)close(answer[0]);
        ServeRequests(request[0], answer[1]);
    }
    (void)close(request[0]);
    (void)close(answer[1]);
    gLauncher = {request[1], answer[0]};
    return pid > 0;
}

/* A command started by the launcher, and what it cost. */
CommandCost RunCommand(const std::vector<std::string> &words)
{
    CommandCost cost;
    const uint32_t count = static_cast<uint32_t>(words.size());
    bool sent = WriteAll(gLauncher.request, &count, sizeof(count));
    for (const std::string &w : words) {
        const uint32_t size = static_cast<uint32_t>(w.size());
        sent =
            sent && WriteAll(gLauncher.request, &size, sizeof(size)) && WriteAll(gLauncher.request, w.data(), w.size());
    }
    return sent && ReadAll(gLauncher.answer, &cost, sizeof(cost)) ? cost : CommandCost();
}

size_t FramesOf(const RecordingTree &tree)
{
    size_t frames = 0;
    for (const RecordedRun &run : tree.runs) {
        frames += run.frames.size();
    }
    return frames;
}

/* A tresk-replay command over `dir` with `options`, timed by processor time; `replays` frame replays per run of it. */
void Command(benchmark::State &state, const std::string &dir, const std::vector<std::string> &options, size_t tunings)
{
    const size_t frames = FramesOf(FindRecordings(dir, DEFAULT_SESSION_GAP_MS)) * tunings;
    std::vector<std::string> words = {gPaths.replay, dir,       "--jobs", "1",
                                      "--quiet",     "--force", "--out",  gPaths.scratch + "/out"};
    words.insert(words.end(), options.begin(), options.end());
    CommandCost cost;
    for (auto _ : state) {
        cost = RunCommand(words);
        if (!cost.ok) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(cost.cpuSeconds);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["max_rss_mb"] = cost.maxResidentMb;
}

/* The pieces of the summary mode, each over every frame of the corpus, in this process. */
void ReadFiles(benchmark::State &state, const RecordingTree &tree)
{
    for (auto _ : state) {
        size_t bytes = 0;
        for (const RecordedRun &run : tree.runs) {
            for (const DumpFrameFiles &f : run.frames) {
                struct stat info {};
                (void)stat((run.dir + "/" + f.names[0].file).c_str(), &info);
                (void)stat((run.dir + "/" + f.names[1].file).c_str(), &info);
                std::ifstream text(run.dir + "/" + f.names[2].file, std::ios::binary);
                std::stringstream all;
                all << text.rdbuf();
                bytes += all.str().size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["frames"] = static_cast<double>(FramesOf(tree));
}

void LoadRuns(benchmark::State &state, const RecordingTree &tree)
{
    for (auto _ : state) {
        for (const RecordedRun &run : tree.runs) {
            LoadedRun loaded = LoadRun(run);
            benchmark::DoNotOptimize(loaded);
        }
    }
    state.counters["frames"] = static_cast<double>(FramesOf(tree));
}

void ReplayFromMemory(benchmark::State &state, const RecordingTree &tree)
{
    std::vector<LoadedRun> loaded;
    for (const RecordedRun &run : tree.runs) {
        loaded.push_back(LoadRun(run));
    }
    const RecordOptions record;
    FrameRunner runner;
    WindowFunction windows;
    for (auto _ : state) {
        for (size_t r = 0; r < tree.runs.size(); ++r) {
            const PassSetup setup {record, Switches(), &HalCamera::DEFAULT_TUNING, nullptr, -1, false, {}};
            PassResult pass = ReplayPass(tree.runs[r], loaded[r], setup, RunTruth(), runner, windows);
            benchmark::DoNotOptimize(pass);
        }
    }
    state.counters["frames"] = static_cast<double>(FramesOf(tree));
}

/* Process alone: the records built beforehand from the corpus in memory, each run one Start ... Stop. */
void ProcessOnly(benchmark::State &state, const RecordingTree &tree)
{
    struct Built {
        std::unique_ptr<HalCamera::FovParamIn> in;
        std::function<int(HalCamera::FovParamIn *)> matcher;
    };
    std::vector<LoadedRun> loaded(tree.runs.size());
    std::vector<std::vector<Built>> built(tree.runs.size());
    WindowFunction windows;
    const RecordOptions record;
    for (size_t r = 0; r < tree.runs.size(); ++r) {
        loaded[r] = LoadRun(tree.runs[r]);
        const MatchResultFile *before = nullptr;
        for (const LoadedFrame &f : loaded[r].frames) {
            Built b {std::make_unique<HalCamera::FovParamIn>(), Playback(f.frame.match)};
            TreskTest::SetIdentity(b.in->homoMatrix);
            std::string error;
            if (f.read && BuildRecord(f.frame, record, HalCamera::DEFAULT_TUNING.matching,
                                      StageRan(f.frame.match, before), windows, *b.in, error)) {
                built[r].push_back(std::move(b));
                before = &f.frame.match;
            }
        }
    }
    auto out = std::make_unique<HalCamera::FovParamOut>();
    FrameRunner runner;
    for (auto _ : state) {
        for (const std::vector<Built> &run : built) {
            (void)runner.Begin(Switches());
            for (const Built &b : run) {
                benchmark::DoNotOptimize(Process(*b.in, b.matcher, *out));
            }
            runner.End();
        }
    }
    state.counters["frames"] = static_cast<double>(FramesOf(tree));
}

/* The options this program takes before Google Benchmark's; false with a message when one is missing. */
bool TakePaths(int &argc, char **argv, bool &table)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string *target = a == "--corpus" ? &gPaths.corpus : (a == "--long" ? &gPaths.longRun : nullptr);
        target = a == "--replay" ? &gPaths.replay : target;
        if (target != nullptr && i + 1 < argc) {
            *target = argv[++i];
        } else if (a == "--table") {
            table = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (gPaths.corpus.empty() || gPaths.longRun.empty() || gPaths.replay.empty()) {
        std::fprintf(stderr, "usage: tresk_replay_bench --corpus DIR --long DIR --replay PATH [--table] "
                             "[Google Benchmark flags]\n");
        return false;
    }
    return true;
}

void RegisterCases(const RecordingTree &corpus)
{
    using benchmark::RegisterBenchmark;
    const std::string sweep = "ransac.strict_threshold_px=0.5:10:0.5"; /* 20 points */
    const struct {
        const char *name;
        std::string dir;
        std::vector<std::string> options;
        size_t tunings;
        bool once; /* a long recording: one repetition */
    } commands[] = {
        {REPLAY_FULL, gPaths.corpus, {}, 1, false},
        {REPLAY_SUMMARY, gPaths.corpus, {"--summary-only"}, 1, false},
        {REPLAY_SWEEP, gPaths.corpus, {"--sweep", sweep}, SWEEP_TUNINGS, false},
        {MEMORY_FULL, gPaths.longRun, {}, 1, true},
        {MEMORY_SUMMARY, gPaths.longRun, {"--summary-only"}, 1, true},
        {MEMORY_SWEEP, gPaths.longRun, {"--sweep", sweep}, SWEEP_TUNINGS, true},
    };
    for (const auto &c : commands) {
        auto *b = RegisterBenchmark(c.name, [c](benchmark::State &s) { Command(s, c.dir, c.options, c.tunings); });
        b->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
        if (c.once) {
            b->Repetitions(1);
        }
    }
    RegisterBenchmark(PROCESS_START,
                      [](benchmark::State &s) {
                          CommandCost cost;
                          for (auto _ : s) {
                              cost = RunCommand({gPaths.replay, "--version"});
                              s.SetIterationTime(cost.cpuSeconds);
                          }
                          s.counters["max_rss_mb"] = cost.maxResidentMb;
                      })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark(PIECE_READ, [&corpus](benchmark::State &s) {
        ReadFiles(s, corpus);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark(PIECE_LOAD, [&corpus](benchmark::State &s) {
        LoadRuns(s, corpus);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark(PIECE_REPLAY, [&corpus](benchmark::State &s) {
        ReplayFromMemory(s, corpus);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark(PIECE_PROCESS, [&corpus](benchmark::State &s) {
        ProcessOnly(s, corpus);
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char **argv)
{
    if (!StartLauncher()) {
        std::perror("tresk_replay_bench: cannot start the launcher of the commands");
        return 1;
    }
    (void)setenv("TRESK_LOG_LEVEL", "E", 0);
    bool table = false;
    if (!TakePaths(argc, argv, table)) {
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    char scratch[] = "/tmp/tresk-replay-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        std::perror("tresk_replay_bench: mkdtemp");
        return 1;
    }
    gPaths.scratch = scratch;
    const RecordingTree corpus = FindRecordings(gPaths.corpus, DEFAULT_SESSION_GAP_MS);
    RegisterCases(corpus);
    if (table) {
        TreskBench::ReplayTableReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    const std::string clean = "rm -rf " + gPaths.scratch;
    return std::system(clean.c_str()) == 0 ? 0 : 1;
}
