// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Summaries of rows without a truth: percentiles, held and valid counts by the trace's outcome names, refusals by
 * deciding check, offset jumps and the settling frame per run, run verdicts with a truth, and summary.json as
 * Python reads it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "algo/frame_trace.h"
#include "tools/summary/run_summary.h"
#include "tools/summary/tests/sample_rows.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

// Builds rows by hand, folds them through SummariseTrace and compares the result with figures
// worked out beforehand. Row and Refused wrap SampleRow, so the outcome text comes from
// FrameOutcomeName and follows the trace's own names. TwoRuns feeds both the counting test and the
// JSON test, so a row changed there moves the expected numbers of both. The truth tests set the
// settled flag, verdict and error on the rows themselves. The last test writes summary.json into a
// scratch directory, reads it back through Python and then runs the schema checker on it.
TEST(RunSummaryTest, PercentilesInterpolateBetweenRanks)
{
    // Four sorted values have ranks 0 to 3, so percentile 95 falls at rank 0.95 * 3 = 2.85, and 3
    // + 0.85 * (4 - 3) gives 3.85. The input is unsorted on purpose: the function has to order it
    // itself.
    const struct {
        std::vector<double> values;
        double p;
        double want;
    } cases[] = {
        {{4, 1, 3, 2}, 50, 2.5}, {{4, 1, 3, 2}, 95, 3.85}, {{4, 1, 3, 2}, 100, 4}, {{4, 1, 3, 2}, 0, 1}, {{7}, 95, 7},
        {{1, 2, 3}, 50, 2},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(Percentile(c.values, c.p), c.want, 1e-12) << c.p;
    }
    // An empty list has no rank to interpolate at. The single percentile answers NaN, and the
    // spread reports it through a count of 0.
    EXPECT_TRUE(std::isnan(Percentile({}, 50)));
    EXPECT_EQ(PercentilesOf({}).count, 0);
}

FrameRow Row(const char *run, int frame, bool valid, int x, int y, HalCamera::FrameOutcome outcome)
{
    return SampleRow(run, frame, HalCamera::FrameOutcomeName(outcome), valid, x, y);
}

FrameRow Refused(const char *run, int frame, const char *refusal, const char *check)
{
    // The frame stays valid although it was refused, because it still reports the stored offset
    // (30, 0). It therefore counts as valid and as held, and takes part in the jumps and the
    // settling of its run.
    FrameRow r = Row(run, frame, true, 30, 0, HalCamera::FrameOutcome::STORED_AFTER_REFUSAL);
    r.refusal = refusal;
    r.deciding.name = check;
    return r;
}

/* Run "a" jumps once and then stays within the band of its last offset; run "b" ends without an offset. */
std::vector<FrameRow> TwoRuns()
{
    using HalCamera::FrameOutcome;
    // The rows of the two runs are interleaved, so jumps and settling come out right only when the
    // rows are grouped by run first.
    std::vector<FrameRow> rows = {
        Row("a", 40, true, 10, 0, FrameOutcome::MEASURED_NEWEST),
        Row("b", 7, true, 5, 5, FrameOutcome::MEASURED_NEWEST),
        Row("a", 41, true, 10, 0, FrameOutcome::MEASURED_MEAN),
        Refused("a", 42, "implausible homography", "scale difference"),
        Row("a", 43, true, 31, 0, FrameOutcome::MEASURED_MEAN),
        Refused("a", 44, "centre limits", "centre offset |x|+|y|"),
        Refused("a", 45, "implausible homography", "scale difference"),
        Row("b", 8, false, 0, 0, FrameOutcome::STORED_WITHOUT_MATCHING),
    };
    // Three rows get a RANSAC time and the other five keep the default. The expected count of 3
    // and median of 200 show that untimed rows stay out of the spread.
    rows[0].ransacMicros = 100;
    rows[2].ransacMicros = 300;
    rows[4].ransacMicros = 200;
    return rows;
}

TEST(RunSummaryTest, CountsJumpsAndSettlingOfTwoRuns)
{
    const TraceSummary s = SummariseTrace(TwoRuns());
    EXPECT_EQ(s.frames, 8);
    // The one frame without an offset is frame 8 of run b.
    EXPECT_EQ(s.valid, 7);
    EXPECT_EQ(s.held, 4) << "stored after refusal and stored without matching are held";
    EXPECT_EQ(s.outcomes.at("measured mean"), 2);
    // Refused frames are grouped by refusal and deciding check together: frames 42 and 45 form one
    // group of two, frame 44 a group of one.
    ASSERT_EQ(s.refusals.size(), 2u);
    EXPECT_EQ(s.refusals[0].refusal, "implausible homography");
    EXPECT_EQ(s.refusals[0].check, "scale difference");
    EXPECT_EQ(s.refusals[0].frames, 2);
    EXPECT_EQ(s.refusals[1].check, "centre offset |x|+|y|");
    EXPECT_EQ(s.jumps.count, 5) << "five pairs of consecutive valid frames in run a, none in run b";
    // The x offsets of run a are 10, 10, 30, 31, 30, 30, which gives jumps of 0, 20, 1, 1, 0.
    // Sorted they are 0, 0, 1, 1, 20, so the median is 1 and the maximum 20.
    EXPECT_DOUBLE_EQ(s.jumps.max, 20.0);
    EXPECT_DOUBLE_EQ(s.jumps.p50, 1.0);
    EXPECT_EQ(s.ransacMicros.count, 3);
    EXPECT_DOUBLE_EQ(s.ransacMicros.p50, 200.0);
    ASSERT_EQ(s.runs.size(), 2u);
    EXPECT_EQ(s.runs[0].run, "a");
    EXPECT_TRUE(s.runs[0].settled);
    EXPECT_EQ(s.runs[0].settlingFrame, 42) << "from frame 42 on every offset is within 9 px of (30, 0)";
    // The position counts from 0 within the run, whose frames start at 40, so frame 42 is at
    // position 2.
    EXPECT_EQ(s.runs[0].settlingPosition, 2);
    // The last frame of run b has no offset, so there is no final position for the run to have
    // settled at.
    EXPECT_FALSE(s.runs[1].settled);
    EXPECT_FALSE(s.truth.present);
}

TEST(RunSummaryTest, RunPassesOnlyWhenEverySettledFramePassed)
{
    // With two frames before settling, {1, 1, 1, 0} leaves frames 2 and 3: one of two passes, so
    // the run is judged and fails. {1, 1} has verdicts but no settled frame, so it is judged
    // without passing. A verdict of -1 means none was given, and a run of those is not judged at
    // all.
    const struct {
        std::vector<int> pass; /* per frame; the first SETTLE_FRAMES are not settled */
        int judged;
        int passed;
        int passFrames; /* settled frames within the tolerance, of the settled frames with a verdict */
        int judgedFrames;
    } cases[] = {
        {{0, 0, 1, 1}, 1, 1, 2, 2}, /* a failure before settling does not count */
        {{1, 1, 1, 0}, 1, 0, 1, 2},
        {{1, 1}, 1, 0, 0, 0}, /* nothing settled */
        {{-1, -1, -1}, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        std::vector<FrameRow> rows;
        for (size_t i = 0; i < c.pass.size(); ++i) {
            FrameRow r = Row("run", static_cast<int>(i), true, 1, 1, HalCamera::FrameOutcome::MEASURED_MEAN);
            r.hasTruth = true;
            r.settled = static_cast<int>(i) >= SETTLE_FRAMES;
            r.pass = c.pass[i];
            r.error = static_cast<double>(i);
            rows.push_back(r);
        }
        const TraceSummary s = SummariseTrace(rows);
        EXPECT_TRUE(s.truth.present);
        EXPECT_EQ(s.truth.judgedRuns, c.judged);
        EXPECT_EQ(s.truth.passedRuns, c.passed);
        EXPECT_EQ(s.truth.passFrames, c.passFrames);
        EXPECT_EQ(s.truth.judgedFrames, c.judgedFrames);
        // The error spread does not depend on a verdict: {-1, -1, -1} has no judged frame, yet the
        // error of its frame 2 counts. The lower bound of 0 covers lists shorter than the settling
        // time.
        const int settled = std::max(0, static_cast<int>(c.pass.size()) - SETTLE_FRAMES);
        EXPECT_EQ(s.truth.errorSpread.count, settled) << "the errors of the settled frames alone";
    }
}

TEST(RunSummaryTest, ErrorSpreadLeavesOutSettledFramesWithoutAnOffset)
{
    std::vector<FrameRow> rows;
    for (int i = 0; i < 6; ++i) {
        FrameRow r = Row("run", i, i != 4, 1, 1, HalCamera::FrameOutcome::MEASURED_MEAN);
        r.hasTruth = true;
        r.settled = i >= SETTLE_FRAMES;
        // Frame 4 is settled but has no offset, so its error is NaN and its verdict a failure. It
        // must stay out of the spread, leaving 2, 3 and 5 with a median of 3, while still counting
        // among the four judged frames.
        r.error = r.valid ? static_cast<double>(i) : std::nan("");
        r.pass = r.valid ? 1 : 0;
        rows.push_back(r);
    }
    const TruthFigures truth = SummariseTrace(rows).truth;
    EXPECT_EQ(truth.errorSpread.count, 3) << "frames 2, 3 and 5";
    EXPECT_DOUBLE_EQ(truth.errorSpread.p50, 3.0);
    EXPECT_DOUBLE_EQ(truth.errorSpread.max, 5.0);
    EXPECT_EQ(truth.passFrames, 3);
    EXPECT_EQ(truth.judgedFrames, 4) << "the frame without an offset fails";
}

/* What a dashboard reads of a summary over several runs: the figures over all, and each run's with its recording. */
const char *const PYTHON_READER =
    "import json, sys\n"
    "s = json.load(open(sys.argv[1]))\n"
    "assert s['identity'].startswith('tresk_algo ' + s['version'] + ' commit ')\n"
    "print(s['tool'], s['scope'], s['frames'], s['held_frames'], '%.3f' % s['valid_rate'])\n"
    "for r in s['refusals']: print(r['refusal'], '|', r['check'], '|', r['frames'])\n"
    "for r in s['runs']: print(r['run'], r['camera_pair'], r['start_time'], r['frames'], r['valid_rate'],\n"
    "                          r['settling_frame'], r['settling_position'], len(r['refusals']))\n"
    "a = s['assumed']\n"
    "print(a['zoom_factor']['value'] + 1, a['preview_size']['value'], s['truth'], s['settling_frame'])\n";

class SummaryFileTest : public ScratchDirTest {
protected:
    SummaryFileTest() : ScratchDirTest("tresk-summary-") {}
};

TEST_F(SummaryFileTest, PythonReadsSummaryJson)
{
    if (!HavePython()) {
        GTEST_SKIP() << "no python3";
    }
    SummaryContext context;
    context.tool = "tresk-replay";
    context.commandLine = {"tresk-replay", "dump dir"};
    JsonValue size = JsonValue::Array();
    size.Add(JsonValue::Integer(1920)).Add(JsonValue::Integer(1080));
    context.assumed = {{"zoom_factor", JsonValue::Number(1.0), "default", -1, -1},
                       {"preview_size", size, "default", -1, -1}};
    // Run b is left out of the context on purpose. Its camera pair and start time then have to
    // appear as null, which Python prints as None.
    context.runs = {{"a", "main-tele", "phone/day1", "10:15:02.118", "replay of phone/day1", HUGE_VAL}};
    std::string error;
    ASSERT_TRUE(WriteSummaryJson(root_, context, "all runs", TwoRuns(), error)) << error;
    std::string text;
    ASSERT_TRUE(PythonPrints(PYTHON_READER, "summary.json", text));
    // The valid rate is 7 / 8 = 0.875. Adding 1 to the zoom factor in the reader proves that it
    // arrives as a number, and the result 2 rather than 2.0 shows that 1.0 is written without a
    // fraction.
    EXPECT_EQ(text, "tresk-replay all runs 8 4 0.875\n"
                    "implausible homography | scale difference | 2\n"
                    "centre limits | centre offset |x|+|y| | 1\n"
                    "a main-tele 10:15:02.118 6 1 42 2 2\n"
                    "b None None 2 0.5 None None 0\n"
                    "2 [1920, 1080] None None\n");
    // The build has to define both macros as string literals, since they are joined to their
    // neighbours at compile time. The checker's exit code is its verdict.
    const std::string check = "python3 " TRESK_SUMMARY_CHECK " " TRESK_SUMMARY_SCHEMA " " + Path("summary.json");
    EXPECT_EQ(std::system((check + " >" + Path("valid.txt")).c_str()), 0) << check;
}

} // namespace
