// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The HTML report: escaping that keeps a log line from breaking the page, the command line as a shell reads it
 * back, the plots' record of a frame and its marks by outcome, a page whose rows link to their own drill-down and
 * whose table and scripts stay intact whatever the library's log lines hold, and the drill-down files written
 * beside the page frame by frame, without leaving an earlier report's behind, keeping no frame's pictures, and
 * stopping, page included, at the first file that cannot be written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interface/tresk_algo_identity.h"
#include "tools/report/html_frame_files.h"
#include "tools/report/html_report.h"
#include "tools/report/html_text.h"
#include "tools/report/plot_svg.h"
#include "tools/report/report_frames.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

size_t Occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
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

TEST(HtmlTextTest, CommandLinesReadBackAsTheSameWords)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--frames=24", "--frames=24"},
        {"out/run 1", "'out/run 1'"},     /* a space */
        {"it's", "'it'\\''s'"},           /* a quote inside quotes */
        {"", "''"},                       /* an empty word stays a word */
        {"a\tb", "$'a\\tb'"},             /* invisible characters as escapes */
        {"x\r'", "$'x\\r\\''"},           /* and a quote among them */
        {"caf\xc3\xa9", "'caf\xc3\xa9'"}, /* UTF-8 letters are quoted, not escaped */
        {"C:\\dir", "'C:\\dir'"},         /* a backslash alone needs only quotes */
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShellWord(c.first), c.second) << c.first;
    }
    const char *const argv[] = {"tresk-sim", "--out", "my out", "--quiet"};
    EXPECT_EQ(CommandLineText(4, argv), "tresk-sim --out 'my out' --quiet");
}

TEST(ReportFramesTest, OutcomeNamesOfTheTraceHaveTheirKind)
{
    const std::vector<std::pair<std::string, OutcomeKind>> cases = {
        {"measured newest", OutcomeKind::MEASURED},
        {"measured mean", OutcomeKind::MEASURED},
        {"stored after refusal", OutcomeKind::HELD},
        {"stored without matching", OutcomeKind::HELD},
        {"close switch", OutcomeKind::OTHER},
        {"not handled", OutcomeKind::OTHER},
        {"", OutcomeKind::OTHER},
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
    FrameRow host = soft;
    host.matrix = "homoMatrix";
    FrameRow unverified = soft; /* the software matrix without the stage's count: no inlier count to plot */
    unverified.ransaced = -1;
    FrameRow refused; /* no offset, no truth: a default error of 0 is no error */
    refused.outcome = "stored after refusal";
    const struct {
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
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " " << c.high;
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
        }
    }
}

/* Frames 10 to 14: measured, no offset, measured, held, no offset. */
std::vector<FrameRow> MixedRows()
{
    static const char *const OUTCOMES[] = {"measured newest", "stored after refusal", "measured mean",
                                           "stored after refusal", "stored after refusal"};
    std::vector<FrameRow> rows(5);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].frame = 10 + static_cast<int>(i); /* a replay keeps the device's frame numbers */
        rows[i].valid = i != 1 && i != 4;         /* the first and the last mark of a kind both count */
        rows[i].outcome = OUTCOMES[i];
        rows[i].offsetX = 36 + static_cast<int>(i);
        rows[i].offsetY = -21;
        rows[i].hasTruth = true;
        rows[i].truthX = 37.0;
        rows[i].truthY = -22.0;
        rows[i].error = rows[i].valid ? 1.5 : NAN;
        rows[i].matrix = rows[i].valid ? "soft" : "-";
        rows[i].ransaced = 100 + static_cast<int>(i);
        rows[i].rows = 200;
        rows[i].zoom = 3.0f + 0.1f * static_cast<float>(i);
    }
    return rows;
}

/* The class of the one mark of frame `index` in `svg`, or why there is not exactly one. */
std::string MarkClass(const std::string &svg, size_t index)
{
    const std::string tail = "\" data-index=\"" + std::to_string(index) + "\" d=\"M";
    const std::string head = "<path class=\"mark ";
    std::string found;
    for (size_t at = svg.find(head); at != std::string::npos; at = svg.find(head, at + 1)) {
        const size_t end = svg.find('"', at + head.size());
        if (svg.compare(end, tail.size(), tail) == 0) {
            found += (found.empty() ? "" : " and ") + svg.substr(at + head.size(), end - at - head.size());
        }
    }
    return found;
}

TEST(OffsetPlotTest, EveryFrameHasOneClickableMarkOfItsOutcome)
{
    const std::vector<FrameRow> rows = MixedRows();
    std::vector<ReportFrame> frames = ReportFramesOf(rows);
    const char *const kinds[] = {"measured", "miss", "measured", "held", "miss"};
    for (const bool axisX : {true, false}) {
        const std::string svg = OffsetPlotSvg(frames, axisX, 6.0);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(MarkClass(svg, i), kinds[i]) << i;
        }
        EXPECT_EQ(Occurrences(svg, "class=\"offset\""), 2U); /* frames 10 and 12-13: a gap breaks the line */
        EXPECT_EQ(Occurrences(svg, "class=\"band\""), 1U);
        EXPECT_EQ(Occurrences(svg, "class=\"raw\""), 0U);
        EXPECT_EQ(Occurrences(OffsetPlotSvg(frames, axisX, HUGE_VAL), "class=\"band\""), 0U);
    }
    frames[1].raw = SensorOffset {40.5, -20.0}; /* a refused frame's candidate is drawn beside its missing offset */
    /* A candidate on the offset itself would hide in its mark (a cross over a dot): drawn only where it differs. */
    frames[0].raw = SensorOffset {36.0, -21.0};
    frames[2].raw = SensorOffset {39.0, -21.0};
    const std::string x = OffsetPlotSvg(frames, true, 6.0);
    const std::string y = OffsetPlotSvg(frames, false, 6.0);
    EXPECT_EQ(Occurrences(x, "<path class=\"raw\" data-index=\"1\""), 1U);
    EXPECT_EQ(Occurrences(x, "<path class=\"raw\" data-index=\"2\""), 1U);
    EXPECT_EQ(Occurrences(x, "class=\"raw\""), 2U);
    EXPECT_EQ(Occurrences(y, "class=\"raw\""), 1U); /* frame 12's candidate is on its offset's y */
    EXPECT_NE(PlotLegendHtml(true, true).find("raw candidate before smoothing, where it differs from the offset"),
              std::string::npos);
}

TEST(OffsetPlotTest, ErrorPlotsMarkFramesThatHaveTheAxisValue)
{
    std::vector<ReportFrame> frames = ReportFramesOf(MixedRows());
    frames[2].zoom.reset(); /* a zoom that was not recorded leaves the frame out of the zoom plot only */
    const std::string byZoom = ErrorPlotSvg(frames, ErrorAxis::ZOOM, 6.0);
    const std::string byInliers = ErrorPlotSvg(frames, ErrorAxis::INLIERS, 6.0);
    EXPECT_EQ(MarkClass(byZoom, 2), "");
    EXPECT_EQ(MarkClass(byInliers, 2), "measured");
    EXPECT_EQ(MarkClass(byZoom, 3), "held");
    EXPECT_EQ(MarkClass(byZoom, 1), "miss");    /* no offset: an infinite error on the top edge */
    EXPECT_EQ(MarkClass(byInliers, 1), "miss"); /* at the host's inlier count that was refused */
    frames[1].inliers.reset();
    EXPECT_EQ(MarkClass(ErrorPlotSvg(frames, ErrorAxis::INLIERS, 6.0), 1), "");
    EXPECT_EQ(Occurrences(byZoom, "class=\"band\""), 1U);
}

HtmlRun MixedRun()
{
    HtmlRun run;
    run.name = "run<1>";
    run.tolerance = 1.0; /* below the errors of 1.5: the run fails */
    run.rows = MixedRows();
    run.rows[2].reason = "calcOffset finish: </td></tr><tr><td>";
    run.rows[1].hasRaw = true; /* a refused frame's candidate */
    run.rows[1].rawX = 40;
    run.rows[1].rawY = -20;
    return run;
}

FrameSnapshot MixedSnapshot(const FrameRow &row)
{
    FrameSnapshot snap;
    snap.present = true;
    snap.row = row;
    snap.refImage = cv::Mat(6, 8, CV_8UC1, cv::Scalar(90));
    snap.cropImage = cv::Mat(6, 8, CV_8UC1, cv::Scalar(160));
    snap.rows.first = {cv::Point2f(1.24f, 2.0f)};
    snap.rows.second = {cv::Point2f(3.0f, 4.0f)};
    snap.log = {{'I', "</script><script>alert(1)</script>"}, {'E', "<tr>"}};
    return snap;
}

/* The stems a writer gives rows with distinct frame numbers. */
std::vector<std::string> StemsOf(const HtmlRun &run)
{
    std::vector<std::string> stems;
    for (const FrameRow &row : run.rows) {
        stems.push_back("frame-" + std::to_string(row.frame));
    }
    return stems;
}

TEST(HtmlReportTest, PageKeepsTableAndScriptsIntactAndLinksEveryRow)
{
    const HtmlRun run = MixedRun();
    const char *const argv[] = {"tresk-replay", "<dump>"};
    std::vector<std::string> stems = StemsOf(run);
    stems.pop_back(); /* the last row has no drill-down */
    const std::string page = RunReportHtml(run, stems, ToolStampOf(2, argv));
    EXPECT_EQ(Occurrences(page, "<tr"), run.rows.size() + 1); /* the header row and one per frame */
    EXPECT_EQ(Occurrences(page, "<script"), Occurrences(page, "</script>"));
    EXPECT_EQ(Occurrences(page, "<script"), 3U); /* error trap, data, page script */
    for (const FrameRow &row : run.rows) {
        const std::string frame = std::to_string(row.frame);
        EXPECT_EQ(Occurrences(page, "data-frame=\"" + frame + "\""), 1U);
        EXPECT_EQ(Occurrences(page, "<a href=\"#frame-" + frame + "\">" + frame + "</a>"), 1U);
        EXPECT_EQ(Occurrences(page, "\"file\":\"frame-" + frame + "\""), &row == &run.rows.back() ? 0U : 1U);
    }
    EXPECT_EQ(Occurrences(page, "\"file\":null"), 1U);
    EXPECT_EQ(Occurrences(page, "<th title=\"crop sensor px\">raw</th>"), 1U); /* the candidate before smoothing */
    EXPECT_EQ(Occurrences(page, "<td class=\"num\">(40, -20)</td>"), 1U);
    EXPECT_EQ(Occurrences(page, " failed\""), 2U); /* the rows without an offset */
    EXPECT_EQ(Occurrences(page, "<p class=\"summary fail\">"), 1U);
    EXPECT_NE(page.find(TreskAlgoIdentity()), std::string::npos);
    EXPECT_NE(page.find("<code>tresk-replay &#39;&lt;dump&gt;&#39;</code>"), std::string::npos);
    EXPECT_EQ(Occurrences(page, "alert(1)"), 0U); /* log lines are in the drill-down files */
    EXPECT_EQ(Occurrences(page, "data:image"), 0U);
    EXPECT_EQ(Occurrences(page, "src=\"http"), 0U);
}

TEST(HtmlReportTest, DifferencesShowEveryFrameBesideItsBaselineAndLinkOnlyToTheRunsFrames)
{
    HtmlRun run = MixedRun();
    for (FrameRow &row : run.rows) {
        row.run = run.name;
    }
    std::vector<FrameRow> base = run.rows;
    base[1].outcome = "measured mean"; /* frame 11: outcome and validity */
    base[1].valid = true;
    base[2].offsetX += 3; /* frame 12: the offset moves by 3 */
    base.pop_back();      /* frame 14: only in the run */
    base.push_back(base[0]);
    base.back().frame = 20; /* only in the baseline */
    base.push_back(base[0]);
    base.back().run = "another run"; /* not paired */
    run.baselines = {{"What-if x=1 beside the default tuning", "default", "what-if", base}};
    run.unreadable = {"d/ORB_res_0009.yuv: truncated"};
    const std::string page = RunReportHtml(run, StemsOf(run));
    EXPECT_EQ(Occurrences(page, "<section id=\"differences\" class=\"differences\">"), 1U);
    EXPECT_EQ(Occurrences(page, "<tr data-diff-frame="), 6U); /* frames 10 to 14, and 20 */
    EXPECT_EQ(Occurrences(page, "<tr data-diff-frame=\"11\" class=\"changed\">"), 1U);
    EXPECT_EQ(Occurrences(page, "<tr data-diff-frame=\"13\" class=\"changed\">"), 0U);
    /* 11, 12, and the two frames of one side only */
    EXPECT_EQ(Occurrences(page, "\" class=\"changed\"><td class=\"num frame\">"), 4U);
    EXPECT_EQ(Occurrences(page, "<a href=\"#frame-20\">"), 0U); /* the run has no frame 20 to open */
    EXPECT_EQ(Occurrences(page, "<td class=\"num changed\">3.0</td>"), 1U);
    EXPECT_NE(page.find("2 of 4 frames differ"), std::string::npos);
    EXPECT_NE(page.find("<li><code>d/ORB_res_0009.yuv: truncated</code></li>"), std::string::npos);
    HtmlReports reports("unused", "runs");
    reports.AddEntry(run);
    reports.SetUnreadable(run.unreadable);
    const std::string index = reports.IndexHtml();
    EXPECT_NE(index.find("<a href=\"run&lt;1&gt;/report.html#differences\">what-if: 2 of 4 frames differ</a>"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<section id=\"unreadable\">"), std::string::npos);
    EXPECT_NE(index.find("all runs: 5 frames, valid 60.0 %"), std::string::npos);
}

TEST(HtmlReportTest, IndexHasTheColumnsItsRunsFillAndWhatItsFiltersRead)
{
    HtmlRun replayed = MixedRun();
    for (FrameRow &row : replayed.rows) {
        row.hasTruth = false; /* a device's dumps: no truth */
        row.refusal = row.outcome == "stored after refusal" ? "matcher result" : "";
        row.deciding.name = row.refusal;
    }
    replayed.rows.back().valid = true; /* held, so the run settles: frame 11 has no offset */
    replayed.tolerance = HUGE_VAL;
    replayed.cameraPair = "main-wide";
    replayed.sourceFolder = "phone1/day2";
    replayed.link = "../day2/run<1>/report.html";
    HtmlReports reports("unused", "runs");
    reports.AddEntry(replayed);
    const std::string index = reports.IndexHtml();
    EXPECT_EQ(Occurrences(index, "data-key=\"verdict\""), 0U); /* no run has a truth */
    EXPECT_EQ(Occurrences(index, "data-key=\"refusals\""), 1U);
    EXPECT_EQ(Occurrences(index, "<tr data-pair=\"main-wide\" data-folder=\"phone1/day2\" data-verdict=\"\" "
                                 "data-held=\"0.6\" data-refusals=\"[&quot;matcher result&quot;]\">"),
              1U);
    EXPECT_EQ(Occurrences(index, "<a href=\"../day2/run&lt;1&gt;/report.html\">run&lt;1&gt;</a>"), 1U);
    EXPECT_EQ(Occurrences(index, ">matcher result (matcher result) 3</td>"), 1U);
    /* frames 10 to 14, the last valid offset first at frame 12: two frames after the run's first, not "12" */
    EXPECT_EQ(Occurrences(index, "data-sort=\"2\">2 frames</td>"), 1U);
    reports.AddEntry(MixedRun());
    EXPECT_EQ(Occurrences(reports.IndexHtml(), "data-key=\"verdict\""), 1U); /* now one has */
}

TEST(HtmlReportTest, FrameDataKeepsLogLinesInsideTheScript)
{
    const HtmlRun run = MixedRun();
    const std::string script = FrameDataScript("frame-10", MixedSnapshot(run.rows[0]));
    EXPECT_EQ(script.rfind("treskFrame(\"frame-10\",{", 0), 0U);
    EXPECT_EQ(Occurrences(script, "</script>"), 0U);
    EXPECT_EQ(Occurrences(script, "\"log\":[\"I \\u003c/script\\u003e"), 1U);
    EXPECT_EQ(Occurrences(script, "\"rows\":[1.2,2,3,4]"), 1U); /* pairs in matching-image px, one decimal */
}

TEST(HtmlReportTest, ForceKnowsTheFilesOfARunsReport)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"report.html", true},
        {"frames/frame-3.js", true},
        {"frames/frame-3-12-crop.jpg", true},
        {"frames/frame-3-ref.jpg", true},
        {"frames/notes.txt", false},
        {"frames/sub/frame-3.js", false},
        {"frame-3.js", false},
        {"index.html", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsRunReportFile(c.first), c.second) << c.first;
    }
}

class HtmlFilesTest : public ScratchDirTest {
protected:
    HtmlFilesTest() : ScratchDirTest("tresk-html-test-") {}

    bool Exists(const std::string &path) const { return std::filesystem::exists(root_ + "/" + path); }
    std::string Read(const std::string &path) const
    {
        std::ifstream file(root_ + "/" + path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(HtmlFilesTest, ReportWritesEveryFramesFilesAndReplacesAnEarlierReportsOnly)
{
    const std::string frames = "run<1>/" + std::string(FRAME_FILES_DIR) + "/";
    ASSERT_TRUE(std::filesystem::create_directories(root_ + "/" + frames));
    for (const char *name : {"frame-99.js", "frame-99-ref.jpg", "frame-99-crop.jpg", "notes.txt"}) {
        std::ofstream(root_ + "/" + frames + name) << "earlier";
    }
    const HtmlRun run = MixedRun();
    FrameFileWriter files(root_ + "/" + run.name);
    EXPECT_FALSE(Exists(frames + "frame-99.js")); /* gone before the run's first frame */
    for (const FrameRow &row : run.rows) {
        files.Write(row.frame, MixedSnapshot(row));
    }
    HtmlReports reports(root_, "runs");
    std::string error;
    ASSERT_TRUE(reports.Add(run, files, error)) << error;
    ASSERT_TRUE(reports.WriteIndex(error)) << error;
    EXPECT_TRUE(Exists("index.html"));
    EXPECT_TRUE(Exists("run<1>/report.html"));
    for (const char *stem : {"frame-10", "frame-14"}) {
        for (const char *suffix : {".js", "-ref.jpg", "-crop.jpg"}) {
            EXPECT_TRUE(Exists(frames + stem + suffix)) << stem << suffix;
        }
    }
    EXPECT_FALSE(Exists(frames + "frame-99.js"));
    EXPECT_FALSE(Exists(frames + "frame-99-ref.jpg"));
    EXPECT_TRUE(Exists(frames + "notes.txt")); /* not the report's */
    const std::string index = Read("index.html");
    EXPECT_EQ(Occurrences(index, " class=\"failed\"><td class=\"run\">"), 1U);
    EXPECT_EQ(Occurrences(index, "<td class=\"verdict fail\">FAIL</td>"), 1U);
    EXPECT_EQ(Read("run<1>/report.html"), RunReportHtml(run, StemsOf(run)));
}

TEST_F(HtmlFilesTest, EachFrameGetsItsOwnFilesAndTheWriterKeepsNoPicture)
{
    std::vector<FrameRow> rows = MixedRows();
    rows[3].frame = rows[1].frame;
    FrameFileWriter files(root_ + "/run");
    for (size_t i = 0; i < rows.size(); ++i) {
        FrameSnapshot snap = MixedSnapshot(rows[i]);
        snap.present = i != 4;
        files.Write(rows[i].frame, snap);
        /* the writer holds no picture once a frame's files are written: a long run keeps one frame's at a time */
        EXPECT_EQ(snap.refImage.u->refcount, 1);
        EXPECT_EQ(snap.cropImage.u->refcount, 1);
    }
    files.Skip();
    EXPECT_TRUE(files.Ok());
    EXPECT_EQ(files.Stems(), (std::vector<std::string> {"frame-10", "frame-11", "frame-12", "frame-11-3", "", ""}));
    EXPECT_EQ(Read("run/frames/frame-11-3.js").rfind("treskFrame(\"frame-11-3\",", 0), 0U);
    EXPECT_TRUE(Exists("run/frames/frame-11-ref.jpg"));
    EXPECT_FALSE(Exists("run/frames/frame-14.js"));
}

/* A file that cannot be written is named, no later frame's are written, and neither is the page that would load them.
 */
TEST_F(HtmlFilesTest, AFrameFileThatCannotBeWrittenStopsTheDrillDownAndThePage)
{
    const HtmlRun run = MixedRun();
    ASSERT_TRUE(std::filesystem::create_directories(root_ + "/run<1>/frames/frame-11.js")); /* in the file's place */
    FrameFileWriter files(root_ + "/run<1>");
    for (const FrameRow &row : run.rows) {
        files.Write(row.frame, MixedSnapshot(row));
    }
    EXPECT_FALSE(files.Ok());
    EXPECT_EQ(files.Error(), "cannot write " + root_ + "/run<1>/frames/frame-11.js: Is a directory");
    EXPECT_EQ(files.Stems(), (std::vector<std::string> {"frame-10", "", "", "", ""}));
    EXPECT_TRUE(Exists("run<1>/frames/frame-10-crop.jpg"));
    EXPECT_FALSE(Exists("run<1>/frames/frame-12.js"));
    HtmlReports reports(root_, "runs");
    std::string error;
    EXPECT_FALSE(reports.Add(run, files, error));
    EXPECT_EQ(error, "not writing " + root_ + "/run<1>/report.html without its drill-down: " + files.Error());
    EXPECT_FALSE(Exists("run<1>/report.html"));
    EXPECT_EQ(Occurrences(reports.IndexHtml(), "report.html\">"), 0U); /* not listed */

    std::ofstream(root_ + "/plain") << "x";
    FrameFileWriter uncreatable(root_ + "/plain");
    uncreatable.Write(10, MixedSnapshot(run.rows[0]));
    EXPECT_EQ(uncreatable.Error(), root_ + "/plain/frames: cannot create the directory: Not a directory");
    EXPECT_EQ(uncreatable.Stems(), std::vector<std::string> {""});
}

} // namespace
