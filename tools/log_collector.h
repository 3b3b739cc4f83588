/*
 * Collects the library's log lines in the tool and reads the per-frame facts out of them.
 *
 * While a collector lives it is the host log sink. Lines are kept for the current frame; the lines at or above the
 * echo level are also written to standard error, each as the host log writes it ("I C02BA1/TreskAlgo: text").
 */
#ifndef TOOLS_LOG_COLLECTOR_H
#define TOOLS_LOG_COLLECTOR_H

#include <string>
#include <vector>

namespace TreskTools {

struct CollectedLine {
    char level; /* 'D', 'I' or 'E' */
    std::string text;
};

/* What one frame's log lines tell; -1 where the line did not appear. */
struct FrameLog {
    std::string scene;     /* "MAIN_TELE", ... from "processing ..." */
    bool stageRan = false; /* the RANSAC stage ran ("ransac process time elapse") */
    int filtered = -1;     /* pairs after the filter chain ("front matchnum") */
    int ransaced = -1;     /* RANSAC inliers ("ransaced matchnum") */
    int softOk = -1;       /* the software homography may be used ("isusesoftorb"); set only when an offset ran */
    std::string outcome;   /* how the offset came about: newest, mean, stored, implausible, limits, matcher, ... */
    std::string reason;    /* the line the outcome was read from; without an outcome the frame's last error line */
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
    /* The first integer after `key` in some line, or -1. */
    long FindNumber(const std::string &key) const;
    bool Contains(const std::string &part) const;
    FrameLog Parse() const;

private:
    std::vector<CollectedLine> lines_;
};

} // namespace TreskTools

#endif // TOOLS_LOG_COLLECTOR_H
