// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Differences between two sets of rows: what counts as a changed outcome, check and offset, how frames pair, the
 * summary and its JSON, and the refusal of a baseline whose runs or frames do not match.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/summary/run_diff.h"
#include "tools/summary/tests/sample_rows.h"

using namespace TreskTools;

namespace {

// Checks run comparison on small hand-built rows whose expected results can be worked out by hand.
// One test passes single-row pairs through DiffRuns and looks at the flags of each frame. Another
// follows two runs from DiffRuns through SummariseDiffs to the text of DiffJson, so a change in
// pairing shows up in the later counts too. The last one compares the messages of PairingProblem
// word for word.
TEST(RunDiffTest, EachFrameSaysWhatChanged)
{
    // The flags are independent: a different refusing check sets only `check`, while a newly
    // refused frame sets all three. The moved distance is Euclidean: from (38, -22) to (41, -18)
    // is 3 and 4 pixels per axis, so 5.
    const struct {
        const char *what;
        FrameRow baseline;
        FrameRow changed;
        bool outcome;
        bool check;
        bool offset;
        double moved; /* NaN: not both valid */
    } cases[] = {
        {"same", SampleRow("r", 1, "measured mean", true, 38, -22), SampleRow("r", 1, "measured mean", true, 38, -22),
         false, false, false, 0.0},
        {"offset moves", SampleRow("r", 1, "measured mean", true, 38, -22),
         SampleRow("r", 1, "measured mean", true, 41, -18), false, false, true, 5.0},
        {"refused now", SampleRow("r", 1, "measured mean", true, 38, -22),
         SampleRow("r", 1, "stored after refusal", false, 0, 0, "too few agreeing entries", "agreeing entries"), true,
         true, true, NAN},
        {"another check refuses",
         SampleRow("r", 1, "stored after refusal", true, 38, -22, "implausible homography", "scale difference"),
         SampleRow("r", 1, "stored after refusal", true, 38, -22, "implausible homography", "host points"), false, true,
         false, 0.0},
        {"no outcome recorded: validity decides", SampleRow("r", 1, "", true, 38, -22),
         SampleRow("r", 1, "", false, 0, 0), true, false, true, NAN},
    };
    for (const auto &c : cases) {
        const std::vector<RunDiff> diffs = DiffRuns({c.baseline}, {c.changed});
        // ASSERT leaves the test at once, which keeps the indexing below from reading an empty
        // vector.
        ASSERT_EQ(diffs.size(), 1u);
        ASSERT_EQ(diffs[0].frames.size(), 1u);
        const FrameDiff &d = diffs[0].frames[0];
        EXPECT_TRUE(d.Paired()) << c.what;
        EXPECT_EQ(d.outcome, c.outcome) << c.what;
        EXPECT_EQ(d.check, c.check) << c.what;
        EXPECT_EQ(d.offset, c.offset) << c.what;
        // NaN never equals itself, so an expected NaN has to be tested with isnan. The other
        // distances, 0 and 5, are exact in a double and can be compared with ==.
        EXPECT_TRUE(std::isnan(c.moved) ? std::isnan(d.moved) : d.moved == c.moved) << c.what;
    }
}

TEST(RunDiffTest, FramesPairByDumpFrameWhenBothKnowItAndTheSummaryCountsThem)
{
    /* A simulator run: sweep frames 0 to 2, dumped as 24 to 26; its frame 1 was not dumped. */
    std::vector<FrameRow> sim = {
        SampleRow("a", 0, "measured newest", true, 38, -22),
        SampleRow("a", 1, "stored after refusal", true, 38, -22, "matcher result", "matcher result"),
        SampleRow("a", 2, "measured mean", true, 38, -21)};
    // The baseline numbers its frames 0 to 2 and the replay uses 24 and 26, so only these indices
    // can link the rows; -1 means the frame has no dump.
    sim[0].dumpIndex = 24;
    sim[1].dumpIndex = -1;
    sim[2].dumpIndex = 26;
    const std::vector<FrameRow> replay = {SampleRow("a", 24, "measured newest", true, 38, -22),
                                          SampleRow("a", 26, "measured newest", true, 35, -17),
                                          SampleRow("b", 3, "measured mean", true, 1, 1)};
    const std::vector<RunDiff> diffs = DiffRuns(sim, replay);
    // Run b exists only in the replay and still gets its own RunDiff, after run a.
    ASSERT_EQ(diffs.size(), 2u);
    EXPECT_TRUE(diffs[0].byDumpFrame);
    // Sweep frame 0 pairs with 24 and frame 2 with 26; the undumped frame 1 gets no entry. A pair
    // carries the dump frame's number.
    ASSERT_EQ(diffs[0].frames.size(), 2u);
    EXPECT_EQ(diffs[0].frames[1].frame, 26);
    const DiffSummary s = SummariseDiffs(diffs);
    EXPECT_EQ(s.paired, 2);
    EXPECT_EQ(s.onlyChanged, 1); /* run b */
    // Frame 26 changed both its outcome and its offset but counts once here; frame 24 is the same
    // on both sides.
    EXPECT_EQ(s.differing, 1);
    EXPECT_EQ(s.outcome, 1);
    EXPECT_EQ(s.moved.count, 2);
    // From (38, -21) to (35, -17) is 3 and 4 pixels, so 5. The unmoved frame 24 adds a distance of
    // 0, which is why the count is 2.
    EXPECT_EQ(s.moved.max, 5.0);
    ASSERT_EQ(s.changes.size(), 1u);
    EXPECT_EQ(s.changes[0].from + " -> " + s.changes[0].to, "measured mean -> measured newest");
    const std::string json = DiffJson("sim/frames.csv", s).Text();
    EXPECT_NE(json.find("\"frames_differing\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"from\": \"measured mean\""), std::string::npos) << json;
    /* Without dump frames on the baseline, frame numbers pair. */
    sim[0].dumpIndex = -1;
    sim[2].dumpIndex = -1;
    EXPECT_FALSE(DiffRuns(sim, replay)[0].byDumpFrame);
}

TEST(RunDiffTest, BaselineOfOtherRunsIsRefusedNamingWhatDidNotMatch)
{
    const std::vector<FrameRow> other = {SampleRow("main-tele-building-soft1", 0, "measured newest", true, 1, 1),
                                         SampleRow("main-tele-building-soft1", 1, "measured mean", true, 1, 1)};
    // One shared frame is enough to pair: {1, 2} against the baseline's 0 and 1 meets at frame 1.
    // An unknown run name is reported with the names the baseline does have, and a known run
    // without overlap with both frame ranges.
    const struct {
        std::vector<RunFrames> runs;
        const char *problem; /* empty: they pair */
    } cases[] = {
        {{{"main-tele-building-soft1", {1, 2}}}, ""},
        {{{"main-wide-building-soft1", {0, 1}}},
         "o.csv: no run named main-wide-building-soft1 (it has main-tele-building-soft1)"},
        {{{"main-tele-building-soft1", {24, 25}}},
         "o.csv: run main-tele-building-soft1 has no frame in common: frames 24 to 25 here, 0 to 1 there"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PairingProblem(c.runs, other, "o.csv"), c.problem);
    }
    // A baseline without rows has no names to list, so the bracketed part says so instead.
    EXPECT_EQ(PairingProblem({{"x", {0}}}, {}, "empty.csv"), "empty.csv: no run named x (it has no runs)");
}

} // namespace
