// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * One line of progress while a long run prints no per-frame table (--quiet), so that minutes without output do not
 * look like a hang.
 */
#ifndef TOOLS_OUTPUT_PROGRESS_LINE_H
#define TOOLS_OUTPUT_PROGRESS_LINE_H

#include <chrono>
#include <cstddef>
#include <string>

namespace TreskTools {

/*
 * Writes "RUN: frame K of N" to standard error, rewritten in place, at most a few times a second and always for the
 * last frame, and erases it when the run ends. Only on a terminal: when standard error goes to a file or a pipe it
 * writes nothing at all. The cursor is left at the start of the line, so that a log line the library writes in
 * between starts there and the next update goes on below it.
 */
class ProgressLine {
public:
    /* `wanted`: the tool prints no table; the line shows only when standard error is also a terminal. */
    ProgressLine(bool wanted, std::string run);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    /* At frame `frame` (counted from 1) of `total`. */
    void Update(size_t frame, size_t total);

private:
    bool shown_;
    bool written_ = false;
    std::string run_;
    std::chrono::steady_clock::time_point last_;
};

/*
 * The progress of a tool working through many runs, on a terminal only: "tresk-replay: 12/100 runs, 812/2400 frames,
 * 95 frames/s, 17 s left" (short enough for an 80-column terminal), rewritten in place on standard error a few times a
 * second; a sweep counts points instead of runs ("7/21 points"). Hide erases it before other output is printed; the
 * next Update draws it again. When standard error goes to a file or a pipe nothing at all is written.
 */
class BatchProgress {
public:
    /* `units` of work ("runs", "points") holding `frames` frames together. */
    BatchProgress(std::string label, size_t units, size_t frames, std::string unitName = "runs");
    ~BatchProgress();
    BatchProgress(const BatchProgress &) = delete;
    BatchProgress &operator=(const BatchProgress &) = delete;

    void Update(size_t unitsDone, size_t framesDone);
    void Hide();

    /* "12/100 runs, 812/2400 frames, 95 frames/s, 17 s left" after `seconds` of work. */
    static std::string Text(size_t unitsDone, size_t units, size_t framesDone, size_t frames, double seconds,
                            const std::string &unitName = "runs");

private:
    bool shown_;
    bool written_ = false;
    std::string label_;
    size_t units_;
    size_t frames_;
    std::string unitName_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace TreskTools

#endif // TOOLS_OUTPUT_PROGRESS_LINE_H
