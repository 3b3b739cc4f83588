// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Jobs run in child processes, a few at a time, for work that uses the library: it has one instance per process
 * (gTreskAlgo, the dump counter and the log sink are process-wide), so two runs can only replay at the same time in
 * two processes. A child that crashes costs its own job and nothing else.
 *
 * Each child inherits the parent's memory as it was at the fork (the plan of the work, options already read), runs
 * one job and exits. Its standard output, standard error and a result text go to anonymous in-memory files that
 * the parent reads once the child has exited, so the parent can print every job's output in job order whatever the
 * order they finish in. Progress comes back through a pipe as it happens.
 */
#ifndef TOOLS_REPLAY_WORKER_POOL_H
#define TOOLS_REPLAY_WORKER_POOL_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace TreskTools {

/* What a job's process left behind. */
struct JobOutput {
    std::string out;     /* its standard output */
    std::string err;     /* its standard error */
    std::string result;  /* what it handed back through JobChannel::Result */
    int exitCode = -1;   /* its exit code; -1 when it did not exit by itself */
    std::string failure; /* why it did not: "stopped by signal 11 (Segmentation fault)"; empty when it exited */
};

/* The child's side: progress and the result text for the parent. */
class JobChannel {
public:
    JobChannel(size_t job, int progressFd, int resultFd) : job_(job), progressFd_(progressFd), resultFd_(resultFd) {}

    /* Frames this job has finished so far; sent a few times a second at most, and always when `last`. */
    void Progress(size_t frames, bool last = false);
    /* Appends to the job's result text. */
    void Result(const std::string &text);

private:
    size_t job_;
    int progressFd_;
    int resultFd_;
    std::chrono::steady_clock::time_point sent_ {};
};

struct JobCallbacks {
    /* In the child: runs job `job`; its return value is the child's exit code. */
    std::function<int(size_t job, JobChannel &channel)> run;
    /* In the parent: job `job` has finished `frames` frames so far. */
    std::function<void(size_t job, size_t frames)> progress;
    /* In the parent, as each job ends (in the order they end). */
    std::function<void(size_t job, JobOutput &output)> done;
    /* In the parent, between waits: true stops every running child (SIGTERM) and starts no other. */
    std::function<bool()> stop;
};

/*
 * Runs jobs 0 to count - 1, each in a child process of its own, at most `parallel` at a time, and returns once every
 * one has ended; false with `error` when no child could be started at all, or when `stop` said so (the running
 * children have ended then too, and nothing of theirs was passed on). A child ends with its parent, however the
 * parent ends.
 */
bool RunJobs(size_t count, size_t parallel, const JobCallbacks &callbacks, std::string &error);

/* The number of processors this process may run on (at least 1). */
size_t ProcessorCount();

} // namespace TreskTools

#endif // TOOLS_REPLAY_WORKER_POOL_H
