/*
 * Host log sink of the tools and the reading of the library's per-frame log lines.
 */
#include "log_collector.h"

#include <cstdio>
#include <cstdlib>

#include "hilog/log.h"

namespace TreskTools {
namespace {

int Rank(char level)
{
    return level == 'D' ? 0 : (level == 'E' ? 2 : 1);
}

/* Rank of the lowest level echoed to standard error, or -1 when nothing is echoed. */
int EchoRank()
{
    const char *env = std::getenv("TRESK_LOG_LEVEL");
    if (env == nullptr || env[0] == '\0') {
        return -1;
    }
    return Rank(env[0]);
}

const char *const SCENE_PREFIX = "processing ";

/* The outcome of the offset step, from the most specific line present. */
std::string Outcome(const LogCollector &log)
{
    static const std::pair<const char *, const char *> RULES[] = {
        {"center error", "limits"},
        {"DoOrbMatching fail", "matcher"},
        {"offset out of range", "range"},
        {"GetCenterShift fail", "implausible"},
        {"calcOffset finish(using newest)", "newest"},
        {"calcOffset finish:", "mean"},
        {"deltaOffsetX=", "stored"},
    };
    for (const auto &rule : RULES) {
        if (log.Contains(rule.first)) {
            return rule.second;
        }
    }
    return "-";
}

} // namespace

LogCollector::LogCollector()
{
    const int echo = EchoRank();
    OHOS::HiviewDFX::SetHostLogSink([this, echo](char level, const std::string &text) {
        lines_.push_back({level, text});
        if (echo >= 0 && Rank(level) >= echo) {
            std::fprintf(stderr, "%c TreskAlgo: %s\n", level, text.c_str());
        }
    });
}

LogCollector::~LogCollector()
{
    OHOS::HiviewDFX::SetHostLogSink(nullptr);
}

bool LogCollector::Contains(const std::string &part) const
{
    for (const CollectedLine &line : lines_) {
        if (line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

long LogCollector::FindNumber(const std::string &key) const
{
    for (const CollectedLine &line : lines_) {
        const size_t at = line.text.find(key);
        if (at != std::string::npos) {
            return std::strtol(line.text.c_str() + at + key.size(), nullptr, 10);
        }
    }
    return -1;
}

FrameLog LogCollector::Parse() const
{
    FrameLog log;
    for (const CollectedLine &line : lines_) {
        if (line.text.rfind(SCENE_PREFIX, 0) == 0) {
            log.scene = line.text.substr(std::string(SCENE_PREFIX).size());
        }
    }
    log.stageRan = Contains("ransac process time elapse");
    log.filtered = static_cast<int>(FindNumber("front matchnum : "));
    log.ransaced = static_cast<int>(FindNumber("ransaced matchnum : "));
    log.softOk = static_cast<int>(FindNumber("isusesoftorb :"));
    log.outcome = Outcome(*this);
    return log;
}

} // namespace TreskTools
