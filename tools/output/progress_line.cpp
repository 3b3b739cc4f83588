// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The progress line of quiet runs.
 */
#include "tools/output/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace TreskTools {
namespace {

// Draws a status line on standard error that overwrites itself, for one run or for a batch of
// them. Each constructor decides once whether the line may show, and every later Update obeys that
// decision. Both classes share a pattern: written_ says that a line is on the screen and last_
// when it was drawn, which together limit redraws and tell the destructor whether there is
// anything to erase. BatchProgress adds Hide, for clearing the line midway, and the static Text,
// which builds the wording without a terminal or a clock.
constexpr std::chrono::milliseconds UPDATE_EVERY {200};
constexpr double SECONDS_PER_MINUTE = 60.0;
constexpr const char *ERASE_LINE = "\r\033[K"; /* back to the first column, then clear to the end of the line */

} // namespace

ProgressLine::ProgressLine(bool wanted, std::string run)
    : shown_(wanted && isatty(STDERR_FILENO) == 1), run_(std::move(run))
{
}

ProgressLine::~ProgressLine()
{
    if (written_) {
        std::fputs(ERASE_LINE, stderr);
        (void)std::fflush(stderr);
    }
}

void ProgressLine::Update(size_t frame, size_t total)
{
    const auto now = std::chrono::steady_clock::now();
    // The first call gets through because written_ is false, so last_ is not read before it is
    // set. With calls at 0, 150 and 250 ms, the second is dropped and the third drawn, as the
    // interval counts from the last drawn line.
    if (!shown_ || (written_ && frame < total && now - last_ < UPDATE_EVERY)) {
        return;
    }
    std::fprintf(stderr, "%s%s: frame %zu of %zu\r", ERASE_LINE, run_.c_str(), frame, total);
    (void)std::fflush(stderr);
    written_ = true;
    last_ = now;
}

BatchProgress::BatchProgress(std::string label, size_t units, size_t frames, std::string unitName)
    : shown_(isatty(STDERR_FILENO) == 1), label_(std::move(label)), units_(units), frames_(frames),
      unitName_(std::move(unitName)), start_(std::chrono::steady_clock::now())
{
}

BatchProgress::~BatchProgress()
{
    Hide();
}

void BatchProgress::Hide()
{
    if (written_) {
        std::fputs(ERASE_LINE, stderr);
        (void)std::fflush(stderr);
        // Cleared so that the destructor does not erase output printed since, and so that the next
        // Update draws at once instead of waiting out the interval.
        written_ = false;
    }
}

void BatchProgress::Update(size_t unitsDone, size_t framesDone)
{
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ || (written_ && unitsDone < units_ && now - last_ < UPDATE_EVERY)) {
        return;
    }
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "%s%s: %s\r", ERASE_LINE, label_.c_str(),
                 Text(unitsDone, units_, framesDone, frames_, seconds, unitName_).c_str());
    (void)std::fflush(stderr);
    written_ = true;
    last_ = now;
}

std::string BatchProgress::Text(size_t unitsDone, size_t units, size_t framesDone, size_t frames, double seconds,
                                const std::string &unitName)
{
    std::string text = std::to_string(unitsDone) + "/" + std::to_string(units) + " " + unitName + ", " +
                       std::to_string(framesDone) + "/" + std::to_string(frames) + " frames";
    // Without frames or elapsed time there is no rate, and the division for the time left would
    // have a zero divisor.
    if (framesDone == 0 || seconds <= 0.0) {
        return text;
    }
    const double rate = static_cast<double>(framesDone) / seconds;
    // The counts are unsigned: without the comparison, more frames done than planned would wrap to
    // a huge remainder. For 800 of 2400 frames in 8 s the rate is 100 and 1600 / 100 leaves 16 s.
    const double left = static_cast<double>(frames > framesDone ? frames - framesDone : 0) / rate;
    char figures[96];
    // Minutes start at 120 s: 119 s left prints as "119 s", 180 s as "3 min".
    if (left >= SECONDS_PER_MINUTE * 2) {
        std::snprintf(figures, sizeof(figures), ", %.0f frames/s, %.0f min left", rate, left / SECONDS_PER_MINUTE);
    } else {
        std::snprintf(figures, sizeof(figures), ", %.0f frames/s, %.0f s left", rate, left);
    }
    return text + figures;
}

} // namespace TreskTools
