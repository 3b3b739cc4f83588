// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host log service: formats one line per call and writes it to standard error or to a test's sink.
 */
#include "hilog/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace OHOS {
namespace HiviewDFX {
namespace {

constexpr unsigned int DOMAIN_MASK = 0xFFFFF; /* the printed domain is its low 20 bits */
constexpr size_t MAX_LINE = 4096;

HostLogSink &Sink()
{
    static HostLogSink sink;
    return sink;
}

int LevelRank(char level)
{
    switch (level) {
        case 'D':
            return 0;
        case 'I':
            return 1;
        case 'E':
            return 2;
        default:
            return 1;
    }
}

int ThresholdRank()
{
    const char *env = std::getenv("TRESK_LOG_LEVEL");
    if (env == nullptr || env[0] == '\0') {
        return LevelRank('I');
    }
    return LevelRank(env[0]);
}

char TypeLetter(LogType type)
{
    return type == LOG_CORE ? 'C' : (type == LOG_INIT ? 'I' : (type == LOG_KMSG ? 'K' : 'A'));
}

/*
 * The format attribute tells the compiler that fmt is checked at the HiLog call sites. A line below the threshold
 * with no sink installed is dropped before it is formatted, as the device's log service drops a line below its
 * level before formatting it; a sink receives every line, so it is always formatted for one.
 */
__attribute__((format(printf, 3, 0))) int Emit(char level, const HiLogLabel &label, const char *fmt, va_list args)
{
    HostLogSink &sink = Sink();
    if (!sink && LevelRank(level) < ThresholdRank()) {
        return 0;
    }
    char text[MAX_LINE];
    int length = std::vsnprintf(text, sizeof(text), fmt, args);
    if (length < 0) {
        return -1;
    }
    if (sink) {
        sink(level, text);
        return length;
    }
    std::fprintf(stderr, "%c %c%05X/%s: %s\n", level, TypeLetter(label.type), label.domain & DOMAIN_MASK,
                 label.tag != nullptr ? label.tag : "", text);
    return length;
}

} // namespace

int HiLog::Debug(const HiLogLabel &label, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int result = Emit('D', label, fmt, args);
    va_end(args);
    return result;
}

int HiLog::Info(const HiLogLabel &label, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int result = Emit('I', label, fmt, args);
    va_end(args);
    return result;
}

int HiLog::Error(const HiLogLabel &label, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int result = Emit('E', label, fmt, args);
    va_end(args);
    return result;
}

void SetHostLogSink(HostLogSink sink)
{
    Sink() = std::move(sink);
}

} // namespace HiviewDFX
} // namespace OHOS
