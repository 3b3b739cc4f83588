// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "golden/golden_support.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <regex>

#include "hilog/log.h"
#include "testkit/bit_hash.h"

namespace GoldenTest {

void PrintMatrix(const char *label, const double *matrix)
{
    std::printf("%s", label);
    for (int i = 0; i < 9; ++i) {
        std::printf(" %s", TreskTest::Hex(matrix[i]).c_str());
    }
    std::printf("\n");
}

void PrintMask(const char *label, const unsigned char *mask, size_t size)
{
    std::printf("%s", label);
    for (size_t i = 0; i < size; ++i) {
        // Prints positions, not values: bytes 1,0,0,1 give "0 3", and an all-zero mask leaves the
        // label alone on its line.
        if (mask[i] != 0) {
            std::printf(" %zu", i);
        }
    }
    std::printf("\n");
}

std::string ReplaceAll(std::string text, const std::string &from, const std::string &to)
{
    // The search resumes after the inserted text, so a replacement containing the pattern can't
    // loop: "a" to "aa" turns "aba" into "aabaa". An empty pattern would match everywhere, hence
    // the check that leaves the text unchanged.
    for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Normalise(const std::string &text, const std::string &dumpRoot)
{
    static const std::regex elapsed("elapse [0-9]+us");
    static const std::regex stamp("ORB_(left|right|res)[0-9]{9}_");
    std::string out = ReplaceAll(text, dumpRoot, "$DUMP");
    out = std::regex_replace(out, elapsed, "elapse Nus");
    // $1 keeps the kind of file: "ORB_left123456789_" becomes "ORB_leftN_". Exactly nine digits
    // must match.
    return std::regex_replace(out, stamp, "ORB_$1N_");
}

LogEcho::LogEcho(std::string dumpRoot) : dumpRoot_(std::move(dumpRoot))
{
    // The sink captures this, so the object must stay at one address while registered.
    OHOS::HiviewDFX::SetHostLogSink([this](char level, const std::string &text) {
        std::printf("log %c %s\n", level, Normalise(text, dumpRoot_).c_str());
    });
}

LogEcho::~LogEcho()
{
    // Runs before dumpRoot_ is destroyed, so the lambda never reads a dead string.
    OHOS::HiviewDFX::SetHostLogSink(nullptr);
}

} // namespace GoldenTest
