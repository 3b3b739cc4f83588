// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The end-to-end check of a replay against the simulator run that wrote its dumps (--compare FRAMES.csv), by the
 * frame trace's fields in the order a frame decides them: the RANSAC stage's path, the software homography (bit for
 * bit), the outcome, the deciding check, the chosen matrix and the offset. Offsets from the software homography
 * must agree exactly; those from a host matrix within 2 sensor pixels, as the dump prints host matrices with six
 * decimals. Frames pair by run name and dump frame number.
 */
#ifndef TOOLS_REPLAY_REPLAY_CHECK_H
#define TOOLS_REPLAY_REPLAY_CHECK_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/formats/frame_table.h"

namespace TreskTools {

/* The check against a simulator's frames.csv: each replayed frame as it is met, then the frames never met. */
class Comparison {
public:
    bool Load(const std::string &csv, std::string &error);
    bool Active() const { return !csv_.empty(); }
    /* The CSV's rows, for the pairing check before the replay. */
    const std::vector<FrameRow> &Rows() const { return rows_; }
    void Check(const FrameRow &replayed);
    /* Prints the frames of the replayed runs that the CSV has and the replay had not, then the summary; true when
     * everything agreed. */
    bool Finish();

private:
    void Mismatch(const std::string &run, int frame, const std::string &what);

    std::string csv_;
    std::vector<FrameRow> rows_;
    std::map<std::pair<std::string, int>, FrameRow> byDump_; /* the CSV's dumped frames by run and dump frame */
    std::map<std::pair<std::string, int>, bool> met_;
    std::map<std::string, bool> runsMet_;
    int checked_ = 0;
    int bad_ = 0;
};

} // namespace TreskTools

#endif // TOOLS_REPLAY_REPLAY_CHECK_H
