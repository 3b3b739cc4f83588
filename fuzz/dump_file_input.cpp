// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Dispatch of a fuzzer input to the dump reader's parsers.
 */
#include "dump_file_input.h"

#include "tools/formats/dump_reader.h"
#include "tools/formats/frames_csv.h"

namespace TreskFuzz {
namespace {

// Turns one fuzzer input into a call of one dump-reader parser and returns its verdict.
// ParseDumpFileInput picks the parser from the first byte and passes on the rest as text; the
// parsed values are dropped. Only the name-and-image kind goes through NameAndImage, which also
// checks an accepted result and traps if it is inconsistent.
DumpFileVerdict NameAndImage(const std::string &text)
{
    DumpFileVerdict verdict;
    const size_t newline = text.find('\n');
    const std::string fileName = text.substr(0, newline);
    TreskTools::DumpName name;
    if (!TreskTools::ParseDumpName(fileName, name)) {
        verdict.error = fileName + ": not a dump file name";
        return verdict;
    }
    // The image bytes are only counted: a newline at index 4 of 11 bytes leaves 6. Without a
    // newline the whole text is the name and the count is 0.
    const uint64_t imageBytes = newline == std::string::npos ? 0 : text.size() - newline - 1;
    uint32_t stride = 0;
    verdict.accepted =
        TreskTools::ImageStride(fileName, imageBytes, name.dmapWidth, name.dmapHeight, stride, verdict.error);
    // The product is taken in 64 bits so that it cannot wrap. For a 640 x 480 name, 308160 bytes
    // pass only with stride 642.
    if (verdict.accepted &&
        (stride < name.dmapWidth || static_cast<uint64_t>(stride) * name.dmapHeight != imageBytes)) {
        __builtin_trap(); /* an accepted image is whole rows of at least the named width */
    }
    return verdict;
}

} // namespace

DumpFileVerdict ParseDumpFileInput(const uint8_t *data, size_t size)
{
    DumpFileVerdict verdict;
    if (size == 0) {
        verdict.error = "empty input";
        return verdict;
    }
    // The empty input has already returned, so size - 1 cannot wrap. The explicit length keeps
    // zero bytes inside the text.
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    // The remainder maps every byte value to a kind: 7 % 4 is 3, the frames.csv kind, which
    // default handles.
    switch (data[0] % KIND_COUNT) {
        case KIND_NAME_AND_IMAGE:
            return NameAndImage(text);
        case KIND_MATCH_RESULT: {
            TreskTools::MatchResultFile result;
            verdict.accepted = TreskTools::ParseMatchResultText("fuzz.res", text, result, verdict.error);
            break;
        }
        case KIND_RUN_ARGS: {
            TreskTools::RunArgs args;
            verdict.accepted = TreskTools::ParseRunArgsText("fuzz.args", text, args, verdict.error);
            break;
        }
        default: {
            std::vector<TreskTools::FrameRow> rows;
            verdict.accepted = TreskTools::ParseCsvText("fuzz.csv", text, rows, verdict.error);
            break;
        }
    }
    return verdict;
}

} // namespace TreskFuzz
