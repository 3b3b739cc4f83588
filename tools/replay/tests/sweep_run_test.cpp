// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The sweep's work: how runs and points are cut into jobs, and that every point (and the default tuning) replays
 * frame for frame as the command it names, the what-if replay of tresk-replay --set with the point's values.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tools/formats/frames_csv.h"
#include "tools/formats/recording_split.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/sweep_output.h"
#include "tools/replay/sweep_run.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

TEST(SweepJobsTest, EveryTuningOfEveryRunIsOneJobsAndJobsKeepTheProcessesBusy)
{
    const struct {
        size_t runs, tunings, parallel;
        size_t shares;
    } cases[] = {
        {24, 21, 2, 1},                 /* runs enough: a job replays every tuning of its run */
        {1, 21, 15, 15},                /* one run: its tunings shared out */
        {2, 5, 3, 2},    {3, 2, 15, 2}, /* never more shares than tunings */
        {0, 3, 4, 1},
    };
    for (const auto &c : cases) {
        const SweepJobs jobs(c.runs, c.tunings, c.parallel);
        EXPECT_EQ(jobs.shares, c.shares) << c.runs << " runs, " << c.tunings << " tunings";
        std::vector<std::vector<int>> seen(c.runs, std::vector<int>(c.tunings, 0));
        for (size_t job = 0; job < jobs.Count(); ++job) {
            EXPECT_LT(jobs.First(job), jobs.End(job)) << "job " << job << " has no tuning";
            for (size_t t = jobs.First(job); t < jobs.End(job); ++t) {
                ++seen[jobs.Run(job)][t];
            }
        }
        for (const std::vector<int> &run : seen) {
            EXPECT_EQ(run, std::vector<int>(c.tunings, 1)) << "each tuning of each run replayed once";
        }
    }
}

class SweepRunTest : public ScratchDirTest {
protected:
    SweepRunTest() : ScratchDirTest("tresk-sweep-test-") {}

    /* The options of a tresk-replay command line, as the tool reads them. */
    static bool Options(const std::vector<std::string> &words, ReplayOptions &opt)
    {
        std::vector<const char *> argv;
        for (const std::string &w : words) {
            argv.push_back(w.c_str());
        }
        TreskCli::ParsedArgs args;
        std::FILE *null = std::fopen("/dev/null", "w");
        const TreskCli::ParseResult parsed =
            TreskCli::ParseCommandLine(ReplayTool(), static_cast<int>(argv.size()), argv.data(), args, null, null);
        (void)std::fclose(null);
        opt.commandLine = words;
        return parsed.run && ReadReplayOptions(args, opt) == TreskCli::EXIT_OK;
    }

    /* Rows as frames.csv keeps them, the measured RANSAC time left out. */
    static std::string Comparable(std::vector<FrameRow> rows)
    {
        for (FrameRow &r : rows) {
            r.ransacMicros = -1;
        }
        return CsvText(rows);
    }
};

/*
 * A grid on top of a tuning file and a --set: the file sets one of the swept names (the sweep's value wins) and
 * another that stays; --set fixes a third.
 */
TEST_F(SweepRunTest, EachPointReplaysFrameForFrameAsTheSetCommandItNames)
{
    const std::string sim = std::string(TRESK_SIM_PATH) + " --frames 6 --combo main-tele --out " + Path("sim") +
                            " --dump " + Path("dump") + " --quiet >/dev/null";
    ASSERT_EQ(std::system(sim.c_str()), 0);
    std::ofstream(Path("base.yaml")) << "version: 1\nname: sweep-base\nsettings:\n  offset:\n    agree_count: 3\n"
                                        "  filter:\n    border_margin_px: 12\n";
    ReplayOptions opt;
    ASSERT_TRUE(Options({TRESK_REPLAY_PATH, Path("dump"), "--tuning", Path("base.yaml"), "--sweep",
                         "offset.agree_count=1:3:2", "--sweep", "ransac.strict_threshold_px=2:3:1", "--set",
                         "ransac.lenient_threshold_px=3.5", "--jobs", "3", "--out", Path("sweep"), "--quiet"},
                        opt));
    ASSERT_EQ(PointTuning(opt.sweep, 0).offset.agreeCount, 3) << "the default tuning of the sweep: the file's value";
    ASSERT_EQ(PointTuning(opt.sweep, 1).filter.borderMarginPx, 12.0);
    const RecordingTree tree = FindRecordings(Path("dump"), opt.sessionGapMs);
    ASSERT_EQ(tree.runs.size(), 2u) << "softOrbEnable 1 and 0";
    SweepRows rows;
    std::string error;
    ASSERT_TRUE(ReplaySweep(opt, tree, rows, error)) << error;
    ASSERT_TRUE(rows.complete);
    ASSERT_EQ(rows.rows.size(), 5u) << "the default tuning and a grid of 2 x 2";
    for (size_t k = 0; k < rows.rows.size(); ++k) {
        const std::string command = PointCommand(opt, k) + " >" + Path("point.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= TreskCli::EXIT_OUT_OF_TOLERANCE) << command;
        std::vector<FrameRow> theirs;
        ASSERT_TRUE(ReadCsv(Path("sweep/point-" + std::to_string(k) + "/frames.csv"), theirs, error)) << error;
        EXPECT_EQ(rows.rows[k].size(), 12u);
        EXPECT_EQ(Comparable(rows.rows[k]), Comparable(theirs)) << command;
    }
}

} // namespace
