// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * tresk_report_sample: the HTML report of a long synthetic run, written in a second without running the library,
 * so that the test command can time how fast the page of a long run opens in a browser; with --runs N, instead, the
 * index of a corpus of N synthetic replayed runs (with their pages), whose filters the test command checks.
 *
 * The frames have the shape of a main-tele simulator run: a zoom sweep, offsets near the truth with every outcome
 * (mostly measured, some held after a refusal, a few without an offset), the reason and twenty log lines of each,
 * and a drill-down for every frame. The middle frame, which the page opens first, has a real frame's pairs
 * (1000 host rows, 650 kept, 500 inliers) on 640 x 480 images; the others small images and a few pairs.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tools/report/html_report.h"

using namespace TreskTools;

namespace {

constexpr int DEFAULT_FRAMES = 1000;
constexpr int MAX_RUNS = 100000;
constexpr int CORPUS_FRAMES = 24; /* frames of each run of the corpus, as a zoom session of a second */
constexpr int REFUSED_SHARE = 7;  /* run k refuses (k % REFUSED_SHARE) of its frames */
constexpr int MAX_FRAMES = 100000;
constexpr double TOLERANCE = 6.0; /* crop sensor px, as for main-tele */
constexpr double TRUTH_X = 37.0;
constexpr double TRUTH_Y = -22.0;
constexpr float FIRST_ZOOM = 2.95f;
constexpr float LAST_ZOOM = 4.5f;
constexpr int HELD_EVERY = 37;    /* frames between refusals answered with the stored offset */
constexpr int REFUSED_EVERY = 53; /* frames between refusals without an offset */
constexpr int LOG_LINES = 20;
constexpr int SMALL_SIDE = 48; /* px of the small images */
constexpr int FULL_WIDTH = 640;
constexpr int FULL_HEIGHT = 480;
constexpr int FEW_PAIRS = 20;
constexpr int HOST_ROWS = 1000;
constexpr int KEPT_PAIRS = 650;
constexpr int INLIERS = 500;
constexpr int PATTERN = 7; /* a wobble of the offsets, in frames */
constexpr int SHIFT_X = 8; /* matching-image px between a pair's two points */
constexpr int SHIFT_Y = -5;
constexpr int SPREAD_X = 37; /* steps that scatter the synthetic points over an image */
constexpr int SPREAD_Y = 91;
/* The match windows of a main-tele frame, sensor px. */
const ScalerCropRegion CROP_WINDOW = {1488, 1184, 1072, 600};
const ScalerCropRegion REF_WINDOW = {328, 492, 2608, 1464};

const TreskCli::ToolInfo TOOL = {
    "tresk_report_sample",
    "DIR [options]",
    "Writes DIR/sample-run/report.html and its drill-down files for a synthetic run of N frames, without\n"
    "running the library, to time how fast the page of a long run opens.",
    {
        {"frames", TreskCli::ValueKind::INT, "N", "frames of the run (1000)", 1, MAX_FRAMES},
        {"runs", TreskCli::ValueKind::INT, "N", "instead: DIR/index.html of N replayed runs of 24 frames", 1, MAX_RUNS},
    },
    1,
    1,
    "DIR",
};

/* The corpus: camera pairs, device folders and refusals that its runs take in turn. */
const char *const PAIRS[] = {"main-tele", "main-wide", "wide-tele"};
const char *const FOLDERS[] = {"phone1/day1", "phone1/day2", "phone2/day1", "phone2/day2", "phone3/day1"};
const char *const REFUSALS[][2] = {{"too few agreeing entries", "agreeing entries"},
                                   {"implausible homography", "scale difference"},
                                   {"matcher result", "matcher result"},
                                   {"lone candidate with too few points", "host points"}};

FrameRow SampleRow(int i, int frames)
{
    FrameRow row;
    row.run = "sample-run";
    row.frame = i;
    row.position = i;
    row.zoom = FIRST_ZOOM + (LAST_ZOOM - FIRST_ZOOM) * static_cast<float>(i) / static_cast<float>(frames);
    row.scene = "MAIN_TELE";
    row.rows = HOST_ROWS;
    row.filtered = KEPT_PAIRS;
    row.ransaced = INLIERS - i % PATTERN;
    row.hostInliers = KEPT_PAIRS + i % PATTERN;
    row.matrix = "soft";
    row.valid = i % REFUSED_EVERY != REFUSED_EVERY - 1;
    row.offsetX = static_cast<int>(TRUTH_X) + i % PATTERN / 3 - 1;
    row.offsetY = static_cast<int>(TRUTH_Y) + i % 2;
    row.hasTruth = true;
    row.truthX = TRUTH_X;
    row.truthY = TRUTH_Y;
    row.error = row.valid ? std::hypot(row.offsetX - TRUTH_X, row.offsetY - TRUTH_Y) : NAN;
    row.outcome = !row.valid ? "stored after refusal"
                             : (i % HELD_EVERY == HELD_EVERY - 1 ? "stored after refusal" : "measured mean");
    row.reason = row.valid ? "mean of 3 agreeing entries (of 6, at least 2)" : "matcher result: matcher result 7 != 0";
    row.hasRaw = row.valid;
    row.rawX = row.offsetX + i % 3 - 1;
    row.rawY = row.offsetY;
    return row;
}

PointPairs Pairs(int count, int width, int height)
{
    PointPairs set;
    for (int k = 0; k < count; ++k) {
        const float x = static_cast<float>((k * SPREAD_X) % width);
        const float y = static_cast<float>((k * SPREAD_Y) % height);
        set.first.emplace_back(x, y);
        set.second.emplace_back(x + SHIFT_X, y + SHIFT_Y);
    }
    return set;
}

FrameSnapshot SampleSnapshot(const FrameRow &row, bool full)
{
    FrameSnapshot snap;
    snap.present = true;
    snap.row = row;
    const int w = full ? FULL_WIDTH : SMALL_SIDE;
    const int h = full ? FULL_HEIGHT : SMALL_SIDE;
    snap.refImage = cv::Mat(h, w, CV_8UC1, cv::Scalar(110));
    snap.cropImage = cv::Mat(h, w, CV_8UC1, cv::Scalar(140));
    snap.rows = Pairs(full ? HOST_ROWS : FEW_PAIRS, w, h);
    snap.filtered = Pairs(full ? KEPT_PAIRS : FEW_PAIRS, w, h);
    snap.inliers = Pairs(full ? INLIERS : FEW_PAIRS, w, h);
    snap.hasHomography = true;
    snap.homography = cv::Matx33d(1, 0, SHIFT_X, 0, 1, SHIFT_Y, 0, 0, 1);
    snap.cropWindow = CROP_WINDOW;
    snap.refWindow = REF_WINDOW;
    for (int k = 0; k < LOG_LINES; ++k) {
        snap.log.push_back({'I', "sample log line " + std::to_string(k) + " of frame " + std::to_string(row.frame)});
    }
    return snap;
}

/* Frame i of corpus run k: held after a refusal on some frames, the refusal varying with the run. */
FrameRow CorpusRow(int k, int i, const std::string &name)
{
    FrameRow row = SampleRow(i, CORPUS_FRAMES);
    row.run = name;
    row.frame = k * CORPUS_FRAMES + i; /* the dump counter goes on from run to run, as on a device */
    row.zoom = NAN;
    row.hasTruth = false;
    row.error = NAN;
    row.valid = true;
    const bool refused = i >= CORPUS_FRAMES - k % REFUSED_SHARE && i > 0;
    row.outcome = refused ? "stored after refusal" : "measured mean";
    const auto &refusal = REFUSALS[(k / 2 + i) % (sizeof(REFUSALS) / sizeof(REFUSALS[0]))];
    row.refusal = refused ? refusal[0] : "";
    row.deciding.name = refused ? refusal[1] : "";
    return row;
}

/* N runs of 24 frames, replayed and beside a what-if's default tuning, their pages and the index over them. */
bool WriteCorpus(const std::string &outDir, int runs, const ToolStamp &stamp, std::string &error)
{
    HtmlReports reports(outDir, "tresk_report_sample corpus", stamp);
    for (int k = 0; k < runs; ++k) {
        HtmlRun run;
        run.cameraPair = PAIRS[k % 3];
        run.sourceFolder = FOLDERS[(k / 3) % (sizeof(FOLDERS) / sizeof(FOLDERS[0]))];
        run.name = std::string("phone-") + run.cameraPair + "-" + std::to_string(100000 + k) + ".000";
        run.title = "replay of " + run.sourceFolder + " (" + run.cameraPair + "): 24 frames";
        std::vector<FrameRow> byDefault;
        for (int i = 0; i < CORPUS_FRAMES; ++i) {
            run.rows.push_back(CorpusRow(k, i, run.name));
            byDefault.push_back(CorpusRow(k + 1, i, run.name)); /* the default tuning refuses one frame more */
            byDefault.back().frame = run.rows.back().frame;
        }
        run.baselines.push_back({"What-if beside the default tuning", DEFAULT_TUNING_LABEL, "what-if", byDefault});
        FrameFileWriter files(outDir + "/" + run.name);
        for (size_t i = 0; i < run.rows.size(); ++i) {
            files.Skip();
        }
        if (!reports.Add(run, files, error)) {
            return false;
        }
    }
    return reports.WriteIndex(error);
}

} // namespace

int main(int argc, char **argv)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    if (!parsed.run) {
        return parsed.exitCode;
    }
    std::string error;
    if (args.Has("runs")) {
        if (!WriteCorpus(args.Positional()[0], args.Int("runs", 1), ToolStampOf(argc, argv), error)) {
            std::fprintf(stderr, "%s: %s\n", TOOL.name, error.c_str());
            return TreskCli::EXIT_UNWRITABLE;
        }
        return TreskCli::EXIT_OK;
    }
    const int frames = args.Int("frames", DEFAULT_FRAMES);
    HtmlRun run;
    run.name = "sample-run";
    run.title = "a synthetic run of " + std::to_string(frames) + " frames";
    run.tolerance = TOLERANCE;
    const std::string outDir = args.Positional()[0];
    FrameFileWriter files(outDir + "/" + run.name);
    for (int i = 0; i < frames; ++i) {
        run.rows.push_back(SampleRow(i, frames));
        files.Write(run.rows.back().frame, SampleSnapshot(run.rows.back(), i == frames / 2));
    }
    HtmlReports reports(outDir, "tresk_report_sample", ToolStampOf(argc, argv));
    if (!reports.Add(run, files, error) || !reports.WriteIndex(error)) {
        std::fprintf(stderr, "%s: %s\n", TOOL.name, error.c_str());
        return TreskCli::EXIT_UNWRITABLE;
    }
    return TreskCli::EXIT_OK;
}
