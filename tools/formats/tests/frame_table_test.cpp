// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * frames.csv: what is written reads back exactly (quoted text included), a file of the first format still reads,
 * and a damaged file is refused with its line and column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/formats/frames_csv.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

// Writes rows to frames.csv, reads them back and compares them, then tries older, CRLF and damaged
// texts on the parser. One fully filled row serves three purposes: it is written, it is the
// expectation, and its printed text is what the damage test searches for and replaces. A change to
// one of its values can therefore break those search texts. The last test leaves the file format
// aside and follows a single row through scoring, summary and printing.
FrameRow SampleRow()
{
    FrameRow r;
    r.run = "main-tele-building-soft1";
    r.frame = 17;
    r.zoom = 3.26f;
    r.scene = "MAIN_TELE";
    r.rows = 1070;
    r.filtered = 703;
    r.ransaced = 626;
    r.hostInliers = 806;
    r.matrix = "soft";
    r.matrixReason = "software result usable";
    r.valid = true;
    r.offsetX = 37;
    r.offsetY = -21;
    r.hasRaw = true;
    r.rawX = 39;
    r.rawY = -20;
    r.hasTruth = true;
    r.truthX = 37.25;
    r.truthY = -22.0;
    // The distance between offset and truth: 37 - 37.25 = -0.25 and -21 + 22 = 1, about 1.03.
    r.error = std::hypot(0.25, 1.0);
    r.settled = true;
    r.pass = 1;
    r.outcome = "stored after refusal";
    r.refusal = "implausible homography";
    // Name, value, relation, limit and unit of the check. Neither number is short in decimal (the
    // limit is 0.3 as a float, widened to double), so a writer that rounds would be noticed. The
    // empty unit must survive as well.
    r.deciding = {"scale difference", 0.1 + 0.25, ">=", 0.30000001192092896, ""};
    r.dumpIndex = 41;
    r.ransacPath = "filter strict";
    r.ransacThreshold = 3.0;
    r.ransacIterations = 16;
    r.ransacMicros = 104;
    r.stageRan = true;
    // Values that a careless number format loses: 0.1 + 0.2 needs 17 digits, -0.0 has a sign that
    // == ignores, and 5e-324 is the smallest positive double.
    const double h[HOMOGRAPHY_SIZE] = {0.1 + 0.2, -0.00097304242128588782, 7.1056568462697616,      1e-300, -0.0,
                                       5e-324,    6.4583841510615166e-05,  -8.1113921486165348e-06, 1.0};
    std::memcpy(r.homo, h, sizeof(h));
    return r;
}

/* Each test's files go into a directory of its own, so that runs of the suite at once never share a path. */
class FrameTableCsvTest : public ScratchDirTest {
protected:
    FrameTableCsvTest() : ScratchDirTest("tresk-frame-table-") {}
};

TEST_F(FrameTableCsvTest, RowsReadBackBitForBit)
{
    FrameRow bare; /* nothing recorded: no zoom, truth, stage, trace or dump; the empty fields */
    bare.run = "wide,tele \"fruits\"\nsoft0"; /* a folder name with a comma, quotes and a line break */
    bare.frame = 0;
    bare.error = std::nan("");
    FrameRow unnamed; /* an empty first field once lost the comma after it */
    unnamed.frame = 5;
    const std::string path = Path("frames_roundtrip.csv");
    std::string writeError;
    // The row with the line break in its name stands in the middle, so a reader that split there
    // would spoil the row count and the row after it.
    ASSERT_TRUE(WriteCsv(path, {SampleRow(), bare, unnamed}, writeError)) << writeError;
    std::vector<FrameRow> back;
    std::string error;
    ASSERT_TRUE(ReadCsv(path, back, error)) << error;
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[2].run.empty() && back[2].frame == 5);
    const FrameRow &r = back[0];
    const FrameRow want = SampleRow();
    EXPECT_EQ(r.run, want.run);
    EXPECT_EQ(r.frame, 17);
    // Holds only if the text has enough digits to give back the same float; 3.26 has no exact
    // binary form.
    EXPECT_EQ(r.zoom, want.zoom);
    EXPECT_EQ(r.filtered, 703);
    EXPECT_EQ(r.matrixReason, want.matrixReason);
    EXPECT_EQ(r.offsetY, -21);
    EXPECT_TRUE(r.hasRaw);
    EXPECT_EQ(r.rawY, -20);
    EXPECT_TRUE(r.hasTruth);
    EXPECT_EQ(r.truthX, 37.25);
    EXPECT_EQ(r.error, want.error);
    EXPECT_TRUE(r.settled);
    EXPECT_EQ(r.pass, 1);
    EXPECT_EQ(r.outcome, want.outcome);
    EXPECT_EQ(r.refusal, want.refusal);
    EXPECT_EQ(r.deciding.name, "scale difference");
    EXPECT_EQ(r.deciding.value, want.deciding.value);
    EXPECT_EQ(r.deciding.relation, ">=");
    EXPECT_EQ(r.deciding.limit, want.deciding.limit);
    EXPECT_EQ(r.dumpIndex, 41);
    EXPECT_EQ(r.ransacPath, "filter strict");
    EXPECT_EQ(r.ransacThreshold, 3.0);
    EXPECT_EQ(r.ransacIterations, 16);
    EXPECT_EQ(r.ransacMicros, 104);
    // Bytes are compared because == would accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(r.homo, want.homo, sizeof(r.homo)), 0) << "the homography must keep its bits";
    const FrameRow &b = back[1];
    EXPECT_EQ(b.run, bare.run);
    EXPECT_TRUE(std::isnan(b.zoom));
    EXPECT_FALSE(b.hasTruth);
    EXPECT_FALSE(b.hasRaw);
    // Fields that were not recorded come back as -1, or as NaN for the real numbers, and not as 0,
    // which would read as a measured count or time.
    EXPECT_EQ(b.filtered, -1);
    EXPECT_EQ(b.ransaced, -1);
    EXPECT_EQ(b.dumpIndex, -1);
    EXPECT_EQ(b.pass, -1);
    EXPECT_EQ(b.ransacIterations, -1);
    EXPECT_EQ(b.ransacMicros, -1);
    EXPECT_TRUE(std::isnan(b.ransacThreshold));
    EXPECT_TRUE(b.deciding.name.empty());
    EXPECT_TRUE(std::isnan(b.error));
}

TEST_F(FrameTableCsvTest, RecordedNonFiniteCheckValuesStayApartFromUnrecordedOnes)
{
    FrameRow row = SampleRow();
    // An infinite value is a legitimate result of a check and must be kept, whereas an infinite
    // homography entry is refused in the damage test.
    row.deciding = {"candidate |x|", HUGE_VAL, ">=", 2147483648.0, "sensor px"};
    FrameRow nan = SampleRow();
    // Only the value changes, so the check keeps its name. That name is what separates a recorded
    // NaN from a check that was not recorded, whose name is empty.
    nan.deciding.value = std::nan("");
    const std::string path = Path("frames.csv");
    std::string writeError;
    ASSERT_TRUE(WriteCsv(path, {row, nan}, writeError)) << writeError;
    std::vector<FrameRow> back;
    std::string error;
    ASSERT_TRUE(ReadCsv(path, back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].deciding.value, HUGE_VAL);
    EXPECT_EQ(back[0].deciding.unit, "sensor px");
    EXPECT_TRUE(std::isnan(back[1].deciding.value));
    EXPECT_EQ(back[1].deciding.name, "scale difference");
}

TEST_F(FrameTableCsvTest, FileOfTheFirstFormatReads)
{
    /* As the tools wrote it before the frame trace: 28 columns, the outcome word read from the log text. */
    const std::string text =
        "run,frame,zoom_factor,scene,host_rows,filtered_pairs,ransac_inliers,host_inliers,matrix,valid,"
        "offset_x_sensor_px,offset_y_sensor_px,truth_x_sensor_px,truth_y_sensor_px,error_sensor_px,outcome,"
        "dump_frame,stage_ran,soft_h0,soft_h1,soft_h2_match_px,soft_h3,soft_h4,soft_h5_match_px,"
        "soft_h6_per_match_px,soft_h7_per_match_px,soft_h8,soft_h_bits_hex\n"
        "main-tele-building-soft0,3,3.61,MAIN_TELE,642,,,223,homo,1,36,-21,37,-22,1.4142135623730951,mean,3,0,"
        "1,0,0,0,1,0,0,0,1,3ff0000000000000 0 0 0 3ff0000000000000 0 0 0 3ff0000000000000\n";
    std::vector<FrameRow> rows;
    std::string error;
    // The file lacks the columns added later and is still accepted; their fields must then hold
    // the values for "not recorded".
    ASSERT_TRUE(ParseCsvText("first.csv", text, rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].frame, 3);
    // The old word "homo" is translated to the present one, so rows of both formats can be
    // compared by this field.
    EXPECT_EQ(rows[0].matrix, "homoMatrix");
    EXPECT_EQ(rows[0].offsetX, 36);
    EXPECT_TRUE(rows[0].outcome.empty()) << "a word scraped from the log is not a trace outcome";
    EXPECT_EQ(rows[0].pass, -1);
    EXPECT_TRUE(rows[0].ransacPath.empty());
}

TEST_F(FrameTableCsvTest, WindowsLineEndingsReadTheSame)
{
    const std::string path = Path("frames.csv");
    std::string writeError;
    ASSERT_TRUE(WriteCsv(path, {SampleRow(), SampleRow()}, writeError)) << writeError;
    std::ifstream file(path);
    std::string crlf;
    // Splitting at line feeds is right only because the sample row has no line break inside a
    // quoted field; one that had would get a CR added to its text.
    for (std::string line; std::getline(file, line);) {
        crlf += line + "\r\n";
    }
    std::vector<FrameRow> rows;
    std::string error;
    ASSERT_TRUE(ParseCsvText("crlf.csv", crlf, rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::memcmp(rows[1].homo, SampleRow().homo, sizeof(rows[1].homo)), 0);
    EXPECT_EQ(rows[1].outcome, "stored after refusal");
}

TEST_F(FrameTableCsvTest, DamagedFileNamesLineAndColumn)
{
    const std::string path = Path("frames_good.csv");
    std::string writeError;
    ASSERT_TRUE(WriteCsv(path, {SampleRow()}, writeError)) << writeError;
    std::FILE *file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // fgets stops when the buffer is full, so header and row must fit into these sizes with their
    // newline; a longer row would be cut and the cases would damage a row already broken.
    char header[1024] = {0};
    char line[2048] = {0};
    ASSERT_NE(std::fgets(header, sizeof(header), file), nullptr);
    ASSERT_NE(std::fgets(line, sizeof(line), file), nullptr);
    (void)std::fclose(file);
    const std::string good = line;
    const struct {
        const char *what;
        std::string from; /* text of the good row to replace */
        std::string to;
        const char *message;
    } cases[] = {
        {"a count that is no number", ",1070,", ",lots,", "bad.csv:2: column host_rows: \"lots\" is not an integer"},
        {"an offset beyond int", ",37,-21,", ",99999999999,-21,", "column offset_x_sensor_px"},
        {"a flag that is not 0 or 1", " usable,1,", " usable,yes,", "column valid: \"yes\" is not 0 or 1"},
        {"a homography entry that is infinite", ",7.1056568462697616,", ",inf,", "column soft_h2_match_px"},
        {"a relation that is none", ",>=,", ",=>,", "column deciding_relation: \"=>\" is not a relation"},
        {"a pass flag of 2", ",1,1,stored", ",1,2,stored", "column pass: \"2\" is not 0 or 1"},
        {"a missing field", ",filter strict,", ",", "fields instead of 43"},
        {"a carriage return inside a line", " usable,1,", " usable,1\r,", "column valid: \"1\\r\" is not 0 or 1"},
        {"a quote inside a field", ",MAIN_TELE,", ",MAIN\"TELE,", "bad.csv:2: a quote inside a field"},
        {"a quoted field that never ends", ",MAIN_TELE,", ",\"MAIN_TELE,",
         "bad.csv:3: a quoted field opened on line 2"},
    };
    for (const auto &c : cases) {
        std::string row = good;
        const size_t at = row.find(c.from);
        // Fails when the sample row no longer contains the text, instead of testing an undamaged
        // file.
        ASSERT_NE(at, std::string::npos) << c.what;
        row.replace(at, c.from.size(), c.to);
        const std::string bad = Path("bad.csv");
        std::FILE *out = std::fopen(bad.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs((std::string(header) + row).c_str(), out);
        (void)std::fclose(out);
        std::vector<FrameRow> rows;
        std::string error;
        EXPECT_FALSE(ReadCsv(bad, rows, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    std::vector<FrameRow> rows;
    std::string error;
    const std::pair<std::string, std::string> headers[] = {
        {"run,frame,zoom\n", "(unknown column \"zoom\")"},
        {"run,frame\n", "(no column zoom_factor)"},
        {"run,run\n", "(column run twice)"},
        {"", "(no header line)"},
    };
    for (const auto &h : headers) {
        EXPECT_FALSE(ParseCsvText("old.csv", h.first, rows, error));
        EXPECT_EQ(error, "old.csv:1: not a frames.csv of these tools " + h.second);
    }
}

TEST(FrameTableSummaryTest, RunWithoutSettledFramesSaysWhy)
{
    FrameRow only = SampleRow();
    // The first place in the run. The sample row says settled, yet the summary must count 0, so
    // the flag set by hand must not carry through scoring.
    only.position = 0;
    ScoreRow(only, 6.0);
    const RunSummary s = Summarise({only});
    EXPECT_EQ(s.frames, 1);
    EXPECT_EQ(s.settled, 0);
    // PrintSummary writes to a FILE, so an unnamed temporary file, which vanishes when closed,
    // captures its output.
    std::FILE *out = std::tmpfile();
    PrintSummary(out, "run", s, 6.0);
    // C requires repositioning between writing and reading the same stream; it also takes the
    // reader back to the start.
    std::rewind(out);
    char text[512] = {0};
    // Reads one line only, so the reason and the verdict must both stand on the first line.
    ASSERT_NE(std::fgets(text, sizeof(text), out), nullptr);
    (void)std::fclose(out);
    EXPECT_NE(std::string(text).find("nothing settled: 1 frame, and a frame counts only once the history has had 2"),
              std::string::npos)
        << text;
    // A run with nothing settled has no frame over the limit, but it must not count as passed.
    EXPECT_NE(std::string(text).find("FAIL"), std::string::npos) << text;
}

} // namespace
