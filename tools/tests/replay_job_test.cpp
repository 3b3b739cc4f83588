/*
 * The report a run's process hands back: every field survives the trip, messages with line breaks included, and a
 * report cut short is refused rather than read as a run without frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "replay_job.h"

using namespace TreskTools;

namespace {

TEST(ReplayJobTest, RunReportReadsBackAsWritten)
{
    RunReport r;
    r.title = "replay of a/b (main-tele from 103015123): 2 frames";
    r.tolerance = HUGE_VAL;
    r.complete = false;
    r.frameMissing = true;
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
    EXPECT_TRUE(back.pass && back.reported && back.frameMissing);
    EXPECT_EQ(back.unreadable, r.unreadable);
    EXPECT_EQ(back.assumed.frames + back.assumed.macroOn * 10 + back.assumed.softOrbOn * 100, 212);
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0].run, "b, with a comma");
    EXPECT_TRUE(back.rows[1].frame == 7 && back.rows[1].valid);
    EXPECT_TRUE(back.defaultRows.empty());
    EXPECT_FALSE(DecodeRunReport(text.substr(0, text.size() / 2), back, error));
}

} // namespace
