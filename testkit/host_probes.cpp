// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "testkit/host_probes.h"

#include <cstdlib>

#include "hilog/log.h"

namespace TreskTest {

// Lets a test observe and control the surroundings of the library. LogCapture routes host log
// lines into a vector that its queries search, ScopedEnv swaps an environment variable and puts it
// back, and MatcherProbe hands out a callback that records its use. The log sink and the
// environment are process-wide, so nested ScopedEnv objects for one name must end in reverse
// order.
LogCapture::LogCapture()
{
    OHOS::HiviewDFX::SetHostLogSink([this](char level, const std::string &text) { lines_.push_back({level, text}); });
}

LogCapture::~LogCapture()
{
    // The sink holds this object's address, so it is removed before lines_ is destroyed.
    OHOS::HiviewDFX::SetHostLogSink(nullptr);
}

bool LogCapture::Has(char level, const std::string &text) const
{
    for (const LogLine &line : lines_) {
        if (line.level == level && line.text == text) {
            return true;
        }
    }
    return false;
}

bool LogCapture::Contains(const std::string &part) const
{
    for (const LogLine &line : lines_) {
        if (line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name), hadValue_(false)
{
    const char *old = std::getenv(name);
    if (old != nullptr) {
        // Tells a variable set to an empty string from one that was not set, which the destructor
        // must unset again.
        hadValue_ = true;
        // Copies the text, because the setenv or unsetenv below may invalidate the pointer from
        // getenv.
        oldValue_ = old;
    }
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv()
{
    if (hadValue_) {
        setenv(name_.c_str(), oldValue_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::function<int(HalCamera::FovParamIn *)> MatcherProbe::Matcher()
{
    return [this](HalCamera::FovParamIn *record) {
        ++calls_;
        lastRecord_ = record;
        return result_;
    };
}

std::string MakeTempDir(const std::string &parent, const std::string &prefix)
{
    std::string pattern = parent;
    if (!pattern.empty() && pattern.back() != '/') {
        pattern += '/';
    }
    // mkdtemp needs six trailing X characters and replaces them in place, so `pattern` holds the
    // real path afterwards.
    pattern += prefix + "XXXXXX";
    return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}

std::string MakeTempDir(const std::string &prefix)
{
    const char *root = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; an empty parent would add no slash and leave the path
    // relative to `prefix` alone.
    return MakeTempDir(root != nullptr && root[0] != '\0' ? root : "/tmp", prefix);
}

} // namespace TreskTest
