// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The report a run's process hands back: every field survives the trip, messages with line breaks included, and a
 * report cut short is refused rather than read as a run without frames. The one frame a pass keeps for the PNG.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/replay/replay_frames.h"
#include "tools/replay/run_report.h"

using namespace TreskTools;

namespace {

TEST(ReplayJobTest, RunReportReadsBackAsWritten)
{
    RunReport r;
    r.title = "replay of a/b (main-tele from 103015123): 2 frames";
    r.tolerance = HUGE_VAL;
    r.complete = false;
    r.reported = false;
    r.unreadable = {"a/ORB_res_0003.yuv:10: expected \"retMatrix:\"\nfound 12 3", "a: frame 4 has no ORB_left file"};
    r.assumed = {2, 1, 2, 0};
    r.rows.resize(2);
    r.rows[0].run = "b, with a comma";
    r.rows[1].frame = 7;
    r.rows[1].valid = true;
    const std::string text = EncodeRunReport(r);
    RunReport back;
    std::string error;
    ASSERT_TRUE(DecodeRunReport(text, back, error)) << error;
    EXPECT_EQ(back.title, r.title);
    EXPECT_TRUE(std::isinf(back.tolerance));
    EXPECT_FALSE(back.complete);
    EXPECT_TRUE(back.pass && !back.reported);
    EXPECT_EQ(back.unreadable, r.unreadable);
    EXPECT_EQ(back.assumed.frames + back.assumed.macroOn * 10 + back.assumed.softOrbOn * 100, 212);
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0].run, "b, with a comma");
    EXPECT_TRUE(back.rows[1].frame == 7 && back.rows[1].valid);
    EXPECT_TRUE(back.defaultRows.empty());
    EXPECT_FALSE(DecodeRunReport(text.substr(0, text.size() / 2), back, error));
}

/*
 * The row a pass keeps for the PNG, over a run's frame files in order: 'r' gives a row, 'x' is left out (unreadable
 * or not rebuilt); the frame numbers are the rows' positions among the files. -1 when no row is kept.
 */
int KeptRow(const std::string &files, int pngFrame, const std::vector<int> &numbers = {})
{
    int kept = -1;
    int rows = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i] != 'r') {
            continue;
        }
        FrameRow row;
        row.frame = numbers.empty() ? static_cast<int>(i) : numbers[static_cast<size_t>(rows)];
        if (IsPngRow(pngFrame, row, static_cast<size_t>(rows), files.size() - i - 1, kept >= 0)) {
            kept = rows;
        }
        ++rows;
    }
    return kept;
}

TEST(ReplayJobTest, APassKeepsOnlyTheRowThePngDraws)
{
    const struct {
        const char *files;
        int pngFrame;
        int kept;
    } cases[] = {
        {"r", -1, 0},          {"rr", -1, 1},         {"rrrrrrrrrr", -1, 5},
        {"rrrrrrrrr", -1, 4},  {"xrrxrrrrrr", -1, 4}, /* frames left out before the middle move it */
        {"rrrrrrrrxx", -1, 5},                        /* after it they do not: the middle of 8 rows would be row 4 */
        {"xxx", -1, -1},       {"rrxrr", 3, 2},       /* a frame number: its row */
        {"rrxrr", 2, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(KeptRow(c.files, c.pngFrame), c.kept) << c.files << " --frame " << c.pngFrame;
    }
    EXPECT_EQ(KeptRow("rrrr", 7, {5, 7, 6, 7}), 1); /* a repeated number: its first row */
}

} // namespace
