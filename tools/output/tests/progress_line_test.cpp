// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The progress line of a tool working through many runs: what it says, short enough for an 80-column terminal.
 */
#include <gtest/gtest.h>

#include "tools/output/progress_line.h"

using namespace TreskTools;

namespace {

TEST(BatchProgressTest, TextGivesRateAndTimeLeft)
{
    const struct {
        size_t runsDone, runs, framesDone, frames;
        double seconds;
        const char *text;
    } cases[] = {
        {0, 100, 0, 2400, 0.0, "0/100 runs, 0/2400 frames"},
        {12, 100, 800, 2400, 8.0, "12/100 runs, 800/2400 frames, 100 frames/s, 16 s left"},
        {1, 100, 100, 24000, 10.0, "1/100 runs, 100/24000 frames, 10 frames/s, 40 min left"},
        {100, 100, 2400, 2400, 24.0, "100/100 runs, 2400/2400 frames, 100 frames/s, 0 s left"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BatchProgress::Text(c.runsDone, c.runs, c.framesDone, c.frames, c.seconds), c.text);
    }
    EXPECT_EQ(BatchProgress::Text(7, 21, 4200, 12600, 2.0, "points"),
              "7/21 points, 4200/12600 frames, 2100 frames/s, 4 s left");
}

} // namespace
