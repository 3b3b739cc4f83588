/*
 * frames.csv: what is written reads back exactly, and a damaged file is refused with its line and column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_table.h"
#include "testkit/host_probes.h"

using namespace TreskTools;

namespace {

// Writes rows with WriteCsv and reads them back through ReadCsv or ParseCsvText, comparing the
// homography by its bits. SampleRow supplies a fully filled row whose values are chosen to be hard
// to keep in text, and the damage test depends on its exact field texts. The fixture gives the CSV
// tests a directory that lasts for one test. The summary test at the end works on a row in memory
// and needs no such directory.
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
    r.valid = true;
    r.offsetX = 37;
    r.offsetY = -21;
    r.hasTruth = true;
    r.truthX = 37.25;
    r.truthY = -22.0;
    // The distance between the offset (37, -21) and the truth (37.25, -22) set above, about 1.03
    // px.
    r.error = std::hypot(0.25, 1.0);
    r.outcome = "mean";
    r.dumpIndex = 41;
    r.stageRan = true;
    // Values that a careless text format would lose: 0.1 + 0.2 differs from 0.3 in its last bits,
    // -0.0 has a sign, and 1e-300 and 5e-324 would become 0 with a fixed number of decimals.
    const double h[HOMOGRAPHY_SIZE] = {0.1 + 0.2, -0.00097304242128588782, 7.1056568462697616,      1e-300, -0.0,
                                       5e-324,    6.4583841510615166e-05,  -8.1113921486165348e-06, 1.0};
    std::memcpy(r.homo, h, sizeof(h));
    return r;
}

/* Each test's files go into a directory of its own, so that runs of the suite at once never share a path. */
class FrameTableCsvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = TreskTest::MakeTempDir("tresk-frame-table-");
        // A fatal failure in SetUp keeps the test body from running, so no file is written to a
        // path that starts at the root directory.
        ASSERT_FALSE(dir_.empty());
    }

    void TearDown() override
    {
        // The overload with an error code does not throw, so a failed removal cannot change the
        // result of the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string TempPath(const char *name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

TEST_F(FrameTableCsvTest, RowsReadBackBitForBit)
{
    FrameRow bare; /* no truth, no stage, no dump: the empty fields */
    bare.run = "wide-tele-fruits-soft0";
    bare.frame = 0;
    bare.error = std::nan("");
    const std::string path = TempPath("frames_roundtrip.csv");
    ASSERT_TRUE(WriteCsv(path, {SampleRow(), bare}));
    std::vector<FrameRow> back;
    std::string error;
    ASSERT_TRUE(ReadCsv(path, back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    const FrameRow &r = back[0];
    const FrameRow want = SampleRow();
    EXPECT_EQ(r.run, want.run);
    EXPECT_EQ(r.frame, 17);
    // Exact equality is intended, since the text has to carry enough digits to restore the same
    // float.
    EXPECT_EQ(r.zoom, want.zoom);
    EXPECT_EQ(r.filtered, 703);
    EXPECT_EQ(r.offsetY, -21);
    EXPECT_TRUE(r.hasTruth);
    EXPECT_EQ(r.truthX, 37.25);
    EXPECT_EQ(r.error, want.error);
    EXPECT_EQ(r.dumpIndex, 41);
    // Comparing with == would accept 0.0 for -0.0, so the bytes are compared.
    EXPECT_EQ(std::memcmp(r.homo, want.homo, sizeof(r.homo)), 0) << "the homography must keep its bits";
    EXPECT_FALSE(back[1].hasTruth);
    // Counts that were not set are -1 in memory, and the reader has to give -1 back rather than 0,
    // which would be a real count.
    EXPECT_EQ(back[1].filtered, -1);
    EXPECT_EQ(back[1].ransaced, -1);
    EXPECT_EQ(back[1].dumpIndex, -1);
    EXPECT_TRUE(std::isnan(back[1].error));
}

TEST_F(FrameTableCsvTest, WindowsLineEndingsReadTheSame)
{
    const std::string path = TempPath("frames.csv");
    ASSERT_TRUE(WriteCsv(path, {SampleRow(), SampleRow()}));
    std::ifstream file(path);
    std::string crlf;
    // getline drops the newline, so each line gets a carriage return and a newline in its place.
    // Parsing from memory avoids any translation of line endings by the file layer.
    for (std::string line; std::getline(file, line);) {
        crlf += line + "\r\n";
    }
    std::vector<FrameRow> rows;
    std::string error;
    ASSERT_TRUE(ParseCsvText("crlf.csv", crlf, rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::memcmp(rows[1].homo, SampleRow().homo, sizeof(rows[1].homo)), 0);
    EXPECT_EQ(rows[1].outcome, "mean");
}

TEST_F(FrameTableCsvTest, DamagedFileNamesLineAndColumn)
{
    const std::string path = TempPath("frames_good.csv");
    ASSERT_TRUE(WriteCsv(path, {SampleRow()}));
    std::FILE *file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char header[1024] = {0};
    char line[2048] = {0};
    // Both buffers must hold a whole line with its newline. A longer header would be cut, and its
    // rest would be taken for the data row.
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
        {"a flag that is not 0 or 1", ",soft,1,", ",soft,yes,", "column valid: \"yes\" is not 0 or 1"},
        {"a homography entry that is infinite", ",7.1056568462697616,", ",inf,", "column soft_h2_match_px"},
        {"a missing field", ",mean,", ",", "fields instead of 28"},
        {"a carriage return inside a line", ",soft,1,", ",soft,1\r,", "column valid: \"1\\r\" is not 0 or 1"},
    };
    for (const auto &c : cases) {
        std::string row = good;
        const size_t at = row.find(c.from);
        // If SampleRow or the number format changes, the text to replace may no longer occur.
        // Stopping here prevents a replace at npos, which would throw.
        ASSERT_NE(at, std::string::npos) << c.what;
        row.replace(at, c.from.size(), c.to);
        const std::string bad = TempPath("bad.csv");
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
    EXPECT_FALSE(ParseCsvText("old.csv", "run,frame,zoom\n", rows, error));
    EXPECT_EQ(error.rfind("old.csv:1: not a frames.csv", 0), 0u) << error;
}

TEST(FrameTableSummaryTest, RunWithoutSettledFramesSaysWhy)
{
    FrameRow only = SampleRow();
    // Position 0 is the first frame of a run, when the history is still too short for the frame to
    // count as settled.
    only.position = 0;
    const RunSummary s = Summarise({only});
    EXPECT_EQ(s.frames, 1);
    EXPECT_EQ(s.settled, 0);
    std::FILE *out = std::tmpfile();
    PrintSummary(out, "run", s, 6.0);
    // The stream was just written to, so it has to be repositioned before it can be read.
    std::rewind(out);
    char text[512] = {0};
    ASSERT_NE(std::fgets(text, sizeof(text), out), nullptr);
    (void)std::fclose(out);
    EXPECT_NE(std::string(text).find("nothing settled: 1 frame, and a frame counts only once the history has had 2"),
              std::string::npos)
        << text;
    // The error of about 1.03 px lies within the tolerance of 6.0, yet the run fails because
    // nothing settled that could be judged.
    EXPECT_NE(std::string(text).find("FAIL"), std::string::npos) << text;
}

} // namespace
