// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Probes around the library as the host sees it: captured log lines, a scoped environment variable (the host
 * parameter stand-in reads the environment), a host matcher that records its calls, and a temporary directory.
 */
#ifndef TESTKIT_HOST_PROBES_H
#define TESTKIT_HOST_PROBES_H

#include <functional>
#include <string>
#include <vector>

#include "interface/fov_param.h"

namespace TreskTest {

struct LogLine {
    char level;
    std::string text;
};

/* Captures every log line (all levels) while it lives; restores standard error afterwards. */
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<LogLine> &Lines() const { return lines_; }
    /* True when some line has this level and exactly this text. */
    bool Has(char level, const std::string &text) const;
    /* True when some line's text contains `part`. */
    bool Contains(const std::string &part) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

/* Sets an environment variable for the lifetime of the object (unset when value is null). */
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string name_;
    bool hadValue_;
    std::string oldValue_;
};

/* A host matcher that counts its calls, remembers the record it was given and returns a fixed result. */
class MatcherProbe {
public:
    explicit MatcherProbe(int result) : result_(result) {}
    /* The callable refers to this probe, which must outlive every copy of it that is called. */
    std::function<int(HalCamera::FovParamIn *)> Matcher();
    int Calls() const { return calls_; }
    HalCamera::FovParamIn *LastRecord() const { return lastRecord_; }

private:
    int result_;
    int calls_ = 0;
    HalCamera::FovParamIn *lastRecord_ = nullptr;
};

/* Creates a new empty directory "<parent>/<prefix>XXXXXX" and returns its path; empty when that fails. */
std::string MakeTempDir(const std::string &parent, const std::string &prefix);
/*
 * The same below the machine's temporary directory ($TMPDIR when set, else /tmp): every test, tool run and fuzzer
 * writes only into a directory of its own, so two runs of the suite at once never share a path.
 */
std::string MakeTempDir(const std::string &prefix);

} // namespace TreskTest

#endif // TESTKIT_HOST_PROBES_H
