// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Shares of a corpus.
 */
#include "tools/replay/replay_shard.h"

#include <cstdlib>

#include "cli/visible_text.h"

namespace TreskTools {
namespace {

// Picks one share of a corpus's runs and describes it for a later merge. Each process works out
// the whole split from the tree alone and keeps its own part, so the shares need no contact with
// each other, but all must see the same tree and the same N. The positions found are what the JSON
// records.
constexpr long MAX_SHARDS = 100000;

// Digits only, so signs and blanks are refused; at most six of them, so strtol cannot overflow.
bool Whole(const std::string &text, long &value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) {
        return false;
    }
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

bool ParseShard(const std::string &text, Shard &shard, std::string &error)
{
    const size_t slash = text.find('/');
    long k = 0;
    long n = 0;
    if (slash == std::string::npos || !Whole(text.substr(0, slash), k) || !Whole(text.substr(slash + 1), n) || k < 1 ||
        n < k || n > MAX_SHARDS) {
        error = "--shard " + TreskCli::Visible(text) +
                ": not a share (accepted: K/N, 1 <= K <= N <= " + std::to_string(MAX_SHARDS) + ", share K of N)";
        return false;
    }
    shard.index = static_cast<int>(k);
    shard.count = static_cast<int>(n);
    return true;
}

// Needs a count of at least 1, as ParseShard ensures. Runs of 5, 3 and 4 frames over two shares:
// the first goes to share 1, the others to share 2, so 2/2 gets positions 1 and 2.
std::vector<size_t> ShareOfRuns(const RecordingTree &tree, const Shard &shard)
{
    std::vector<size_t> positions;
    std::vector<size_t> frames(static_cast<size_t>(shard.count), 0);
    for (size_t i = 0; i < tree.runs.size(); ++i) {
        size_t lightest = 0;
        for (size_t k = 1; k < frames.size(); ++k) {
            // The strict comparison keeps the first share on a tie.
            lightest = frames[k] < frames[lightest] ? k : lightest;
        }
        frames[lightest] += tree.runs[i].frames.size();
        if (static_cast<int>(lightest) + 1 == shard.index) {
            positions.push_back(i);
        }
    }
    return positions;
}

JsonValue ShardJson(const Shard &shard, const RecordingTree &whole, const std::vector<size_t> &positions)
{
    if (shard.index == 0) {
        return JsonValue();
    }
    size_t frames = 0;
    for (const RecordedRun &run : whole.runs) {
        frames += run.frames.size();
    }
    JsonValue j = JsonValue::Object();
    j.Set("index", JsonValue::Integer(shard.index));
    j.Set("count", JsonValue::Integer(shard.count));
    j.Set("corpus_runs", JsonValue::Integer(static_cast<long long>(whole.runs.size())));
    j.Set("corpus_frames", JsonValue::Integer(static_cast<long long>(frames)));
    JsonValue places = JsonValue::Array();
    for (size_t p : positions) {
        places.Add(JsonValue::Integer(static_cast<long long>(p)));
    }
    j.Set("positions", places);
    return j;
}

} // namespace TreskTools
