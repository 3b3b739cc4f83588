// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * What one run's job hands back to the parent process: its title, verdicts, the files it could not read, what it
 * assumed and its rows, as one text that any message, line breaks included, survives.
 */
#ifndef TOOLS_REPLAY_RUN_REPORT_H
#define TOOLS_REPLAY_RUN_REPORT_H

#include <cmath>
#include <string>
#include <vector>

#include "tools/formats/frame_table.h"
#include "tools/replay/replay_frames.h"

namespace TreskTools {

/* What one run's job hands back to the parent. */
struct RunReport {
    std::string title;
    double tolerance = HUGE_VAL;
    bool complete = true;                /* every frame read and rebuilt, Start succeeded */
    bool pass = true;                    /* within the combination's tolerance, when one is known */
    bool reported = true;                /* the PNG, the page, frames.csv and summary.json were written */
    std::vector<std::string> unreadable; /* each file that could not be read or replayed, with the reason */
    std::vector<std::string> warnings;   /* what the run's figures should be read with */
    FrameAssumptions assumed;
    std::vector<FrameRow> rows;        /* with the replay's tuning */
    std::vector<FrameRow> defaultRows; /* a what-if's rows with the default tuning; empty otherwise */
};

/*
 * One item of a job's result text, "key SIZE", a line break, SIZE bytes and a line break; and the next item of a text
 * from `at` on, false at its end or where the text is not items.
 */
void PutItem(std::string &out, const char *key, const std::string &value);
bool TakeItem(const std::string &text, size_t &at, std::string &key, std::string &value);

/* The report as the job's result text, and back; false with `error` when the text is not a whole report. */
std::string EncodeRunReport(const RunReport &report);
bool DecodeRunReport(const std::string &text, RunReport &report, std::string &error);

} // namespace TreskTools

#endif // TOOLS_REPLAY_RUN_REPORT_H
