/*
 * The HTML report's text: escaping that keeps a log line from breaking the page, Base64 of the embedded images,
 * the plot's tick values, one clickable mark per frame in the offset plots, and a page whose table and scripts
 * stay intact whatever the library's log lines hold, and the plots' record of a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "html_report.h"
#include "html_text.h"
#include "offset_plot_svg.h"
#include "report_frames.h"

using namespace TreskTools;

namespace {

// Feeds the report's building blocks with awkward input and compares the text they return, from
// Base64 and escaping up to the whole page. Occurrences counts fragments in the generated SVG and
// HTML, so the plot and page tests check structure without a parser. MixedRows supplies the same
// five frames to both of them, and their expected counts follow from which of its frames are
// valid. The remaining tests cover how a row becomes a plot record and where the axis ticks fall.
size_t Occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    // The search resumes behind the match, so overlapping matches count once. The part must not be
    // empty, since the search would then never advance.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(HtmlTextTest, Base64MatchesTheStandardVectors)
{
    // The lengths 1 to 6 cover each remainder modulo 3 and so each padding: "f" ends in two equal
    // signs, "fo" in one and "foo" in none. The bytes FF FE check values above 127 and the
    // character for 63.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Base64(std::vector<uint8_t>(c.first.begin(), c.first.end())), c.second) << c.first;
    }
}

TEST(HtmlTextTest, EscapingKeepsMarkupOutOfTextAndScripts)
{
    const std::vector<std::pair<std::string, std::string>> html = {
        {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
        {"plain 1/128 px", "plain 1/128 px"},
    };
    for (const auto &c : html) {
        EXPECT_EQ(EscapeHtml(c.first), c.second);
    }
    const std::vector<std::pair<std::string, std::string>> json = {
        {"</script>", "\"\\u003c/script\\u003e\""}, /* cannot end the data element */
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""}, /* quote and backslash */
        {"a\nb\tc", "\"a\\u000ab\\u0009c\""},       /* control characters */
        {"\xc2\xb1 6 px", "\"\xc2\xb1 6 px\""},     /* UTF-8 passes through */
    };
    for (const auto &c : json) {
        EXPECT_EQ(JsonString(c.first), c.second);
    }
}

TEST(HtmlTextTest, JsonNumbersAreShortAndNeverInvalid)
{
    // -0.04 rounds to zero at one decimal and must not come out as "-0". 319.96 rounds up to 320.0
    // and loses its trailing zero. JSON has no NaN or infinity, so both become null.
    const struct {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {2.0, 1, "2"},      {37.5, 2, "37.5"}, {-22.0, 0, "-22"},     {-0.04, 1, "0"},
        {319.96, 1, "320"}, {NAN, 2, "null"},  {HUGE_VAL, 2, "null"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JsonNumber(c.value, c.decimals), c.text) << c.value;
    }
}

TEST(HtmlTextTest, ImagesBecomeJpegDataUris)
{
    const cv::Mat grey(6, 8, CV_8UC1, cv::Scalar(128));
    EXPECT_EQ(JpegDataUri(grey, 80).rfind("data:image/jpeg;base64,/9j/", 0), 0U); /* JPEG starts FF D8 FF */
    // An empty image yields an empty string, which a caller can tell from a data URI.
    EXPECT_EQ(JpegDataUri(cv::Mat(), 80), "");
}

TEST(ReportFramesTest, OutcomeNamesOfTheLogAndOfTheTraceHaveTheirKind)
{
    // The names come in two vocabularies, short ones from the log and longer ones from the trace,
    // and both have to lead to the same kind. A name that means neither measured nor held falls
    // under OTHER.
    const std::vector<std::pair<std::string, OutcomeKind>> cases = {
        {"newest", OutcomeKind::MEASURED},
        {"mean", OutcomeKind::MEASURED},
        {"measured newest", OutcomeKind::MEASURED},
        {"measured mean", OutcomeKind::MEASURED},
        {"stored", OutcomeKind::HELD},
        {"implausible", OutcomeKind::HELD},
        {"limits", OutcomeKind::HELD},
        {"matcher", OutcomeKind::HELD},
        {"range", OutcomeKind::HELD},
        {"stored after refusal", OutcomeKind::HELD},
        {"stored without matching", OutcomeKind::HELD},
        {"close switch", OutcomeKind::OTHER},
        {"not handled", OutcomeKind::OTHER},
        {"-", OutcomeKind::OTHER},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OutcomeKindOf(c.first), c.second) << c.first;
    }
}

TEST(ReportFramesTest, RecordTakesOnlyWhatTheRowHolds)
{
    FrameRow soft;
    soft.matrix = "soft";
    soft.ransaced = 470;
    soft.hostInliers = 772;
    soft.valid = true;
    soft.offsetX = 35;
    soft.offsetY = -22;
    soft.hasTruth = true;
    soft.error = 2.0;
    // Both counts stay in the copy and only the matrix differs, so the matrix alone decides the
    // plotted count: 470 from the stage for "soft", 772 from the host for "homo".
    FrameRow host = soft;
    host.matrix = "homo";
    FrameRow unverified = soft; /* the software matrix without the stage's count: no inlier count to plot */
    unverified.ransaced = -1;
    FrameRow refused; /* no offset, no truth: a default error of 0 is no error */
    refused.outcome = "limits";
    const struct {
        // A reference, so the rows above have to outlive the table.
        const FrameRow &row;
        std::optional<int> inliers;
        bool reported;
        std::optional<double> error;
    } cases[] = {
        {soft, 470, true, 2.0},
        {host, 772, true, 2.0},
        {unverified, std::nullopt, true, 2.0},
        {refused, std::nullopt, false, std::nullopt},
    };
    for (const auto &c : cases) {
        const ReportFrame f = ReportFrameOf(c.row, 3);
        EXPECT_EQ(f.index, 3U);
        EXPECT_EQ(f.inliers, c.inliers) << c.row.matrix;
        EXPECT_EQ(f.reported.has_value(), c.reported) << c.row.matrix;
        EXPECT_EQ(f.error, c.error) << c.row.matrix;
        EXPECT_FALSE(f.raw.has_value()); /* the row does not carry the raw candidate */
    }
}

TEST(OffsetPlotTest, TicksAreRoundAndCoverTheRange)
{
    // The range divided by the count gives a raw step that is brought to a round one: 13 / 5 = 2.6
    // becomes 5, and the first multiple inside -28 to -15 is -25. Equal ends give a single tick,
    // while a reversed range or a NaN gives none.
    const struct {
        double low;
        double high;
        int count;
        std::vector<double> ticks;
    } cases[] = {
        {0.0, 10.0, 5, {0, 2, 4, 6, 8, 10}},
        {-28.0, -15.0, 5, {-25, -20, -15}},
        {0.0, 23.0, 12, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}},
        {-0.3, 0.3, 3, {-0.2, 0, 0.2}},
        {5.0, 5.0, 5, {5}},
        {1.0, 0.0, 5, {}},
        {NAN, 1.0, 5, {}},
    };
    for (const auto &c : cases) {
        const std::vector<double> ticks = NiceTicks(c.low, c.high, c.count);
        // Stops on a different length, because the loop below indexes both lists with the same i.
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " " << c.high;
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Ticks such as -0.2 have no exact binary form, so a small tolerance is needed.
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
        }
    }
}

std::vector<FrameRow> MixedRows()
{
    std::vector<FrameRow> rows(5);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].frame = 10 + static_cast<int>(i); /* a replay keeps the device's frame numbers */
        rows[i].valid = i != 1 && i != 4;         /* the first and the last mark of a kind both count */
        rows[i].offsetX = 36 + static_cast<int>(i);
        rows[i].offsetY = -21;
        rows[i].hasTruth = true;
        rows[i].truthX = 37.0;
        rows[i].truthY = -22.0;
    }
    return rows;
}

TEST(OffsetPlotTest, EveryFrameHasOneClickableMark)
{
    const std::vector<FrameRow> rows = MixedRows();
    for (const bool axisX : {true, false}) {
        const std::string svg = OffsetPlotSvg(rows, axisX, 6.0);
        for (size_t i = 0; i < rows.size(); ++i) {
            // The mark carries the index of the row, 0 to 4, and not the frame number, 10 to 14.
            // The closing quote in the pattern keeps index 1 from matching 10.
            EXPECT_EQ(Occurrences(svg, "data-index=\"" + std::to_string(i) + "\""), 1U) << i;
        }
        // Rows 1 and 4 have no offset. They still get a mark, so that those frames can be clicked
        // as well.
        EXPECT_EQ(Occurrences(svg, "class=\"miss\""), 2U);
        EXPECT_EQ(Occurrences(svg, "class=\"offset\""), 2U); /* frames 10 and 12-13: a gap breaks the line */
        EXPECT_EQ(Occurrences(svg, "class=\"band\""), 1U);
        // An infinite tolerance has no edges to draw, so the band is left out.
        EXPECT_EQ(Occurrences(OffsetPlotSvg(rows, axisX, HUGE_VAL), "class=\"band\""), 0U);
    }
}

TEST(HtmlReportTest, LogLinesWithMarkupLeaveTableAndScriptsIntact)
{
    HtmlRun run;
    run.name = "run<1>";
    run.rows = MixedRows();
    // Markup placed in a table cell, where unescaped text would close the row and open another
    // one.
    run.rows[2].reason = "calcOffset finish: </td></tr><tr><td>";
    for (const FrameRow &row : run.rows) {
        FrameSnapshot snap;
        snap.present = true;
        snap.row = row;
        snap.refImage = cv::Mat(6, 8, CV_8UC1, cv::Scalar(90));
        snap.cropImage = cv::Mat(6, 8, CV_8UC1, cv::Scalar(160));
        snap.rows.first = {cv::Point2f(1.25f, 2.0f)};
        snap.rows.second = {cv::Point2f(3.0f, 4.0f)};
        // Log lines that would end the data script early or add a table row if they reached the
        // page as they are.
        snap.log = {{'I', "</script><script>alert(1)</script>"}, {'E', "<tr>"}};
        run.frames.push_back(snap);
    }
    const std::string page = RunReportHtml(run);
    // Five frames and the header make 6. An unescaped "<tr" from the reason or the log would raise
    // the count.
    EXPECT_EQ(Occurrences(page, "<tr"), run.rows.size() + 1); /* the header row and one per frame */
    EXPECT_EQ(Occurrences(page, "<script"), Occurrences(page, "</script>"));
    EXPECT_EQ(Occurrences(page, "<script"), 3U); /* error trap, data, page script */
    // One view entry per frame shows that the data still holds all five snapshots after the
    // escaping.
    EXPECT_EQ(Occurrences(page, "\"view\":{"), run.rows.size());
    // No image is loaded over the network, so the page can be opened offline.
    EXPECT_EQ(Occurrences(page, "src=\"http"), 0U);
}

} // namespace
