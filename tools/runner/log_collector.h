// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Collects the library's log lines in the tool, for display beside a frame's decision and for echoing.
 *
 * While a collector lives it is the host log sink. Lines are kept for the current frame; the lines at or above the
 * echo level are also written to standard error, each as the host log writes it ("I C02BA1/TreskAlgo: text"). No
 * tool reads a decision out of them: what a frame decided is in the frame trace (frame_runner.h).
 */
#ifndef TOOLS_RUNNER_LOG_COLLECTOR_H
#define TOOLS_RUNNER_LOG_COLLECTOR_H

#include <string>
#include <vector>

namespace TreskTools {

struct CollectedLine {
    char level; /* 'D', 'I' or 'E' */
    std::string text;
};

/* Lowest level echoed to standard error: 'D', 'I' or 'E'; NO_ECHO echoes nothing. */
constexpr char NO_ECHO = '\0';

/* The line as the host log writes it: level, log type and domain, tag, text. */
std::string FormatLogLine(char level, const std::string &text);

/* "debug", "info", "error" as an echo level; NO_ECHO for anything else. */
char EchoLevelFromName(const std::string &name);

class LogCollector {
public:
    explicit LogCollector(char echoLevel = NO_ECHO);
    ~LogCollector();
    LogCollector(const LogCollector &) = delete;
    LogCollector &operator=(const LogCollector &) = delete;

    void Clear() { lines_.clear(); }
    const std::vector<CollectedLine> &Lines() const { return lines_; }

private:
    std::vector<CollectedLine> lines_;
};

} // namespace TreskTools

#endif // TOOLS_RUNNER_LOG_COLLECTOR_H
