// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * libFuzzer target over every file kind the replay's dump reader parses (see dump_file_input.h for the input
 * layout). The reader must reject anything malformed with a message, never crash, read past a buffer or allocate
 * from a size it has not checked.
 */
#include <cstddef>
#include <cstdint>

#include "dump_file_input.h"
#include "tools/formats/dump_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > TreskTools::MAX_MATCH_RESULT_BYTES) {
        return 0;
    }
    const TreskFuzz::DumpFileVerdict verdict = TreskFuzz::ParseDumpFileInput(data, size);
    if (!verdict.accepted && verdict.error.empty()) {
        __builtin_trap(); /* a rejection always says why */
    }
    return 0;
}
