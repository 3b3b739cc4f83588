// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The HTML report of a run: a page with its styles and scripts inline, and its frames' drill-down files in the
 * folder beside it (html_frame_files.h, written while the run goes on), that opens from disk in any browser without
 * network access; and an index page linking the runs of one tool invocation. Both name the library version and the
 * tool's command line.
 *
 * A run's page shows the plots (plot_svg.h): the reported and the raw offset x and y per frame against the truth
 * and its tolerance band, and with a truth the error against the inlier count and against the zoom; a table of the
 * frames; and for the frame clicked, or named in the address (report.html#frame-12), its drill-down: both matching
 * images with the host rows, the filter-kept pairs and the RANSAC inliers, the reference image's outline mapped into
 * the crop image, both image centres, the centre shift and the frame's log lines. Offsets, truth and tolerance are
 * crop camera sensor pixels; the drill-down is drawn in matching-image pixels.
 */
#ifndef TOOLS_REPORT_HTML_REPORT_H
#define TOOLS_REPORT_HTML_REPORT_H

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/formats/frame_table.h"
#include "tools/report/html_differences.h"
#include "tools/report/html_frame_files.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

/* What made the pages: the library version and the command line. */
struct ToolStamp {
    std::string version;     /* the library's identity, "tresk_algo 1.1.0-dev commit ... tuning ..." */
    std::string commandLine; /* each word as a shell reads it back; empty: not known */
};

ToolStamp ToolStampOf(int argc, const char *const *argv);

struct HtmlRun {
    std::string name;            /* the run's folder below the output folder, e.g. "main-tele-building-soft1" */
    std::string title;           /* one line saying what ran */
    double tolerance = HUGE_VAL; /* sensor px around the truth; infinite: no band and no verdict */
    std::vector<FrameRow> rows;
    std::vector<HtmlBaseline> baselines; /* what the run is set beside: a what-if's default tuning, another output */
    std::vector<std::string> unreadable; /* the run's files that could not be read or replayed, with the reason */
    std::vector<std::string> warnings;   /* what the reader should know to trust the figures (a truth left out) */
    std::string cameraPair;              /* "main-tele", ...; the index filters by it */
    std::string sourceFolder;            /* the folder of its recording; the index filters by it */
    std::string link;                    /* its page, relative to the index; empty: NAME/report.html */
};

/* True for a file a run's report writes, by its path below the run's folder: "report.html", "frames/frame-3.js". */
bool IsRunReportFile(const std::string &path);

/* The page of one run as text; it loads the drill-down files of rows[i] under stems[i] (empty or missing: none). */
std::string RunReportHtml(const HtmlRun &run, const std::vector<std::string> &stems, const ToolStamp &stamp = {});

/* Writes the run pages into OUT/<run>/report.html (files in OUT/<run>/frames/) and OUT/index.html linking them. */
class HtmlReports {
public:
    HtmlReports(std::string outDir, std::string title, ToolStamp stamp = {})
        : outDir_(std::move(outDir)), title_(std::move(title)), stamp_(std::move(stamp))
    {
    }

    /*
     * Writes the run's page, which loads the drill-down files `files` wrote into OUT/<run>/frames as the run went,
     * and lists it in the index; false, with `error` naming the file and the reason, when the page or one of those
     * files cannot be written.
     */
    bool Add(const HtmlRun &run, const FrameFileWriter &files, std::string &error);
    /* Lists a run whose page was written elsewhere (by the process that replayed it) in the index. */
    void AddEntry(const HtmlRun &run);
    /* The files and folders of the whole replay that could not be read, listed at the end of the index. */
    void SetUnreadable(std::vector<std::string> unreadable) { unreadable_ = std::move(unreadable); }
    /* Warnings about the whole replay (a session met twice), listed before the runs' own in the index. */
    void AddWarnings(const std::vector<std::string> &warnings);
    /* Writes the index of the runs added so far; false, with `error`, when it cannot be written. */
    bool WriteIndex(std::string &error) const;
    std::string IndexHtml() const;

    struct Columns; /* which columns the index has (html_index.cpp) */

private:
    /* What the index shows of a run (html_index.cpp). */
    struct Entry {
        std::string name;
        std::string title;
        std::string link; /* its page, relative to the index */
        std::string cameraPair;
        std::string sourceFolder;
        double tolerance;
        int frames;
        bool truth; /* the run had a truth, so its summary means something */
        RunSummary summary;
        TraceSummary trace;
        bool whatIf = false; /* `byDefault` holds the default tuning's figures */
        TraceSummary byDefault;
        std::vector<std::string> differences; /* per baseline: "what-if: 3 of 24 frames differ" */
    };

    static std::string IndexRow(const Entry &entry, const Columns &columns);
    std::string IndexControls(const Columns &columns) const;

    std::string outDir_;
    std::string title_;
    ToolStamp stamp_;
    std::vector<Entry> entries_;
    std::vector<FrameRow> allRows_; /* every run's, for the line over all runs */
    std::vector<std::string> unreadable_;
    std::vector<std::string> warnings_; /* the replay's, then each run's */
};

} // namespace TreskTools

#endif // TOOLS_REPORT_HTML_REPORT_H
