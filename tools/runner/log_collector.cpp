// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host log sink of the tools.
 */
#include "tools/runner/log_collector.h"

#include <cstdio>

#include "base/tresk_log.h"
#include "hilog/log.h"

namespace TreskTools {
namespace {

// Orders the levels debug 0, info 1, error 2; any other character ranks as info.
int Rank(char level)
{
    return level == 'D' ? 0 : (level == 'E' ? 2 : 1);
}

constexpr unsigned int PRINTED_DOMAIN_MASK = 0xFFFFF; /* the host log prints the domain's low 20 bits */

} // namespace

std::string FormatLogLine(char level, const std::string &text)
{
    // The fixed buffer holds the prefix alone. The text is appended as a string, so its length is
    // not limited by it.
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
    // With 'I' the threshold is 1, so info and error lines are echoed and debug lines are not. At
    // -1 nothing is echoed, but lines are still collected.
    const int echo = echoLevel == NO_ECHO ? -1 : Rank(echoLevel);
    OHOS::HiviewDFX::SetHostLogSink([this, echo](char level, const std::string &text) {
        lines_.push_back({level, text});
        if (echo >= 0 && Rank(level) >= echo) {
            std::fprintf(stderr, "%s\n", FormatLogLine(level, text).c_str());
        }
    });
}

LogCollector::~LogCollector()
{
    // The sink captures this, so it is removed before lines_ is destroyed.
    OHOS::HiviewDFX::SetHostLogSink(nullptr);
}

} // namespace TreskTools
