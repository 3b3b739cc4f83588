// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Jobs in child processes: each job's output, result, exit code and progress reach the parent, and a child that
 * dies costs only its own job.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/replay/worker_pool.h"

using namespace TreskTools;

namespace {

// Runs a fixed set of jobs through RunJobs, first one at a time and then three at a time, and
// expects the same results both times. The run callback executes in the child and speaks through
// stdout, stderr and its channel; progress and done fill maps in the parent, keyed by job so that
// finishing order does not matter.
constexpr size_t JOBS = 7;
// Must stay below JOBS, or no child dies.
constexpr size_t KILLED_JOB = 3;

TEST(WorkerPoolTest, EveryJobsOutputReachesTheParentAndADeadChildOnlyCostsItsJob)
{
    EXPECT_GE(ProcessorCount(), 1u);
    for (size_t parallel : {size_t {1}, size_t {3}}) {
        std::map<size_t, JobOutput> outputs;
        std::map<size_t, size_t> progress;
        JobCallbacks callbacks;
        callbacks.run = [](size_t job, JobChannel &channel) {
            std::printf("out %zu\n", job);
            std::fprintf(stderr, "err %zu\n", job);
            channel.Progress(job * 10, true);
            channel.Result("result " + std::to_string(job));
            // Killed only after reporting, so its output must still arrive. SIGKILL allows no
            // flush at exit.
            if (job == KILLED_JOB) {
                (void)raise(SIGKILL);
            }
            return static_cast<int>(job % 2);
        };
        callbacks.progress = [&](size_t job, size_t frames) { progress[job] = frames; };
        callbacks.done = [&](size_t job, JobOutput &output) { outputs[job] = output; };
        std::string error;
        ASSERT_TRUE(RunJobs(JOBS, parallel, callbacks, error)) << error;
        ASSERT_EQ(outputs.size(), JOBS);
        for (size_t job = 0; job < JOBS; ++job) {
            const JobOutput &o = outputs[job];
            EXPECT_EQ(o.out, "out " + std::to_string(job) + "\n") << parallel;
            EXPECT_EQ(o.err, "err " + std::to_string(job) + "\n") << parallel;
            EXPECT_EQ(o.result, "result " + std::to_string(job)) << parallel;
            EXPECT_EQ(progress[job], job * 10) << parallel;
            if (job == KILLED_JOB) {
                EXPECT_EQ(o.exitCode, -1);
                // Prefix check; the signal's description is left open.
                EXPECT_EQ(o.failure.rfind("stopped by signal 9 (", 0), 0u) << o.failure;
            } else {
                EXPECT_EQ(o.exitCode, static_cast<int>(job % 2));
                // Exit code 1 from an odd job is a result, not a failure.
                EXPECT_TRUE(o.failure.empty()) << o.failure;
            }
        }
    }
}

} // namespace
