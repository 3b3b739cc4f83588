// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The Markdown tables of tresk_replay_bench: the replay of a folder of recordings in frames per second per core,
 * before (the full replay) and after (the summary mode and a sweep); what limits the summary mode, piece by piece;
 * the memory of one worker on a long recording; and the goals.
 */
#ifndef BENCH_REPLAY_TABLE_H
#define BENCH_REPLAY_TABLE_H

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

#include "median_reporter.h"

namespace TreskBench {

/* The cases, by name. */
constexpr const char *REPLAY_FULL = "Replay/command/full";
constexpr const char *REPLAY_SUMMARY = "Replay/command/summary";
constexpr const char *REPLAY_SWEEP = "Replay/command/sweep";
constexpr const char *PROCESS_START = "Replay/command/start";
constexpr const char *PIECE_READ = "Replay/piece/read";
constexpr const char *PIECE_LOAD = "Replay/piece/load";
constexpr const char *PIECE_REPLAY = "Replay/piece/replay";
constexpr const char *PIECE_PROCESS = "Replay/piece/process";
constexpr const char *MEMORY_FULL = "Replay/memory/full";
constexpr const char *MEMORY_SUMMARY = "Replay/memory/summary";
constexpr const char *MEMORY_SWEEP = "Replay/memory/sweep";
constexpr size_t SWEEP_TUNINGS = 21; /* the sweep's 20 points and the default tuning */

/* A case of a table, and what its row says. */
struct TableRow {
    const char *name;
    const char *what;
};

class ReplayTableReporter : public MedianReporter {
public:
    void Finalize() override;

private:
    /* Frames per second per core of a case: its frames over its time (processor time for a command). */
    double Rate(const std::string &name) const;
    /* Microseconds per frame of a case. */
    double PerFrame(const std::string &name) const;

    /* "| what | cells |" for each row whose case this run measured. */
    void PrintRows(std::ostream &out, std::initializer_list<TableRow> rows,
                   const std::function<std::string(const char *name)> &cells) const;
    void PrintCommandTable(std::ostream &out) const;
    void PrintPieceTable(std::ostream &out) const;
    void PrintSummaryBudget(std::ostream &out) const;
    void PrintMemoryTable(std::ostream &out) const;
    void PrintGoals(std::ostream &out) const;
};

} // namespace TreskBench

#endif // BENCH_REPLAY_TABLE_H
