// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Splitting a folder tree of dump files into runs, from the names alone: the order of a folder's frames (across
 * midnight too), the rules that start a run, the gaps within one, and the names the runs get.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/formats/recording_split.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

// Feeds constructed frames to the splitting code and checks the runs that come out. The table
// tests work in memory: Frame builds a record from a stamp, a counter and two camera ids, and
// lists of such records go through SplitFrames, CounterGaps and OrderFrames. The tree tests
// instead create empty dump files in a scratch directory with Dump and let FindRecordings scan it,
// so names on disk decide the result. SplitFrames expects its frames in recording order, the order
// OrderFrames establishes.
constexpr int32_t MAIN = 0;
constexpr int32_t WIDE = 1;
constexpr int32_t TELE = 2;
// The longest pause that still belongs to a run: 2000 ms exactly does not split, 2001 ms does.
constexpr int64_t GAP_MS = 2000;

/* A frame as its names give it; `files` says which of left, right and res exist ("lrx": all three). */
DumpFrameFiles Frame(const char *stamp, int32_t counter, int32_t crop, int32_t ref, const char *files = "lrx")
{
    DumpFrameFiles f;
    f.stamp = stamp;
    f.counter = counter;
    const std::string have = files;
    f.have[0] = have.find('l') != std::string::npos;
    f.have[1] = have.find('r') != std::string::npos;
    f.have[2] = have.find('x') != std::string::npos;
    // The left file carries the reference camera, the right and res files the crop camera, the
    // same assignment Dump writes into its file names. The ids are set even for a file marked
    // absent, so a test passes -1 for a camera that no name gives.
    f.names[0].physicalId = ref;
    f.names[1].physicalId = crop;
    f.names[2].physicalId = crop;
    return f;
}

TEST(RecordingSplitTest, StampsAreTimesOfDay)
{
    // The digits are HHMMSSmmm: 103015123 is 10:30:15.123, or 37815123 ms after midnight. A wrong
    // length, a non-digit or a field out of range gives -1, which no valid stamp can yield.
    const struct {
        const char *stamp;
        int64_t millis;
    } cases[] = {
        {"000000000", 0},        {"103015123", ((10 * 60 + 30) * 60 + 15) * 1000 + 123},
        {"235959999", 86399999}, {"240000000", -1}, /* hour 24 */
        {"106000000", -1},                          /* minute 60 */
        {"10301512", -1},                           /* eight digits */
        {"10301512x", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StampMillis(c.stamp), c.millis) << c.stamp;
    }
}

TEST(RecordingSplitTest, PairsAreNamedAsTheSimulatorsCombinations)
{
    EXPECT_EQ(PairName(MAIN, TELE), "main-tele");
    // The order of the arguments does not matter: wide with main is still "main-wide". An id
    // without a name of its own becomes "cam" plus the number, and -1 becomes "unknown".
    EXPECT_EQ(PairName(WIDE, MAIN), "main-wide");
    EXPECT_EQ(PairName(WIDE, TELE), "wide-tele");
    EXPECT_EQ(PairName(7, -1), "cam7-unknown");
}

TEST(RecordingSplitTest, EachRuleStartsARunAndACounterJumpDoesNot)
{
    const struct {
        const char *what;
        std::vector<DumpFrameFiles> frames; /* in recording order */
        // Each split holds the index of a run's first frame and the rule that started it. Frame 0
        // starts a run by the FOLDER rule in every case.
        std::vector<FrameSplit> splits;
    } cases[] = {
        {"one session, counter jump is a gap",
         {Frame("100000000", 3, MAIN, TELE), Frame("100000100", 4, MAIN, TELE), Frame("100000300", 9, MAIN, TELE)},
         {{0, RunStart::FOLDER}}},
        {"camera pair changes",
         {Frame("100000000", 3, MAIN, TELE), Frame("100000100", 4, WIDE, MAIN), Frame("100000200", 5, WIDE, MAIN)},
         {{0, RunStart::FOLDER}, {1, RunStart::CAMERA_PAIR}}},
        {"only the reference camera changes",
         {Frame("100000000", 3, WIDE, MAIN), Frame("100000100", 4, WIDE, TELE)},
         {{0, RunStart::FOLDER}, {1, RunStart::CAMERA_PAIR}}},
        {"counter goes back: a new process",
         {Frame("100000000", 40, MAIN, TELE), Frame("100000500", 0, MAIN, TELE), Frame("100000600", 1, MAIN, TELE)},
         {{0, RunStart::FOLDER}, {1, RunStart::COUNTER_BACK}}},
        {"counter repeats",
         {Frame("100000000", 7, MAIN, TELE), Frame("100000100", 7, MAIN, TELE)},
         {{0, RunStart::FOLDER}, {1, RunStart::COUNTER_BACK}}},
        {"pause just above the gap",
         {Frame("100000000", 1, MAIN, TELE), Frame("100002001", 2, MAIN, TELE)},
         {{0, RunStart::FOLDER}, {1, RunStart::TIME_GAP}}},
        {"pause of exactly the gap",
         {Frame("100000000", 1, MAIN, TELE), Frame("100002000", 2, MAIN, TELE)},
         {{0, RunStart::FOLDER}}},
        {"pause across midnight",
         {Frame("235959500", 1, MAIN, TELE), Frame("000000100", 2, MAIN, TELE)},
         {{0, RunStart::FOLDER}}},
        {"a frame without its left file keeps the pair",
         {Frame("100000000", 1, MAIN, TELE), Frame("100000100", 2, MAIN, -1, "rx"), Frame("100000200", 3, MAIN, TELE)},
         {{0, RunStart::FOLDER}}},
        {"pair change wins over counter and time",
         {Frame("100000000", 9, MAIN, TELE), Frame("110000000", 0, WIDE, TELE)},
         {{0, RunStart::FOLDER}, {1, RunStart::CAMERA_PAIR}}},
    };
    // The midnight case goes from 86399500 ms to 100 ms; with a day of 86400000 ms added that is a
    // pause of 600 ms, below the limit. In the last case pair, counter and time all call for a
    // split at frame 1, and only the pair change is reported.
    for (const auto &c : cases) {
        const std::vector<FrameSplit> splits = SplitFrames(c.frames, GAP_MS);
        // Must hold before the loop, which indexes both lists with the same i.
        ASSERT_EQ(splits.size(), c.splits.size()) << c.what;
        for (size_t i = 0; i < splits.size(); ++i) {
            EXPECT_EQ(splits[i].first, c.splits[i].first) << c.what;
            EXPECT_EQ(splits[i].start, c.splits[i].start) << c.what << ": " << RunStartText(splits[i].start);
        }
    }
    /* Without the time rule (a simulated sweep) a long pause is no split. */
    EXPECT_EQ(SplitFrames({Frame("100000000", 1, MAIN, TELE), Frame("110000000", 2, MAIN, TELE)}, -1).size(), 1u);
    // Uses the first case, so that one must stay first in the table. Its counters are 3, 4 and 9:
    // 3 to 4 is consecutive, and 4 to 9 is the single gap.
    const std::vector<CounterGap> gaps = CounterGaps(cases[0].frames);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_TRUE(gaps[0].before == 4 && gaps[0].after == 9);
}

TEST(RecordingSplitTest, FramesAreOrderedByTimeAlsoAcrossMidnight)
{
    // Sorting by stamp alone would give 11, 12, 10 in the midnight case. The opposite mistake is
    // covered too: the six hours between 09:00 and 15:00 must not be taken for a passage of
    // midnight, which would give 20, 1.
    const struct {
        const char *what;
        std::vector<DumpFrameFiles> frames;
        std::vector<int32_t> counters; /* in the order expected */
    } cases[] = {
        {"by time, then counter",
         {Frame("100000200", 5, MAIN, TELE), Frame("100000100", 4, MAIN, TELE), Frame("100000100", 3, MAIN, TELE)},
         {3, 4, 5}},
        {"across midnight",
         {Frame("000000400", 12, MAIN, TELE), Frame("235959900", 10, MAIN, TELE), Frame("000000100", 11, MAIN, TELE)},
         {10, 11, 12}},
        {"a morning and an afternoon stay in that order",
         {Frame("150000000", 20, MAIN, TELE), Frame("090000000", 1, MAIN, TELE)},
         {1, 20}},
    };
    // Taken by value because OrderFrames sorts in place and the table is const.
    for (auto c : cases) {
        OrderFrames(c.frames);
        std::vector<int32_t> counters;
        for (const DumpFrameFiles &f : c.frames) {
            counters.push_back(f.counter);
        }
        EXPECT_EQ(counters, c.counters) << c.what;
    }
}

class RecordingTreeTest : public ScratchDirTest {
protected:
    RecordingTreeTest() : ScratchDirTest("tresk-split-test-") {}

    /* The three (empty) files of one frame in `dir` below the root: only their names matter here. */
    void Dump(const std::string &dir, const char *stamp, int counter, int crop, int ref)
    {
        // An empty `dir` leaves just the root with a trailing slash, so the files land in the root
        // itself. A directory that already exists is no error, which lets several frames share
        // one.
        const std::string path = root_ + "/" + dir;
        std::filesystem::create_directories(path);
        char c[8];
        std::snprintf(c, sizeof(c), "%04d", counter);
        const std::string head = std::string(stamp) + "_" + c + "_480x640x";
        // Each temporary stream creates its file and closes it at the end of the statement, so the
        // files exist before the scan. Frame 0 of sim-run gives
        // ORB_left100000000_0000_480x640x2_0000x0000x3264x2448.yuv.
        std::ofstream(path + "/ORB_left" + head + std::to_string(ref) + "_0000x0000x3264x2448.yuv");
        std::ofstream(path + "/ORB_right" + head + std::to_string(crop) + "_0996x0936x2008x1128x3000x4000.yuv");
        std::ofstream(path + "/ORB_res" + head + std::to_string(crop) + "_0000x0304x3264x1840.yuv");
    }
};

TEST_F(RecordingTreeTest, FoldersAtAnyDepthSplitIntoNamedRuns)
{
    Dump("phone/day1", "100000000", 0, MAIN, TELE); /* one session of main-tele, then main-wide, then a new process */
    Dump("phone/day1", "100000100", 1, MAIN, TELE);
    Dump("phone/day1", "100000200", 2, WIDE, MAIN);
    // Five minutes later and with the counter back from 2 to 0, so two rules apply; the expected
    // reason is the counter, which therefore ranks above the pause.
    Dump("phone/day1", "100500000", 0, WIDE, MAIN);
    Dump("sim-run", "100000000", 0, MAIN, TELE); /* a simulated sweep: slow frames are no pause */
    Dump("sim-run", "100009000", 1, MAIN, TELE);
    // With this .args file beside the folder, the 9 s between its two frames, far above GAP_MS,
    // must not split them.
    std::ofstream(root_ + "/sim-run.args") << "--truth 37,-22\n--combo main-tele\n";
    // A folder whose name starts with a dot is passed over: it adds neither a run nor a problem.
    Dump(".hidden", "100000000", 0, MAIN, TELE);
    std::ofstream(root_ + "/phone/day1/notes.txt") << "not a frame";
    const RecordingTree tree = FindRecordings(root_, GAP_MS);
    EXPECT_TRUE(tree.problems.empty());
    ASSERT_EQ(tree.runs.size(), 4u);
    // Path parts are joined with '-'. The three runs of day1 also get their camera pair and the
    // time of their first frame, 100000200 becoming 100000.200, while sim-run, with a single run,
    // keeps the folder name alone.
    const struct {
        const char *name;
        RunStart start;
        size_t frames;
    } expected[] = {
        {"phone-day1-main-tele-100000.000", RunStart::FOLDER, 2},
        {"phone-day1-main-wide-100000.200", RunStart::CAMERA_PAIR, 1},
        {"phone-day1-main-wide-100500.000", RunStart::COUNTER_BACK, 1},
        {"sim-run", RunStart::FOLDER, 2},
    };
    for (size_t i = 0; i < tree.runs.size(); ++i) {
        EXPECT_EQ(tree.runs[i].name, expected[i].name);
        EXPECT_EQ(tree.runs[i].start, expected[i].start) << expected[i].name;
        EXPECT_EQ(tree.runs[i].frames.size(), expected[i].frames) << expected[i].name;
    }
    // A file that is no frame is listed with the first run of its folder and not repeated in the
    // next.
    EXPECT_EQ(tree.runs[0].ignored, std::vector<std::string> {"notes.txt"});
    EXPECT_TRUE(tree.runs[1].ignored.empty());
}

TEST_F(RecordingTreeTest, RootWithDumpsIsNamedAfterItselfAndNamesStayUnique)
{
    Dump("", "100000000", 0, MAIN, TELE);
    Dump("a-b", "100000000", 0, MAIN, TELE);
    // a/b flattens to "a-b", the name the folder a-b already has, so the later of the two gets
    // "-2".
    Dump("a/b", "100000000", 0, MAIN, TELE);
    const RecordingTree tree = FindRecordings(root_ + "/", GAP_MS);
    ASSERT_EQ(tree.runs.size(), 3u);
    // Taken from root_ without the slash passed above: filename() of a path that ends in a slash
    // is empty.
    EXPECT_EQ(tree.runs[0].name, std::filesystem::path(root_).filename().string());
    EXPECT_EQ(tree.runs[1].name, "a-b");
    EXPECT_EQ(tree.runs[2].name, "a-b-2");
}

} // namespace
