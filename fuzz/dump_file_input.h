// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * One fuzzer input as a dump-reader file: the first byte picks the kind, the rest is the file.
 *   0: a file name (up to the first newline), then the bytes of the image it names: name parsing and the
 *      image-size check;
 *   1: a match-result text;
 *   2: a run's .args file;
 *   3: a frames.csv (the replay's --compare input).
 * Shared by the fuzzer and the unit test that replays the inputs the fuzzer once crashed on.
 */
#ifndef FUZZ_DUMP_FILE_INPUT_H
#define FUZZ_DUMP_FILE_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace TreskFuzz {

enum DumpFileKind : uint8_t { KIND_NAME_AND_IMAGE, KIND_MATCH_RESULT, KIND_RUN_ARGS, KIND_FRAMES_CSV, KIND_COUNT };

struct DumpFileVerdict {
    bool accepted = false;
    std::string error; /* why it was rejected; empty when accepted */
};

/* Parses the input with the reader; a rejection always carries a message. */
DumpFileVerdict ParseDumpFileInput(const uint8_t *data, size_t size);

} // namespace TreskFuzz

#endif // FUZZ_DUMP_FILE_INPUT_H
