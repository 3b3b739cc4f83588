/*
 * Shared test helpers: captured log lines and a realistic main-tele frame.
 */
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include <cstdint>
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

/*
 * A main (0, crop camera) to tele (2) frame, 4000 x 3000 and 3264 x 2448 sensors, centred crops, preview 1920 x 1080,
 * 640 x 480 matching images (pointers left null), calibration count 2 with the default zoom ranges, state 1 with
 * matching host ids, identity matrices, no rows.
 */
HalCamera::FovParamIn MakeMainTeleFrame();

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

/* Fills every byte of the record with `pattern`. */
void FillPattern(void *record, size_t size, uint8_t pattern);

} // namespace TreskTest

#endif // TESTS_TEST_SUPPORT_H
