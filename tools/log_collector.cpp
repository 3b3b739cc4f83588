/*
 * Host log sink of the tools and the reading of the library's per-frame log lines.
 */
#include "log_collector.h"

#include <cstdio>
#include <cstdlib>

#include "base/tresk_log.h"
#include "hilog/log.h"

namespace TreskTools {
namespace {

// Keeps the log lines that the library emits and derives one frame's facts from them by searching
// for fixed phrases. The constructor installs a sink that appends each line to lines_ and may echo
// it, and the destructor takes the sink out again. Parse reads whatever has gathered since the
// last Clear, so the caller has to clear between frames or facts of an earlier frame mix in. The
// phrases must match the library's wording exactly.
int Rank(char level)
{
    return level == 'D' ? 0 : (level == 'E' ? 2 : 1);
}

constexpr unsigned int PRINTED_DOMAIN_MASK = 0xFFFFF; /* the host log prints the domain's low 20 bits */

const char *const SCENE_PREFIX = "processing ";

/* The outcome of the offset step, from the most specific line present, and that line as its reason. */
std::string Outcome(const std::vector<CollectedLine> &lines, std::string &reason)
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
    // The rules form the outer loop, so an earlier rule wins even when its line was logged later.
    // With both "deltaOffsetX=" and "center error" present the outcome is "limits".
    for (const auto &rule : RULES) {
        for (const CollectedLine &line : lines) {
            if (line.text.find(rule.first) != std::string::npos) {
                reason = line.text;
                return rule.second;
            }
        }
    }
    // No rule matched: each error line overwrites the one before, so the last one stays as the
    // reason. Without an error line `reason` keeps the caller's value.
    for (const CollectedLine &line : lines) {
        reason = line.level == 'E' ? line.text : reason;
    }
    return "-";
}

} // namespace

std::string FormatLogLine(char level, const std::string &text)
{
    // Only the prefix is built in the fixed buffer; the text is appended as a string, so its
    // length is not limited.
    char head[64];
    std::snprintf(head, sizeof(head), "%c C%05X/%s: ", level, HalCamera::TRESK_LOG_LABEL.domain & PRINTED_DOMAIN_MASK,
                  HalCamera::TRESK_LOG_LABEL.tag);
    return head + text;
}

char EchoLevelFromName(const std::string &name)
{
    return name == "debug" ? 'D' : (name == "info" ? 'I' : (name == "error" ? 'E' : NO_ECHO));
}

LogCollector::LogCollector(char echoLevel)
{
    // -1 marks "no echo". The sink has to test for it, because each rank is above -1 and would
    // pass the level comparison.
    const int echo = echoLevel == NO_ECHO ? -1 : Rank(echoLevel);
    // The sink holds `this`, so the collector must stay at its address while installed; that is
    // why copying is deleted.
    OHOS::HiviewDFX::SetHostLogSink([this, echo](char level, const std::string &text) {
        lines_.push_back({level, text});
        if (echo >= 0 && Rank(level) >= echo) {
            std::fprintf(stderr, "%s\n", FormatLogLine(level, text).c_str());
        }
    });
}

LogCollector::~LogCollector()
{
    // Without this the sink would keep a pointer to a destroyed object.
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

// Only the first line holding the key counts. strtol skips leading blanks and stops at the first
// character that is no digit: "front matchnum : 42 of 90" gives 42. It returns 0 when no number
// follows the key, while -1 means that the key was not found.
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
        // rfind with position 0 matches only at the start of the line. The loop does not stop at a
        // match, so the last such line sets the scene.
        if (line.text.rfind(SCENE_PREFIX, 0) == 0) {
            log.scene = line.text.substr(std::string(SCENE_PREFIX).size());
        }
    }
    log.stageRan = Contains("ransac process time elapse");
    log.filtered = static_cast<int>(FindNumber("front matchnum : "));
    log.ransaced = static_cast<int>(FindNumber("ransaced matchnum : "));
    log.softOk = static_cast<int>(FindNumber("isusesoftorb :"));
    log.outcome = Outcome(lines_, log.reason);
    return log;
}

} // namespace TreskTools
