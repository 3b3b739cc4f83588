// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Child processes for jobs: fork, in-memory files for their output, a pipe for progress, waitpid for their end.
 */
#include "tools/replay/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "tools/output/stop_signals.h"

namespace TreskTools {
namespace {

constexpr std::chrono::milliseconds PROGRESS_EVERY {100};
constexpr int POLL_MS = 100;         /* how long the parent waits for progress before it looks for ended children */
constexpr size_t READ_CHUNK = 65536; /* bytes */

/* One progress message: small enough that a pipe write of it is atomic among all children. */
struct ProgressRecord {
    uint32_t job;
    uint32_t frames;
};

/* The frames of a child's last record: it is about to exit, so the parent can wait for it at once. */
constexpr uint32_t ENDING = UINT32_MAX;

/* A running child and its three in-memory files: standard output, standard error, result. */
struct Child {
    size_t job = 0;
    int out = -1;
    int err = -1;
    int result = -1;
};

int MemoryFile(const char *name)
{
    return memfd_create(name, 0);
}

std::string ReadAll(int fd)
{
    std::string text;
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) {
        return text;
    }
    char chunk[READ_CHUNK];
    for (ssize_t got = read(fd, chunk, sizeof(chunk)); got > 0; got = read(fd, chunk, sizeof(chunk))) {
        text.append(chunk, static_cast<size_t>(got));
    }
    return text;
}

void CloseAll(const Child &c)
{
    for (int fd : {c.out, c.err, c.result}) {
        if (fd >= 0) {
            (void)close(fd);
        }
    }
}

/* In the child: its output into the in-memory files, the job, then exit without the parent's exit handlers. */
[[noreturn]] void RunChild(const Child &c, int progressWrite, int progressRead, const JobCallbacks &callbacks,
                           pid_t parent)
{
    ResetStopSignals();
    (void)prctl(PR_SET_PDEATHSIG, SIGTERM); /* a parent killed outright takes its children with it */
    if (getppid() != parent) {
        _exit(EXIT_FAILURE); /* it has gone already */
    }
    (void)close(progressRead);
    (void)dup2(c.out, STDOUT_FILENO);
    (void)dup2(c.err, STDERR_FILENO);
    (void)setvbuf(stdout, nullptr, _IOLBF, 0); /* what a job printed before a crash still reaches the parent */
    JobChannel channel(c.job, progressWrite, c.result);
    const int code = callbacks.run(c.job, channel);
    (void)std::fflush(nullptr);
    const ProgressRecord ending {static_cast<uint32_t>(c.job), ENDING};
    (void)!write(progressWrite, &ending, sizeof(ending));
    _exit(code);
}

bool Start(size_t job, int progress[2], const JobCallbacks &callbacks, std::map<pid_t, Child> &running,
           std::string &error)
{
    Child c;
    c.job = job;
    c.out = MemoryFile("job-stdout");
    c.err = MemoryFile("job-stderr");
    c.result = MemoryFile("job-result");
    if (c.out < 0 || c.err < 0 || c.result < 0) {
        error = std::string("cannot make a job's output files: ") + std::strerror(errno);
        CloseAll(c);
        return false;
    }
    (void)std::fflush(nullptr); /* else the child would write the parent's buffered output a second time */
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start a job's process: ") + std::strerror(errno);
        CloseAll(c);
        return false;
    }
    if (pid == 0) {
        RunChild(c, progress[1], progress[0], callbacks, parent);
    }
    running[pid] = c;
    return true;
}

/* Passes on the progress that has come in; the jobs about to exit are added to `ending`. */
void DrainProgress(int fd, const JobCallbacks &callbacks, std::vector<size_t> &ending)
{
    ProgressRecord records[64];
    for (ssize_t got = read(fd, records, sizeof(records)); got > 0; got = read(fd, records, sizeof(records))) {
        for (size_t i = 0; i < static_cast<size_t>(got) / sizeof(ProgressRecord); ++i) {
            if (records[i].frames == ENDING) {
                ending.push_back(records[i].job);
            } else if (callbacks.progress) {
                callbacks.progress(records[i].job, records[i].frames);
            }
        }
    }
}

JobOutput Collect(const Child &c, int status)
{
    JobOutput o;
    o.out = ReadAll(c.out);
    o.err = ReadAll(c.err);
    o.result = ReadAll(c.result);
    CloseAll(c);
    if (WIFEXITED(status)) {
        o.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        o.failure = "stopped by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    } else {
        o.failure = "ended in an unknown way";
    }
    return o;
}

void Finish(std::map<pid_t, Child>::iterator it, int status, std::map<pid_t, Child> &running,
            const JobCallbacks &callbacks)
{
    JobOutput output = Collect(it->second, status);
    const size_t job = it->second.job;
    running.erase(it);
    callbacks.done(job, output);
}

/*
 * Waits for the children that said they are ending, then collects any other that has ended: a crash, or a child
 * that exited after the pipe was last read. Everything such a child sent is in the pipe by now, so its progress is
 * passed on before its end (the end records read with it belong to children that the next rounds collect).
 */
void Reap(int progressFd, std::map<pid_t, Child> &running, const std::vector<size_t> &ending,
          const JobCallbacks &callbacks)
{
    for (size_t job : ending) {
        for (auto it = running.begin(); it != running.end(); ++it) {
            int status = 0;
            if (it->second.job == job && waitpid(it->first, &status, 0) == it->first) {
                Finish(it, status, running, callbacks);
                break;
            }
        }
    }
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) {
            return;
        }
        const auto it = running.find(pid);
        if (it != running.end()) {
            std::vector<size_t> later;
            DrainProgress(progressFd, callbacks, later);
            Finish(it, status, running, callbacks);
        }
    }
}

/* Ends every running child and waits for it; what they wrote is left unread. */
void StopAll(std::map<pid_t, Child> &running)
{
    for (const auto &child : running) {
        (void)kill(child.first, SIGTERM);
    }
    for (const auto &child : running) {
        int status = 0;
        while (waitpid(child.first, &status, 0) < 0 && errno == EINTR) {
        }
        CloseAll(child.second);
    }
    running.clear();
}

} // namespace

void JobChannel::Progress(size_t frames, bool last)
{
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - sent_ < PROGRESS_EVERY) {
        return;
    }
    sent_ = now;
    const ProgressRecord record {static_cast<uint32_t>(job_), static_cast<uint32_t>(frames)};
    (void)!write(progressFd_, &record, sizeof(record));
}

void JobChannel::Result(const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(resultFd_, text.data() + done, text.size() - done);
        if (wrote <= 0) {
            return;
        }
        done += static_cast<size_t>(wrote);
    }
}

bool RunJobs(size_t count, size_t parallel, const JobCallbacks &callbacks, std::string &error)
{
    int progress[2] = {-1, -1};
    if (pipe(progress) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    (void)fcntl(progress[0], F_SETFL, O_NONBLOCK);
    std::map<pid_t, Child> running;
    size_t next = 0;
    bool started = true;
    bool stopped = false;
    while (next < count || !running.empty()) {
        if (callbacks.stop && callbacks.stop()) {
            StopAll(running);
            error = "stopped";
            stopped = true;
            break;
        }
        while (started && next < count && running.size() < std::max<size_t>(parallel, 1)) {
            started = Start(next, progress, callbacks, running, error);
            next += started ? 1 : 0;
        }
        if (running.empty()) {
            break; /* no child could be started, and none is left to wait for */
        }
        pollfd p {progress[0], POLLIN, 0};
        (void)poll(&p, 1, POLL_MS);
        std::vector<size_t> ending;
        DrainProgress(progress[0], callbacks, ending);
        Reap(progress[0], running, ending, callbacks);
        started = true;
    }
    (void)close(progress[0]);
    (void)close(progress[1]);
    return next == count && !stopped;
}

size_t ProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<size_t>(CPU_COUNT(&set));
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<size_t>(online) : 1;
}

} // namespace TreskTools
