// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Reading of the library's dump files.
 *
 * One dumped frame is three files sharing a time stamp and counter: ORB_left... (the reference camera's matching
 * image, named with its size, id and crop region), ORB_right... (the crop camera's image, named with its size, id,
 * match window and sensor size) and ORB_res... (the match-result text, named with the crop camera's size and id and
 * the reference camera's match window). Sizes in the names are height before width. Beside a simulator run's
 * directory RUN lies RUN.args with the settings the simulator ran it with.
 *
 * Nothing here trusts a file: sizes are checked before anything is allocated, every number is range-checked, and
 * every error names the file and the field (and the line of a text file).
 */
#ifndef TOOLS_FORMATS_DUMP_READER_H
#define TOOLS_FORMATS_DUMP_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interface/fov_param.h"
#include "tools/formats/match_result_reader.h"

namespace TreskTools {

/* Largest files the reader accepts; anything larger is not a dump of this library. */
constexpr size_t MAX_IMAGE_BYTES = 64u << 20; /* an 8192 x 8192 matching image */
constexpr size_t MAX_ARGS_BYTES = 4096;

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

struct DumpImage {
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0; /* bytes per row, from the file size */
};

/* Reads a raw image of `height` rows of at least `width` bytes; false with `error` naming the file. */
bool ReadDumpImage(const std::string &path, uint32_t width, uint32_t height, DumpImage &image, std::string &error);
/*
 * The same checks on the file's size alone, without reading it: `image` gets the sizes and the stride, no bytes.
 * The library reads no pixel (its image dump aside), so a replay that draws nothing needs no more.
 */
bool SizeDumpImage(const std::string &path, uint32_t width, uint32_t height, DumpImage &image, std::string &error);
/* The row stride of an image file of `size` bytes; false with `error` naming the file and the size. */
bool ImageStride(const std::string &path, uint64_t size, uint32_t width, uint32_t height, uint32_t &stride,
                 std::string &error);

/* What the simulator wrote beside a run: the known misalignment and the camera combination. */
struct RunArgs {
    bool hasTruth = false;
    int32_t truthX = 0; /* crop camera sensor pixels */
    int32_t truthY = 0;
    std::string combination; /* "main-tele", ...; empty when not given */
};

/* Parses "--truth X,Y" and "--combo NAME" lines; false with `error` = "FILE:LINE: what". */
bool ParseRunArgsText(const std::string &path, const std::string &text, RunArgs &args, std::string &error);
/* Reads RUN.args beside the run directory `runDir`; true with nothing set when there is none. */
bool ReadRunArgs(const std::string &runDir, RunArgs &args, std::string &error);

/* One dumped frame, all three files read. */
struct DumpFrame {
    int32_t counter = 0; /* the frame number in the file names */
    std::string stamp;
    DumpName left;
    DumpName right;
    DumpName result;
    DumpImage refImage;
    DumpImage cropImage;
    MatchResultFile match;
};

/* The names of one dumped frame's files, before any is read: slot 0 ORB_left, 1 ORB_right, 2 ORB_res. */
constexpr int DUMP_KINDS = 3;

struct DumpFrameFiles {
    std::string stamp; /* HHMMSSmmm */
    int32_t counter = 0;
    bool have[DUMP_KINDS] = {false, false, false};
    DumpName names[DUMP_KINDS];

    /* The reference camera's id from ORB_left, the crop camera's from ORB_right or ORB_res; -1 without the file. */
    int32_t RefId() const;
    int32_t CropId() const;
};

/* The dump files among `fileNames` (other names are skipped) by frame, in the order of time stamp, then counter. */
std::vector<DumpFrameFiles> GroupDumpFiles(const std::vector<std::string> &fileNames);

/* Whether a frame's images are read, or only checked and sized from their files (SizeDumpImage). */
enum class ImageBytes { READ, SIZE_ONLY };

/* Reads the files of one frame in `dir`; false with `error` naming the missing, malformed or truncated file. */
bool ReadDumpFrame(const std::string &dir, const DumpFrameFiles &files, DumpFrame &frame, std::string &error,
                   ImageBytes bytes = ImageBytes::READ);

/*
 * Every complete frame of a directory, in the order of its time stamp, then counter (a run across midnight sorts
 * wrongly). A frame with a missing, malformed or truncated file is left out and one message per problem is
 * appended to `errors`; names of files that are not dump files go to `ignored`.
 */
std::vector<DumpFrame> ReadDumpDirectory(const std::string &dir, std::vector<std::string> &errors,
                                         std::vector<std::string> &ignored);
std::vector<DumpFrame> ReadDumpDirectory(const std::string &dir, std::vector<std::string> &errors);

/* What a directory given on the command line holds. */
enum class DirState { MISSING, NOT_DIRECTORY, UNREADABLE, EMPTY, NO_DUMP_FILES, DUMP_FILES };

struct DirListing {
    DirState state = DirState::MISSING;
    std::vector<std::string> dumpFiles;
    std::vector<std::string> otherFiles; /* entries that are not dump files (subdirectories included) */
};

DirListing ListDumpDirectory(const std::string &dir);
/* The message for a directory that cannot be replayed, naming it; empty for DUMP_FILES. */
std::string DirProblem(const std::string &dir, const DirListing &listing);

/* Entry names of a directory, sorted, without "." and ".."; false when it cannot be opened. */
bool ListEntries(const std::string &dir, std::vector<std::string> &names);

/* True when the directory holds dump files itself. */
bool HasDumpFiles(const std::string &dir);

} // namespace TreskTools

#endif // TOOLS_FORMATS_DUMP_READER_H
