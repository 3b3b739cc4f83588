// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Reading of the match-result text the library dumps beside a frame's two matching images: the host's matrices and
 * counts, its rows, the filter chain's and the RANSAC stage's pairs and the software homography, laid out by the
 * table of diag/dump_format.h. Every count and coordinate is range-checked; errors name the file and the line.
 */
#ifndef TOOLS_FORMATS_MATCH_RESULT_READER_H
#define TOOLS_FORMATS_MATCH_RESULT_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interface/fov_param.h"

namespace TreskTools {

/* Largest match-result text the reader accepts; anything larger is not a dump of this library. */
constexpr size_t MAX_MATCH_RESULT_BYTES = 1u << 20; /* 1600 rows and 2 x 1600 pairs take about 400 KiB */

/* A pair as the dump prints it: index, then four coordinates in whole matching-image pixels. */
struct DumpedPair {
    int32_t srcX;
    int32_t srcY;
    int32_t dstX;
    int32_t dstY;
};

/* Contents of the match-result text file. */
struct MatchResultFile {
    double retMatrix[HalCamera::HOMOGRAPHY_SIZE] = {};
    uint32_t matchedPointsNum = 0;
    double matCenter[HalCamera::HOMOGRAPHY_SIZE] = {};
    uint32_t matchedKpsNum = 0;
    int32_t filteredNum = 0;
    int32_t ransacedNum = 0;
    double softHomography[HalCamera::HOMOGRAPHY_SIZE] = {}; /* six decimals, as written */
    std::vector<HalCamera::KpPair> rows;
    std::vector<DumpedPair> filtered;
    std::vector<DumpedPair> ransaced;
};

/* Reads and parses the file; false with `error` = "FILE:LINE: what" on the first malformed or missing line. */
bool ParseMatchResult(const std::string &path, MatchResultFile &result, std::string &error);
/* The same on text already read; `path` only names the file in errors. */
bool ParseMatchResultText(const std::string &path, const std::string &text, MatchResultFile &result,
                          std::string &error);

} // namespace TreskTools

#endif // TOOLS_FORMATS_MATCH_RESULT_READER_H
