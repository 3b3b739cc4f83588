// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Rows as the summaries and the differences read them, for their tests: a frame of a run with its outcome, its
 * reported offset (crop sensor pixels) and what refused it.
 */
#ifndef TOOLS_SUMMARY_TESTS_SAMPLE_ROWS_H
#define TOOLS_SUMMARY_TESTS_SAMPLE_ROWS_H

#include <string>

#include "tools/formats/frame_table.h"

namespace TreskTools {

/* Frame `frame` of `run`, which is also its dump frame number. */
inline FrameRow SampleRow(const char *run, int frame, const std::string &outcome, bool valid, int x, int y,
                          const char *refusal = "", const char *check = "")
{
    FrameRow r;
    r.run = run;
    r.frame = frame;
    r.dumpIndex = frame;
    r.outcome = outcome;
    r.valid = valid;
    r.offsetX = x;
    r.offsetY = y;
    r.refusal = refusal;
    r.deciding.name = check;
    return r;
}

} // namespace TreskTools

#endif // TOOLS_SUMMARY_TESTS_SAMPLE_ROWS_H
