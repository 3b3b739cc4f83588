// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A fixed share of a corpus's runs, so that a batch scheduler (a job array, an indexed job) can spread one corpus
 * over machines or processes: `tresk-replay DIR --shard K/N` replays share K of N, and `--merge` puts the N output
 * folders together again. The runs are named over the whole tree first, so a run has the same name in its share as
 * in one replay of the whole folder.
 */
#ifndef TOOLS_REPLAY_REPLAY_SHARD_H
#define TOOLS_REPLAY_REPLAY_SHARD_H

#include <string>
#include <vector>

#include "tools/formats/json_writer.h"
#include "tools/formats/recording_split.h"

namespace TreskTools {

struct Shard {
    int index = 0; /* K, from 1; 0: no shard, the whole tree */
    int count = 0; /* N */
};

/* Reads "K/N" (1 <= K <= N); false with `error` saying what is accepted. */
bool ParseShard(const std::string &text, Shard &shard, std::string &error);

/*
 * The positions in `tree.runs` of the runs of `shard`: each run, in the tree's order, goes to the share with the
 * fewest frames so far (the first such), so that the shares are about even in work. Only the tree decides it: the
 * same on every machine, in every re-run and for any --jobs.
 */
std::vector<size_t> ShareOfRuns(const RecordingTree &tree, const Shard &shard);

/*
 * summary.json's "shard": K, N, the runs and frames of the whole corpus, and the places of the share's runs in it
 * (from 0), by which a merge puts the runs of all shares back into the corpus's order.
 */
JsonValue ShardJson(const Shard &shard, const RecordingTree &whole, const std::vector<size_t> &positions);

} // namespace TreskTools

#endif // TOOLS_REPLAY_REPLAY_SHARD_H
