// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The library's log lines as the tools echo them.
 */
#include <gtest/gtest.h>

#include "tools/runner/log_collector.h"

using namespace TreskTools;

namespace {

TEST(LogEchoTest, LinesLookAsTheHostLogWritesThem)
{
    EXPECT_EQ(FormatLogLine('I', "processing MAIN_TELE"), "I C02BA1/TreskAlgo: processing MAIN_TELE");
    EXPECT_EQ(EchoLevelFromName("debug"), 'D');
    EXPECT_EQ(EchoLevelFromName("error"), 'E');
    EXPECT_EQ(EchoLevelFromName("verbose"), NO_ECHO);
}

} // namespace
