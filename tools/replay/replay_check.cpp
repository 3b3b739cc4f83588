// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The replay's frame-by-frame check against the simulator's frames.csv.
 */
#include "tools/replay/replay_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/formats/frames_csv.h"
#include "tools/summary/run_diff.h"

namespace TreskTools {
namespace {

constexpr int HOST_MATRIX_TOLERANCE = 2; /* sensor px; host matrices are dumped with six decimals */

std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

/* "what: replay A, simulator B" when both recorded the field and it differs; empty otherwise. */
std::string TextDiffers(const char *what, const std::string &rep, const std::string &sim)
{
    if (rep.empty() || sim.empty() || rep == sim) {
        return "";
    }
    return std::string(what) + ": replay " + rep + ", simulator " + sim;
}

std::string CheckName(const FrameRow &r)
{
    return r.deciding.name.empty() ? "none" : r.deciding.name;
}

/* The first software homography entry whose bits differ; empty when all agree or the stage did not run. */
std::string HomographyDiffers(const FrameRow &sim, const FrameRow &rep)
{
    for (int i = 0; sim.stageRan && i < HOMOGRAPHY_SIZE; ++i) {
        if (std::memcmp(&sim.homo[i], &rep.homo[i], sizeof(double)) != 0) {
            return "software homography h" + std::to_string(i) + ": replay " + Number(rep.homo[i]) + ", simulator " +
                   Number(sim.homo[i]);
        }
    }
    return "";
}

/*
 * How one replayed frame differs from the simulator's, by the trace's fields in the order a frame decides them:
 * the RANSAC stage, its homography, the outcome, the deciding check, the matrix, the offset. "field: replay A,
 * simulator B"; empty when it agrees. A field the CSV did not record (a file of the first format) is not compared.
 */
std::string CompareRow(const FrameRow &sim, const FrameRow &rep)
{
    std::string diff = sim.stageRan == rep.stageRan
                           ? TextDiffers("RANSAC path", rep.ransacPath, sim.ransacPath)
                           : std::string("RANSAC stage ran: replay ") + (rep.stageRan ? "yes" : "no") + ", simulator " +
                                 (sim.stageRan ? "yes" : "no");
    diff = diff.empty() ? HomographyDiffers(sim, rep) : diff;
    diff = diff.empty() ? TextDiffers("outcome", rep.outcome, sim.outcome) : diff;
    if (diff.empty() && !sim.outcome.empty()) {
        diff = TextDiffers("deciding check", CheckName(rep), CheckName(sim));
    }
    diff = diff.empty() ? TextDiffers("matrix", rep.matrix, sim.matrix) : diff;
    if (!diff.empty()) {
        return diff;
    }
    const int allowed = sim.matrix == "soft" ? 0 : HOST_MATRIX_TOLERANCE;
    if (sim.valid != rep.valid || std::abs(sim.offsetX - rep.offsetX) > allowed ||
        std::abs(sim.offsetY - rep.offsetY) > allowed) {
        return "offset (sensor px, within " + std::to_string(allowed) + "): replay " + OffsetText(rep) +
               ", simulator " + OffsetText(sim);
    }
    return "";
}

} // namespace

bool Comparison::Load(const std::string &csv, std::string &error)
{
    std::vector<FrameRow> rows;
    if (!ReadCsv(csv, rows, error)) {
        return false;
    }
    csv_ = csv;
    for (const FrameRow &r : rows) {
        if (r.dumpIndex >= 0) {
            byDump_[{r.run, r.dumpIndex}] = r;
        }
    }
    rows_ = rows;
    return true;
}

void Comparison::Mismatch(const std::string &run, int frame, const std::string &what)
{
    ++bad_;
    std::printf("mismatch: %s frame %d: %s\n", run.c_str(), frame, what.c_str());
    std::fflush(stdout);
}

void Comparison::Check(const FrameRow &replayed)
{
    ++checked_;
    runsMet_[replayed.run] = true;
    const auto it = byDump_.find({replayed.run, replayed.dumpIndex});
    if (it == byDump_.end()) {
        Mismatch(replayed.run, replayed.frame, "not in " + csv_);
        return;
    }
    met_[it->first] = true;
    const std::string diff = CompareRow(it->second, replayed);
    if (!diff.empty()) {
        Mismatch(replayed.run, replayed.frame, diff);
    }
}

bool Comparison::Finish()
{
    for (const auto &entry : byDump_) {
        const FrameRow &sim = entry.second;
        if (met_.count(entry.first) == 0 && runsMet_.count(sim.run) != 0) {
            ++checked_;
            Mismatch(sim.run, sim.dumpIndex,
                     "in " + csv_ + " (sweep frame " + std::to_string(sim.frame) + ") but not replayed");
        }
    }
    std::printf("compare with %s: %d dumped frames, %d differ\n", csv_.c_str(), checked_, bad_);
    return bad_ == 0 && checked_ > 0;
}

} // namespace TreskTools
