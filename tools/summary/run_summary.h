// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * What a tuning engineer reads of a run without knowing the truth, from the per-frame rows: how many frames gave
 * an offset and how many held the stored one, the outcomes, which checks refused, how much the reported offset
 * jumps from frame to frame, from which frame it stays put, and the RANSAC stage's times. The functions take any
 * set of rows, so the same code summarises one run, all runs of a tool invocation, or the runs of a comparison.
 *
 * Offsets and jumps are crop camera sensor pixels, times microseconds. Percentiles interpolate linearly between
 * the two nearest ranks (the default of most statistics packages), so p50 is the usual median.
 */
#ifndef TOOLS_SUMMARY_RUN_SUMMARY_H
#define TOOLS_SUMMARY_RUN_SUMMARY_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "tools/formats/frame_table.h"
#include "tools/formats/json_writer.h"

namespace TreskTools {

/*
 * A run has settled at the first frame from which on every frame reports a valid offset within this distance, per
 * axis, of the run's last reported offset: the library's own agreement distance (sensor pixels).
 */
constexpr int64_t SETTLING_BAND_SENSOR_PX = HalCamera::DEFAULT_TUNING.offset.agreeDistancePx;

struct Percentiles {
    int count = 0; /* values summarised; the figures are NaN without any */
    double p50 = 0.0;
    double p95 = 0.0;
    double max = 0.0;
};

/* The p-th percentile (0 to 100) of `values`, linear between the nearest ranks; NaN for no values. */
double Percentile(std::vector<double> values, double p);
Percentiles PercentilesOf(const std::vector<double> &values);
/* {"count", "p50", "p95", "max"}, null figures without values. */
JsonValue PercentilesJson(const Percentiles &p);

/* Frames refused by one check of one refusal (or guard). */
struct RefusalCount {
    std::string refusal; /* "implausible homography", "no preview", ... */
    std::string check;   /* the deciding check's name */
    int frames = 0;
};

/* One run within a summary. */
struct RunSettling {
    std::string run;
    int frames = 0;
    bool settled = false;     /* false: the last frame has no valid offset */
    int settlingFrame = 0;    /* the frame number (as the table shows it) it settled at */
    int settlingPosition = 0; /* frames of the run before that one */
};

/* The truth figures over the summarised rows, when they have a truth. */
struct TruthFigures {
    bool present = false;
    RunSummary errors;
    Percentiles errorSpread;     /* errors of the settled frames with a valid offset */
    int passFrames = 0;          /* settled frames within the tolerance */
    int judgedFrames = 0;        /* settled frames with a verdict (a truth and a tolerance) */
    int passedRuns = 0;          /* runs whose every settled frame passed, with at least one settled frame */
    int judgedRuns = 0;          /* runs whose frames carry a verdict (a truth and a tolerance) */
    double tolerance = HUGE_VAL; /* sensor px, set by the caller when the rows share one; infinite: none or mixed */
};

struct TraceSummary {
    int frames = 0;
    int valid = 0;
    int held = 0;          /* frames answered with the scene's stored offset */
    int outcomeFrames = 0; /* frames whose outcome was recorded: the held rate's base */
    std::map<std::string, int> outcomes;
    std::vector<RefusalCount> refusals; /* most frequent first */
    Percentiles jumps;                  /* |reported offset - previous frame's|, between valid frames of a run */
    Percentiles ransacMicros;           /* frames whose RANSAC stage ran */
    std::vector<RunSettling> runs;      /* in the order the rows name them */
    TruthFigures truth;
};

/* The summary of `rows`; runs are told apart by FrameRow::run and kept in their order. */
TraceSummary SummariseTrace(const std::vector<FrameRow> &rows);

/* A summary's figure with `decimals` decimals ("12.3"); "-" for NaN, a figure that had nothing to be taken from. */
std::string FigureText(double value, int decimals);

/* Two lines of the summary, each starting with `label`: the rates and figures, then outcomes and refusals. */
void PrintTraceSummary(std::FILE *out, const std::string &label, const TraceSummary &summary);

/* What a tool had to assume because the recording does not hold it. */
struct AssumedOption {
    std::string name; /* "zoom_factor", "macro_mode", ... */
    JsonValue value;  /* as the tool used it: a number, two numbers (a size, an offset) or words */
    std::string how;  /* "default of --zoom; the dumps do not record it", "inferred from the camera pair", ... */
    int frames = -1;  /* a value set frame by frame: the frames, and those set to 1; -1 otherwise */
    int framesOn = -1;
};

/* Which recording a run is, besides its rows. */
struct RunInfo {
    std::string run;
    std::string cameraPair;      /* "main-tele", ... */
    std::string sourceFolder;    /* the folder of its dump files; empty: none (a simulated run without --dump) */
    std::string startTime;       /* its first frame's time of day, "10:15:02.118"; empty: not recorded */
    std::string title;           /* what ran, in one line */
    double tolerance = HUGE_VAL; /* sensor px around its truth; infinite: none */
};

/* Who wrote a summary and with which inputs. */
struct SummaryContext {
    std::string tool; /* "tresk-sim", "tresk-replay" */
    std::vector<std::string> commandLine;
    std::vector<AssumedOption> assumed;
    std::vector<RunInfo> runs;         /* a run of the rows without one has its name only */
    JsonValue tuning;                  /* what the figures were replayed with, {"settings": [...]}; null: the default */
    std::vector<std::string> warnings; /* what the figures should be read with */
    JsonValue shard;                   /* the share of a corpus the rows are, {"index", "count", ...}; null: all */
};

/* Who wrote a summary, as summary.json begins: format, tool, version, command line, scope, tuning, assumptions. */
JsonValue SummaryContextJson(const SummaryContext &context, const std::string &scope);
/*
 * The summary of `rows` as summary.json holds it (its fields are documented in docs/tools.md and checked by
 * tools/formats/summary.schema.json); `scope` "run" or "all runs". The figures over all rows, then "runs": each run
 * with its RunInfo and its own figures.
 */
JsonValue SummaryJson(const SummaryContext &context, const std::string &scope, const std::vector<FrameRow> &rows);
/* The figures of `rows` and their "runs", as a what-if's default tuning and a comparison's other side hold them. */
JsonValue FiguresJson(const std::vector<FrameRow> &rows, const std::vector<RunInfo> &runs);
/* The same, added to `json`. */
void AddFiguresAndRuns(const std::vector<FrameRow> &rows, const std::vector<RunInfo> &runs, JsonValue &json);
/* The "tuning" member of the default tuning. */
JsonValue DefaultTuningJson();

/* Writes the summary into DIR/summary.json; false, with `error` naming the file and the reason, when it cannot. */
bool WriteSummaryJson(const std::string &dir, const SummaryContext &context, const std::string &scope,
                      const std::vector<FrameRow> &rows, std::string &error);

/* The words of a command line, as summary.json records them. */
std::vector<std::string> CommandLineOf(int argc, char **argv);

} // namespace TreskTools

#endif // TOOLS_SUMMARY_RUN_SUMMARY_H
