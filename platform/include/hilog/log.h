// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host stand-in for the platform log service: same names and shapes as the device's, so the library compiles
 * unchanged against either.
 *
 * Host behaviour: each line goes to standard error as "<L> <T><DDDDD>/<tag>: <text>" (L is D, I or E; T is C for
 * LOG_CORE; DDDDD the domain's low 20 bits in upper-case hex). Lines below TRESK_LOG_LEVEL (D, I or E; default I)
 * are dropped without being formatted, and such a call returns 0. A test can install a sink that receives every
 * line instead, whatever the level.
 */
#ifndef PLATFORM_HILOG_LOG_H
#define PLATFORM_HILOG_LOG_H

#include <functional>
#include <string>

typedef enum { LOG_TYPE_MIN = 0, LOG_APP = 0, LOG_INIT = 1, LOG_CORE = 3, LOG_KMSG = 4, LOG_TYPE_MAX } LogType;

namespace OHOS {
namespace HiviewDFX {

struct HiLogLabel {
    LogType type;
    unsigned int domain;
    const char *tag;
};

class HiLog final {
public:
    static int Debug(const HiLogLabel &label, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    static int Info(const HiLogLabel &label, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    static int Error(const HiLogLabel &label, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
};

/* Host only: receives level ('D', 'I', 'E') and the formatted text of every line. */
using HostLogSink = std::function<void(char level, const std::string &text)>;

/* Host only: installs a sink in place of standard error; an empty sink restores standard error. */
void SetHostLogSink(HostLogSink sink);

} // namespace HiviewDFX
} // namespace OHOS

#endif // PLATFORM_HILOG_LOG_H
