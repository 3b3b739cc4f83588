/*
 * Reading of the library's dump files.
 *
 * One dumped frame is three files sharing a time stamp and counter: ORB_left... (the reference camera's matching
 * image, named with its size, id and crop region), ORB_right... (the crop camera's image, named with its size, id,
 * match window and sensor size) and ORB_res... (the match-result text, named with the crop camera's size and id and
 * the reference camera's match window). Sizes in the names are height before width.
 */
#ifndef TOOLS_DUMP_READER_H
#define TOOLS_DUMP_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "interface/fov_param.h"

namespace TreskTools {

enum class DumpKind { LEFT, RIGHT, RESULT };

/* What a dump file's name tells. */
struct DumpName {
    std::string file; /* the name itself, without directory */
    DumpKind kind = DumpKind::LEFT;
    std::string stamp; /* HHMMSSmmm */
    int32_t counter = 0;
    uint32_t dmapHeight = 0; /* of the named camera */
    uint32_t dmapWidth = 0;
    int32_t physicalId = 0;
    ScalerCropRegion rect {}; /* left: reference crop region; right: crop window; result: reference window */
    uint32_t rawHeight = 0;   /* right only: crop camera's sensor */
    uint32_t rawWidth = 0;
};

/* Parses a file name (without directory); false when it is not a dump file name. */
bool ParseDumpName(const std::string &fileName, DumpName &name);

/* A pair as the dump prints it: index, then four coordinates in whole matching-image pixels. */
struct DumpedPair {
    int32_t srcX;
    int32_t srcY;
    int32_t dstX;
    int32_t dstY;
};

/* Contents of the match-result text file. */
struct MatchResultFile {
    double retMatrix[9] = {};
    uint32_t matchedPointsNum = 0;
    double matCenter[9] = {};
    uint32_t matchedKpsNum = 0;
    int32_t filteredNum = 0;
    int32_t ransacedNum = 0;
    double softHomography[9] = {}; /* six decimals, as written */
    std::vector<HalCamera::KpPair> rows;
    std::vector<DumpedPair> filtered;
    std::vector<DumpedPair> ransaced;
};

/* Parses the text; false with `error` = "FILE:LINE: what" on the first malformed or missing line. */
bool ParseMatchResult(const std::string &path, MatchResultFile &result, std::string &error);

struct DumpImage {
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0; /* bytes per row, from the file size */
};

/* Reads a raw image of `height` rows of at least `width` bytes; false with `error` naming the file. */
bool ReadDumpImage(const std::string &path, uint32_t width, uint32_t height, DumpImage &image, std::string &error);

/* One dumped frame, all three files read. */
struct DumpFrame {
    int32_t counter = 0;
    std::string stamp;
    DumpName left;
    DumpName right;
    DumpName result;
    DumpImage refImage;
    DumpImage cropImage;
    MatchResultFile match;
};

/*
 * Every complete frame of a directory, in the order of its time stamp, then counter (a run across midnight sorts
 * wrongly). A frame with a missing, malformed or truncated file is left out and one message per problem is
 * appended to `errors`.
 */
std::vector<DumpFrame> ReadDumpDirectory(const std::string &dir, std::vector<std::string> &errors);

/* True when the directory holds dump files itself. */
bool HasDumpFiles(const std::string &dir);

} // namespace TreskTools

#endif // TOOLS_DUMP_READER_H
