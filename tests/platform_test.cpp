// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host stand-ins: log line format and level filter, system parameters from the environment, bounded memory and
 * formatting functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/tresk_log.h"
#include "hilog/log.h"
#include "parameter.h"
#include "securec.h"
#include "test_support.h"

namespace {

using TreskTest::ScopedEnv;

// Pins exact text, return values and untouched bytes for the logging, parameter, memory and
// formatting functions the library is built on. The log cases set TRESK_LOG_LEVEL for a scope and
// compare what reaches standard error, or a sink that takes its place. Because the cases change
// the variable within one process, the threshold has to follow the environment at run time. The
// buffer cases fill memory with this pattern first, so a surviving pattern byte proves that a call
// did not write there.
constexpr uint8_t GUARD = 0xA5; /* pattern of bytes the function under test must not touch */

/* Writes one line of each level through the library's label and returns what reached standard error. */
std::string EmitAllLevels()
{
    // Googletest allows one standard error capture at a time, so a caller must have ended its own
    // before calling this.
    testing::internal::CaptureStderr();
    TRESK_LOGD("debug %d", 1);
    TRESK_LOGI("mIsUseSoft=%u", 1U);
    TRESK_LOGE("%s(), gTreskAlgo is NULL!", "Process");
    return testing::internal::GetCapturedStderr();
}

struct LevelCase {
    const char *level; /* TRESK_LOG_LEVEL, null for unset */
    // Letters of the levels that get through, in the order EmitAllLevels writes them; "IE" expands
    // to INFO_LINE followed by ERROR_LINE.
    const char *expected;
};

// These three strings mirror the arguments in EmitAllLevels, so a message changed there must
// change here too. The logger adds the newline; the formats have none.
const std::string DEBUG_LINE = "D C02BA1/TreskAlgo: debug 1\n";
const std::string INFO_LINE = "I C02BA1/TreskAlgo: mIsUseSoft=1\n";
const std::string ERROR_LINE = "E C02BA1/TreskAlgo: Process(), gTreskAlgo is NULL!\n";

TEST(HostLog, LineFormatAndLevelFilter)
{
    const LevelCase cases[] = {
        {nullptr, "IE"}, /* default threshold is Info */
        {"", "IE"},      {"D", "DIE"}, {"I", "IE"}, {"E", "E"},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.level == nullptr ? "unset" : c.level);
        ScopedEnv level("TRESK_LOG_LEVEL", c.level);
        std::string expected;
        for (const char *l = c.expected; *l != '\0'; ++l) {
            expected += (*l == 'D') ? DEBUG_LINE : ((*l == 'I') ? INFO_LINE : ERROR_LINE);
        }
        EXPECT_EQ(EmitAllLevels(), expected);
    }
}

/*
 * A line below the threshold with no sink is not formatted at all (its %n stays unwritten, the call returns 0); a
 * written line and a line for a sink are formatted whatever their level.
 */
TEST(HostLog, LineBelowThresholdWithoutSinkIsNotFormatted)
{
    struct FormatCase {
        const char *threshold;
        bool sink;
        bool formatted;
    };
    const FormatCase cases[] = {{"I", false, false}, {"D", false, true}, {"E", true, true}};
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(std::string(c.threshold) + (c.sink ? " with sink" : ""));
        ScopedEnv level("TRESK_LOG_LEVEL", c.threshold);
        testing::internal::CaptureStderr();
        // %n stores a count of zero or more, so a remaining -1 shows that formatting never ran.
        int written = -1;
        int result = 0;
        {
            // Held by pointer so that only the sink case installs a capture; the block ends it
            // before standard error is read.
            std::unique_ptr<TreskTest::LogCapture> capture =
                c.sink ? std::make_unique<TreskTest::LogCapture>() : nullptr;
            result = OHOS::HiviewDFX::HiLog::Debug(HalCamera::TRESK_LOG_LABEL, "line%n", &written);
        }
        (void)testing::internal::GetCapturedStderr();
        // Four characters of "line" precede %n, and the result is 4 as well, so prefix and newline
        // are not counted.
        EXPECT_EQ(written, c.formatted ? 4 : -1);
        EXPECT_EQ(result, c.formatted ? 4 : 0);
    }
}

TEST(HostLog, DomainIsLowTwentyBitsZeroPadded)
{
    ScopedEnv level("TRESK_LOG_LEVEL", nullptr);
    // The low twenty bits of 0xD000F01 are 0x00F01, printed as five digits with the leading zeros
    // kept.
    const OHOS::HiviewDFX::HiLogLabel label = {LOG_CORE, 0xD000F01, "Other"};
    testing::internal::CaptureStderr();
    (void)OHOS::HiviewDFX::HiLog::Info(label, "%s", "x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "I C00F01/Other: x\n");
}

TEST(HostLog, SinkReceivesEveryLevelAndNothingReachesStderr)
{
    // Threshold E would drop both lines below, so finding them in the capture shows that a sink
    // bypasses the filter.
    ScopedEnv level("TRESK_LOG_LEVEL", "E");
    testing::internal::CaptureStderr();
    {
        TreskTest::LogCapture capture;
        TRESK_LOGD("debug %d", 1);
        TRESK_LOGI("info");
        ASSERT_EQ(capture.Lines().size(), 2U);
        EXPECT_TRUE(capture.Has('D', "debug 1"));
        EXPECT_TRUE(capture.Has('I', "info"));
    }
    // Fetching the text also ends this capture, which must happen before EmitAllLevels starts
    // another.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    /* The capture restored standard error when it went away. */
    EXPECT_EQ(EmitAllLevels(), ERROR_LINE);
}

TEST(HostParameter, KeyMapsToUpperCaseEnvironmentName)
{
    ScopedEnv value("VENDOR_DEBUG_TRESK_CLOSE", "0x1");
    char buffer[16];
    // The result is the length without the terminator: 3 for "0x1", where the default "0" would
    // give 1.
    EXPECT_EQ(GetParameter("vendor.debug.tresk.close", "0", buffer, sizeof(buffer)), 3);
    EXPECT_STREQ(buffer, "0x1");
}

TEST(HostParameter, DefaultWhenUnset)
{
    // Null removes the variable for this scope, so a value set in the calling shell cannot change
    // the outcome.
    ScopedEnv value("VENDOR_DEBUG_TRESK_USESOFT", nullptr);
    char buffer[16];
    EXPECT_EQ(GetParameter("vendor.debug.tresk.usesoft", "1", buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "1");
    // With neither a value nor a default there is nothing to copy, and the call reports failure.
    EXPECT_LT(GetParameter("vendor.debug.tresk.usesoft", nullptr, buffer, sizeof(buffer)), 0);
}

TEST(HostParameter, NeverWritesPastLenAndFailsWhenValueDoesNotFit)
{
    ScopedEnv value("VENDOR_DEBUG_TRESK_DUMP", "12345");
    char buffer[16];
    /* Five characters and the terminator fill exactly six bytes. */
    std::memset(buffer, GUARD, sizeof(buffer));
    EXPECT_EQ(GetParameter("vendor.debug.tresk.dump", "0", buffer, 6), 5);
    EXPECT_STREQ(buffer, "12345");
    // Where plain char is signed, 0xA5 reads as -91 and would never equal GUARD, hence the cast.
    EXPECT_EQ(static_cast<uint8_t>(buffer[6]), GUARD);
    /* One byte short: negative result, nothing written. */
    std::memset(buffer, GUARD, sizeof(buffer));
    EXPECT_LT(GetParameter("vendor.debug.tresk.dump", "0", buffer, 5), 0);
    for (char c : buffer) {
        EXPECT_EQ(static_cast<uint8_t>(c), GUARD);
    }
    EXPECT_LT(GetParameter(nullptr, "0", buffer, sizeof(buffer)), 0);
    EXPECT_LT(GetParameter("vendor.debug.tresk.dump", "0", nullptr, sizeof(buffer)), 0);
    EXPECT_LT(GetParameter("vendor.debug.tresk.dump", "0", buffer, 0), 0);
}

TEST(HostSecurec, MemsetChecksDestination)
{
    unsigned char buffer[8];
    std::memset(buffer, GUARD, sizeof(buffer));
    EXPECT_NE(memset_s(nullptr, sizeof(buffer), 0, 1), EOK);
    EXPECT_NE(memset_s(buffer, 0, 0, 0), EOK);
    // A count above the destination size is refused outright, not cut down to the four bytes that
    // would fit.
    EXPECT_NE(memset_s(buffer, 4, 0, 5), EOK);
    EXPECT_NE(memset_s(buffer, SECUREC_MEM_MAX_LEN + 1, 0, 1), EOK);
    for (unsigned char c : buffer) {
        EXPECT_EQ(c, GUARD);
    }
    // Success clears the count, not the whole destination: bytes 0 to 3 change and byte 4 keeps
    // the pattern.
    EXPECT_EQ(memset_s(buffer, sizeof(buffer), 0, 4), EOK);
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(buffer[4], GUARD);
}

TEST(HostSecurec, MemcpyChecksDestinationSourceAndOverlap)
{
    unsigned char source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char buffer[8];
    std::memset(buffer, GUARD, sizeof(buffer));
    EXPECT_NE(memcpy_s(nullptr, sizeof(buffer), source, 1), EOK);
    EXPECT_NE(memcpy_s(buffer, 0, source, 0), EOK);
    EXPECT_NE(memcpy_s(buffer, sizeof(buffer), nullptr, 1), EOK);
    EXPECT_NE(memcpy_s(buffer, 4, source, 5), EOK);
    for (unsigned char c : buffer) {
        EXPECT_EQ(c, GUARD);
    }
    // Source bytes 0 to 3 and destination bytes 1 to 4 share three bytes. The refusal must come
    // before any copying, or source[1] would become 1.
    EXPECT_NE(memcpy_s(source + 1, 4, source, 4), EOK);
    EXPECT_EQ(source[1], 2);
    EXPECT_EQ(memcpy_s(buffer, sizeof(buffer), source, 3), EOK);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(buffer[3], GUARD);
}

TEST(HostSecurec, SprintfLeavesEmptyStringWhenOutputDoesNotFit)
{
    char buffer[8];
    /* Seven characters and the terminator fit exactly. */
    EXPECT_EQ(sprintf_s(buffer, sizeof(buffer), "%s_%03d", "ab", 7), 6);
    EXPECT_STREQ(buffer, "ab_007");
    EXPECT_EQ(sprintf_s(buffer, sizeof(buffer), "%07d", 1), 7);
    EXPECT_STREQ(buffer, "0000001");
    // Eight digits need nine bytes with the terminator. The failure empties the buffer, so the
    // earlier "0000001" does not survive.
    EXPECT_EQ(sprintf_s(buffer, sizeof(buffer), "%08d", 1), -1);
    EXPECT_STREQ(buffer, "");
    std::memset(buffer, GUARD, sizeof(buffer));
    EXPECT_EQ(sprintf_s(nullptr, sizeof(buffer), "%d", 1), -1);
    // Size zero leaves no room even for a terminator, so unlike the overflow above this failure
    // must not touch the first byte.
    EXPECT_EQ(sprintf_s(buffer, 0, "%d", 1), -1);
    EXPECT_EQ(static_cast<uint8_t>(buffer[0]), GUARD);
}

} // namespace
