// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * summary.json read back: who wrote a replay's output and what it was replayed with, for a comparison's baseline
 * and for a merge of output folders. The members a merge carries over unchanged come back as JSON values.
 */
#ifndef TOOLS_REPLAY_SUMMARY_READER_H
#define TOOLS_REPLAY_SUMMARY_READER_H

#include <string>
#include <vector>

#include "tools/formats/json_writer.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

struct SummaryFile {
    std::string path;
    std::string tool;
    std::string version;
    std::string identity; /* the library identity the summary names; empty when it names none */
    std::string scope;
    std::vector<std::string> commandLine;
    JsonValue tuning;       /* as written */
    std::string tuningText; /* the same as one line, to tell two tunings apart */
    JsonValue shard;        /* null when the output is not a shard */
    int shardIndex = 0;     /* the same: K of N, 0 when not a shard */
    int shardCount = 0;
    long long corpusRuns = -1;
    long long corpusFrames = -1;
    std::vector<long long> positions;  /* of the share's runs in the corpus */
    std::vector<std::string> settings; /* the tuning's changes as --set takes them, "NAME=VALUE" */
    JsonValue mergedFrom;              /* a merge's sources; null otherwise */
    std::vector<AssumedOption> assumed;
    std::vector<std::string> warnings;
    std::vector<RunInfo> runs; /* the tolerance from each run's truth */
    bool whatIf = false;
    std::string comparedWith; /* the frames.csv of --compare-with; empty without */
};

/* Reads a summary.json of this layout; false with `error` naming the file and what is wrong with it. */
bool ReadSummaryFile(const std::string &path, SummaryFile &summary, std::string &error);

/*
 * summary.json's "source" of a summary: its folder (or file), tool, version, identity, command line, tuning and
 * shard.
 */
JsonValue SourceJson(const std::string &folder, const SummaryFile *summary);

} // namespace TreskTools

#endif // TOOLS_REPLAY_SUMMARY_READER_H
