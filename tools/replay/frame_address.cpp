// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Parsing and checking of --frame.
 */
#include "tools/replay/frame_address.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "cli/visible_text.h"

namespace TreskTools {
namespace {

constexpr size_t MAX_RUNS_LISTED = 8; /* a message lists this many runs, then how many more there are */

// Matches on the dump counter, not on the frame's place in the run, so a run whose dumps begin at
// 40 has no frame 0.
bool HasFrame(const RecordedRun &run, int frame)
{
    return std::any_of(run.frames.begin(), run.frames.end(),
                       [frame](const DumpFrameFiles &f) { return f.counter == frame; });
}

/* "a: 0 to 2; b: 3 to 5", or "a, b" without the frames; at most MAX_RUNS_LISTED runs, then "and N more". */
std::string RunsText(const RecordingTree &tree, bool frames)
{
    // The frame ranges hold commas of their own, so runs are parted by semicolons when ranges are
    // shown. With ten runs, eight are listed and "and 2 more" follows.
    std::string text;
    for (size_t i = 0; i < tree.runs.size() && i < MAX_RUNS_LISTED; ++i) {
        const RecordedRun &run = tree.runs[i];
        text += (i == 0 ? "" : (frames ? "; " : ", ")) + TreskCli::Visible(run.name) +
                (frames ? ": " + FrameRangesText(run) : "");
    }
    if (tree.runs.size() > MAX_RUNS_LISTED) {
        text +=
            (frames ? "; " : ", ") + std::string("and ") + std::to_string(tree.runs.size() - MAX_RUNS_LISTED) + " more";
    }
    return text;
}

} // namespace

bool ParseFrameAddress(const std::string &text, FrameAddress &address, std::string &error)
{
    // The last colon splits the text, so a run's name may hold colons itself: "a:b:12" is frame 12
    // of run "a:b". Without a colon the whole text is the number.
    const size_t colon = text.rfind(':');
    const std::string number = colon == std::string::npos ? text : text.substr(colon + 1);
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    const long value = std::strtol(number.c_str(), &end, 10);
    // strtol alone would accept leading spaces, a sign or text after the digits; this test turns
    // down " 5", "+5" and "5x", and the empty number of "run:".
    const bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    // errno catches numbers beyond a long, the INT_MAX test those that fit a long but not an int.
    // ":31" is refused because an empty run name stands for every run. On failure `address` is
    // left as it was.
    if (!digits || errno != 0 || value > INT_MAX || (colon != std::string::npos && colon == 0)) {
        error = "--frame " + TreskCli::Visible(text) +
                ": not a frame (accepted: N, a dump counter, or RUN:N, a run's name and its frame)";
        return false;
    }
    address.frame = static_cast<int>(value);
    address.run = colon == std::string::npos ? "" : text.substr(0, colon);
    return true;
}

std::string FrameAddressProblem(const std::string &text, const FrameAddress &address, const RecordingTree &tree)
{
    if (address.frame < 0) {
        return "";
    }
    const std::string prefix = "--frame " + TreskCli::Visible(text) + ": ";
    if (address.run.empty()) {
        const bool found = std::any_of(tree.runs.begin(), tree.runs.end(),
                                       [&address](const RecordedRun &r) { return HasFrame(r, address.frame); });
        return found ? ""
                     : prefix + "no run has frame " + std::to_string(address.frame) + " (" + RunsText(tree, true) + ")";
    }
    for (const RecordedRun &run : tree.runs) {
        if (run.name == address.run) {
            return HasFrame(run, address.frame)
                       ? ""
                       : prefix + TreskCli::Visible(run.name) + " has no frame " + std::to_string(address.frame) +
                             " (it has " + FrameRangesText(run) + ")";
        }
    }
    return prefix + "no run is named " + TreskCli::Visible(address.run) + " (the runs: " + RunsText(tree, false) + ")";
}

int PngFrameOf(const FrameAddress &address, const RecordedRun &run)
{
    // The condition of the ?: is the whole && chain. The -1 is what IsPngRow takes as "no frame
    // named".
    const bool named = address.run.empty() || address.run == run.name;
    return named && address.frame >= 0 && HasFrame(run, address.frame) ? address.frame : -1;
}

std::string FrameRangesText(const RecordedRun &run)
{
    // Held as int64_t so that adding 1 to a counter of INT_MAX below does not overflow.
    std::vector<int64_t> counters;
    for (const DumpFrameFiles &f : run.frames) {
        counters.push_back(f.counter);
    }
    std::sort(counters.begin(), counters.end());
    std::string text;
    for (size_t i = 0; i < counters.size();) {
        size_t last = i;
        // In sorted order a step of 0 or 1 extends the range, so repeated counters fold into it:
        // 7, 4, 5, 5 sorts to 4, 5, 5, 7 and gives "4 to 5, 7".
        while (last + 1 < counters.size() && counters[last + 1] <= counters[last] + 1) {
            ++last;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(counters[i]) +
                (counters[last] != counters[i] ? " to " + std::to_string(counters[last]) : "");
        i = last + 1;
    }
    return text.empty() ? "none" : text;
}

} // namespace TreskTools
