// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The tables of tresk_replay_bench, from the median run of each case.
 */
#include "replay_table.h"

namespace TreskBench {
namespace {

// Turns the median runs held in runs_ into Markdown: command speed, the pieces of the summary
// mode, memory and goal verdicts. Finalize calls the four printers in that order, and each returns
// without output when none of the cases it asks for was measured. Times are in microseconds; Rate
// and PerFrame combine them with the "frames" counter. PrintRows leaves out the rows of unmeasured
// cases, so a run limited to a few cases still gives a table. runs_ has to be complete before
// Finalize.
constexpr double MICROS_PER_SECOND = 1e6;
constexpr double MICROS_PER_MILLI = 1e3;
constexpr double PERCENT = 100.0;
constexpr double GOAL_FRAMES_PER_SECOND = 2000.0; /* frame replays per second per core, summary mode */
constexpr double GOAL_WORKER_MB = 100.0;          /* resident set of one worker on a 1000-frame recording */

} // namespace

// A case of 42000 frames in 14000000 us gives 3000 per second. A time or frame count that is not
// positive gives -1, which keeps the division away from zero and also fails a goal of the form
// rate >= goal.
double ReplayTableReporter::Rate(const std::string &name) const
{
    const double micros = Time(name);
    const double frames = Counter(name, "frames");
    return (micros > 0.0 && frames > 0.0) ? frames * MICROS_PER_SECOND / micros : -1.0;
}

// The inverse of Rate apart from the unit: 42000 frames in 14000000 us give 333.3 us per frame.
// The result is -1 without a time or frames, so PrintPieceTable tests for a value above zero
// before it divides.
double ReplayTableReporter::PerFrame(const std::string &name) const
{
    const double micros = Time(name);
    const double frames = Counter(name, "frames");
    return (micros > 0.0 && frames > 0.0) ? micros / frames : -1.0;
}

// The callback returns the inner cells already joined with " | ", and their number has to match
// the header the caller has printed, less the first column. Rows keep the order of the list.
void ReplayTableReporter::PrintRows(std::ostream &out, std::initializer_list<TableRow> rows,
                                    const std::function<std::string(const char *name)> &cells) const
{
    for (const TableRow &r : rows) {
        if (runs_.count(r.name) != 0) {
            out << "| " << r.what << " | " << cells(r.name) << " |\n";
        }
    }
}

void ReplayTableReporter::PrintCommandTable(std::ostream &out) const
{
    if (!AnyMeasured({REPLAY_FULL, REPLAY_SUMMARY, REPLAY_SWEEP})) {
        return;
    }
    // Read once, before the rows, as the divisor of the last column: with the full replay at 500
    // frames per second, a summary mode at 3000 is 6.0 times as fast.
    const double full = Rate(REPLAY_FULL);
    out << "\n### Replay of the folder of recordings, one process at a time (`--jobs 1`), processor time of every "
           "process\n\n"
        << "| replay | processor s | frame replays | frame replays / s per core | against the full replay |\n"
        << "|---|---|---|---|---|\n";
    PrintRows(out,
              {{REPLAY_FULL, "full replay: table, summaries, pages, PNG, drill-down files"},
               {REPLAY_SUMMARY, "`--summary-only`"},
               {REPLAY_SWEEP, "`--sweep` of 20 points, and the default tuning"}},
              [this, full](const char *name) {
                  return Fixed(Time(name) / MICROS_PER_SECOND, 2) + " | " + Fixed(Counter(name, "frames"), 0) + " | " +
                         Fixed(Rate(name), 0) + " | " + Ratio(Rate(name), full, 1);
              });
}

void ReplayTableReporter::PrintPieceTable(std::ostream &out) const
{
    if (!AnyMeasured({PIECE_READ, PIECE_LOAD, PIECE_REPLAY, PIECE_PROCESS, PROCESS_START})) {
        return;
    }
    // The whole that each row's share refers to, so the summary mode's own row reads 100 %. A
    // piece of 200 us in a whole of 400 us shows 5000 frames per second and 50 %.
    const double whole = PerFrame(REPLAY_SUMMARY);
    out << "\n### What limits the summary mode: each piece over the same folder, microseconds per frame\n\n"
        << "| piece | us per frame | frames / s per core, alone | share of the summary mode's time |\n"
        << "|---|---|---|---|\n";
    PrintRows(out,
              {{PIECE_READ, "reading the files: each match-result text whole, the images' sizes"},
               {PIECE_LOAD, "reading and parsing them (each run once)"},
               {PIECE_REPLAY, "replaying from memory: each record rebuilt, `Process`, the row from the trace"},
               {PIECE_PROCESS, "`Process` alone, on records built beforehand"},
               {REPLAY_SUMMARY, "the summary mode's command, all of it"}},
              [this, whole](const char *name) {
                  const double us = PerFrame(name);
                  return Fixed(us, 1) + " | " + Fixed(us > 0.0 ? MICROS_PER_SECOND / us : -1, 0) + " | " +
                         (whole > 0.0 && us > 0.0 ? Fixed(PERCENT * us / whole, 0) + " %" : "-");
              });
    PrintSummaryBudget(out);
}

/* The summary mode's time per frame taken apart: the program's start, parsing, replaying, and the rest. */
void ReplayTableReporter::PrintSummaryBudget(std::ostream &out) const
{
    if (!AllMeasured({PROCESS_START, PIECE_LOAD, PIECE_REPLAY, REPLAY_SUMMARY})) {
        return;
    }
    const double whole = PerFrame(REPLAY_SUMMARY);
    // One program start is paid per command, so it is spread over the frames of the summary case:
    // 40000 us over 2000 frames is 20 us a frame, and less on a larger folder.
    const double start = Time(PROCESS_START) / Counter(REPLAY_SUMMARY, "frames");
    // What the measured pieces leave unexplained: 400 us less 20 for the start, 60 for loading and
    // 240 for replaying is 80, or 20 %. The cases are timed separately, so the noise of each ends
    // up in this difference.
    const double rest = whole - start - PerFrame(PIECE_LOAD) - PerFrame(PIECE_REPLAY);
    out << "\nOf the summary mode's " << Fixed(whole, 0) << " us per frame, starting the program (`tresk-replay "
        << "--version`: loading its libraries, OpenCV's among them, "
        << Fixed(Time(PROCESS_START) / MICROS_PER_MILLI, 1) << " ms once per command) takes " << Fixed(start, 0)
        << " us a frame on this folder, reading and parsing " << Fixed(PerFrame(PIECE_LOAD), 0)
        << ", replaying from memory " << Fixed(PerFrame(PIECE_REPLAY), 0) << ", and the rest, " << Fixed(rest, 0)
        << " (" << Fixed(PERCENT * rest / whole, 0)
        << " %), goes to a process per run (its start and its pages), the files of each run and of the whole, and the "
           "summaries.\n";
}

void ReplayTableReporter::PrintMemoryTable(std::ostream &out) const
{
    if (!AnyMeasured({MEMORY_FULL, MEMORY_SUMMARY, MEMORY_SWEEP})) {
        return;
    }
    out << "\n### One recording of 1000 frames: the largest resident set of the replay's processes\n\n"
        << "| replay | MB | processor s |\n|---|---|---|\n";
    PrintRows(out,
              {{MEMORY_FULL, "full replay"},
               {MEMORY_SUMMARY, "`--summary-only`"},
               {MEMORY_SWEEP, "`--sweep` of 20 points, and the default tuning"}},
              [this](const char *name) {
                  return Fixed(Counter(name, "max_rss_mb"), 1) + " | " + Fixed(Time(name) / MICROS_PER_SECOND, 2);
              });
    if (runs_.count(PROCESS_START) != 0) {
        out << "\nThe program alone (`tresk-replay --version`) is " << Fixed(Counter(PROCESS_START, "max_rss_mb"), 1)
            << " MB resident: its libraries, which every worker shares with it.\n";
    }
}

// The goals point in opposite directions: a rate has to reach its goal, while memory has to stay
// at or under its own. Each line depends on its own case alone.
void ReplayTableReporter::PrintGoals(std::ostream &out) const
{
    if (!AnyMeasured({REPLAY_SUMMARY, REPLAY_SWEEP, MEMORY_SUMMARY, MEMORY_SWEEP})) {
        return;
    }
    out << "\n### Goals of the replay\n\n";
    if (runs_.count(REPLAY_SUMMARY) != 0) {
        const double rate = Rate(REPLAY_SUMMARY);
        out << "- summary mode: " << Fixed(rate, 0)
            << " frame replays per second per core (goal >= " << Fixed(GOAL_FRAMES_PER_SECOND, 0)
            << "): " << Verdict(rate >= GOAL_FRAMES_PER_SECOND) << "\n";
    }
    if (runs_.count(REPLAY_SWEEP) != 0) {
        const double rate = Rate(REPLAY_SWEEP);
        out << "- sweep: " << Fixed(rate, 0)
            << " frame replays per second per core (goal >= " << Fixed(GOAL_FRAMES_PER_SECOND, 0)
            << "): " << Verdict(rate >= GOAL_FRAMES_PER_SECOND) << "\n";
    }
    const struct {
        const char *name;
        const char *what;
    } memory[] = {{MEMORY_SUMMARY, "summary mode"}, {MEMORY_SWEEP, "sweep"}};
    for (const auto &m : memory) {
        if (runs_.count(m.name) != 0) {
            // The verdict below also asks for a value above zero, so a counter of zero or less
            // fails the goal instead of passing as a tiny process.
            const double mb = Counter(m.name, "max_rss_mb");
            out << "- " << m.what << ", 1000-frame recording: " << Fixed(mb, 1)
                << " MB resident in its largest process (goal <= " << Fixed(GOAL_WORKER_MB, 0)
                << "): " << Verdict(mb > 0.0 && mb <= GOAL_WORKER_MB) << "\n";
        }
    }
}

void ReplayTableReporter::Finalize()
{
    std::ostream &out = GetOutputStream();
    PrintCommandTable(out);
    PrintPieceTable(out);
    PrintMemoryTable(out);
    PrintGoals(out);
    out.flush();
}

} // namespace TreskBench
