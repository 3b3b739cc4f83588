// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * tresk-replay --merge OUT DIR...: replay output folders (of other days, other devices, or the shares of one corpus
 * that --shard spread over machines) put together into one index, summary.json and frames.csv in OUT, without
 * replaying. The figures are summed up again from the folders' frames, so the merge of a corpus's shares gives the
 * figures of one replay of the whole corpus; its runs keep their pages where their folders left them, and the index
 * links there.
 *
 * Folders replayed by other versions of the tools or with other tunings are refused (exit 2) unless --allow-mixed
 * asks for them; an incomplete folder (a replay stopped by a signal, or still going) is refused (exit 3).
 */
#ifndef TOOLS_REPLAY_REPLAY_MERGE_H
#define TOOLS_REPLAY_REPLAY_MERGE_H

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace TreskTools {

/* The exit code of the merge that the command line asks for (it has --merge). */
int MergeOutputs(const TreskCli::ParsedArgs &args, int argc, char **argv);

} // namespace TreskTools

#endif // TOOLS_REPLAY_REPLAY_MERGE_H
