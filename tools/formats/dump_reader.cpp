// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Dump file names, the raw images, RUN.args and the grouping of a directory's files into frames, with errors that
 * name the file and the line.
 */
#include "tools/formats/dump_reader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "cli/visible_text.h"
#include "diag/dump_format.h"
#include "tools/formats/bounded_file.h"
#include "tools/formats/line_reader.h"
#include "tools/formats/text_scanner.h"

namespace TreskTools {
namespace {

using TreskCli::Visible;

// Turns a directory of dump files into frames held in memory. ListDumpDirectory sorts the entries
// into dump files and others by trying ParseDumpName on each name, and GroupDumpFiles gathers the
// parsed names by time stamp and counter. ReadDumpFrame then checks that a frame has all its
// files, and loads or only sizes the two images and parses the match result. ReadDumpDirectory
// runs this whole path, and one bad frame does not stop the others. ReadRunArgs is separate and
// reads the settings file beside a run directory.
constexpr size_t STAMP_CHARS = 9; /* HHMMSSmmm */

/* "%04d" of a region, as the library writes it: "0996x0936x2008x1128". */
bool ScanRegion(TextScanner &s, ScalerCropRegion &r)
{
    return s.Int32(r.left) && s.Literal("x") && s.Int32(r.top) && s.Literal("x") && s.Int32(r.width) &&
           s.Literal("x") && s.Int32(r.height);
}

/* "<stamp>_<counter>_<height>x<width>x<id>_" after the kind's prefix. */
bool ScanNameHead(TextScanner &s, DumpName &name)
{
    return s.Digits(STAMP_CHARS, name.stamp) && s.Literal("_") && s.Int32(name.counter) && s.Literal("_") &&
           s.Uint32(name.dmapHeight) && s.Literal("x") && s.Uint32(name.dmapWidth) && s.Literal("x") &&
           s.Int32(name.physicalId) && s.Literal("_") && ScanRegion(s, name.rect);
}

// The slot of a kind in DumpFrameFiles::have and names. LoadFrame's KIND_NAMES and its fixed
// indices 0, 1 and 2 rely on this same order, so they must change together.
int32_t KindOrder(DumpKind kind)
{
    return kind == DumpKind::LEFT ? 0 : (kind == DumpKind::RIGHT ? 1 : 2);
}

// Copies the parsed names into the frame without opening a file. All slots are checked before the
// first assignment, so a frame with a missing file leaves the output untouched. Stamp and counter
// can come from the left name because GroupDumpFiles only puts names sharing both into one group.
bool LoadFrame(const std::string &dir, const DumpFrameFiles &files, DumpFrame &frame, std::string &error)
{
    static const char *const KIND_NAMES[] = {HalCamera::DUMP_LEFT_PREFIX, HalCamera::DUMP_RIGHT_PREFIX,
                                             HalCamera::DUMP_RESULT_PREFIX};
    for (int k = 0; k < DUMP_KINDS; ++k) {
        if (!files.have[k]) {
            error = dir + ": frame " + std::to_string(files.counter) + " has no " + KIND_NAMES[k] + " file";
            return false;
        }
    }
    frame.left = files.names[0];
    frame.right = files.names[1];
    frame.result = files.names[2];
    frame.counter = frame.left.counter;
    frame.stamp = frame.left.stamp;
    return true;
}

bool ReadFrameImage(const std::string &dir, const DumpName &name, ImageBytes bytes, DumpImage &image,
                    std::string &error)
{
    const std::string path = dir + "/" + name.file;
    return bytes == ImageBytes::READ ? ReadDumpImage(path, name.dmapWidth, name.dmapHeight, image, error)
                                     : SizeDumpImage(path, name.dmapWidth, name.dmapHeight, image, error);
}

// Needs the names LoadFrame has put into the frame. The chain stops at the first failure, so the
// error describes one file, and the files after it are not looked at.
bool ReadFrameFiles(const std::string &dir, ImageBytes bytes, DumpFrame &frame, std::string &error)
{
    return ReadFrameImage(dir, frame.left, bytes, frame.refImage, error) &&
           ReadFrameImage(dir, frame.right, bytes, frame.cropImage, error) &&
           ParseMatchResult(dir + "/" + frame.result.file, frame.match, error);
}

// Accepts one setting or an empty line; anything else is refused. "--truth 12,8" sets truthX to
// 12, truthY to 8 and hasTruth. When the same option comes twice, the later line replaces the
// earlier one.
bool ParseArgsLine(const std::string &line, RunArgs &args)
{
    TextScanner s(line);
    if (s.Literal("--truth ")) {
        args.hasTruth = s.Int32(args.truthX) && s.Literal(",") && s.Int32(args.truthY) && s.AtEnd();
        return args.hasTruth;
    }
    if (s.Literal("--combo ")) {
        args.combination = s.Until(' ');
        return !args.combination.empty() && s.AtEnd();
    }
    return line.empty();
}

} // namespace

bool ListEntries(const std::string &dir, std::vector<std::string> &names)
{
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
        return false;
    }
    for (struct dirent *e = readdir(d); e != nullptr; e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    (void)closedir(d);
    // readdir gives no particular order, so sorting makes listings and messages repeatable. The
    // sort covers the whole vector, including names the caller had in it before.
    std::sort(names.begin(), names.end());
    return true;
}

// Parses into a local copy, so the output changes only on success. After the prefix and the shared
// head, only a right name goes on with the sensor height and width. The extension must then end
// the name, so a name with anything after it is not a dump file.
bool ParseDumpName(const std::string &fileName, DumpName &name)
{
    TextScanner s(fileName);
    DumpName parsed;
    bool ok = false;
    if (s.Literal(HalCamera::DUMP_LEFT_PREFIX)) {
        parsed.kind = DumpKind::LEFT;
        ok = ScanNameHead(s, parsed);
    } else if (s.Literal(HalCamera::DUMP_RIGHT_PREFIX)) {
        parsed.kind = DumpKind::RIGHT;
        ok = ScanNameHead(s, parsed) && s.Literal("x") && s.Uint32(parsed.rawHeight) && s.Literal("x") &&
             s.Uint32(parsed.rawWidth);
    } else if (s.Literal(HalCamera::DUMP_RESULT_PREFIX)) {
        parsed.kind = DumpKind::RESULT;
        ok = ScanNameHead(s, parsed);
    }
    if (!ok || !s.Literal(HalCamera::DUMP_FILE_EXTENSION) || !s.AtEnd()) {
        return false;
    }
    parsed.file = fileName;
    name = parsed;
    return true;
}

bool ImageStride(const std::string &path, uint64_t size, uint32_t width, uint32_t height, uint32_t &stride,
                 std::string &error)
{
    // Widened before multiplying, because the product of two 32-bit sizes may not fit in 32 bits.
    // The zero test below also keeps a height of 0 from reaching the divisions further down.
    const uint64_t named = static_cast<uint64_t>(width) * height; /* bytes of rows without padding */
    const std::string rows = std::to_string(height) + " rows of " + std::to_string(width) + " bytes";
    if (named == 0) {
        error = path + ": the file name gives an empty image of " + rows;
        return false;
    }
    if (size < named) {
        error = path + ": truncated: " + std::to_string(size) + " bytes, fewer than the " + std::to_string(named) +
                " bytes of the " + rows + " the file name gives";
        return false;
    }
    // Extra bytes are accepted only as equal padding on every row. With 4 rows of 10 bytes, a file
    // of 48 bytes gives a stride of 12, while 46 bytes cannot be split into 4 equal rows and is
    // refused.
    if (size % height != 0 || size / height > static_cast<uint64_t>(UINT32_MAX)) {
        error = path + ": too large: " + std::to_string(size) + " bytes, more than the " + std::to_string(named) +
                " bytes of the " + rows + " the file name gives, and not " + std::to_string(height) +
                " equal rows of a wider stride either";
        return false;
    }
    stride = static_cast<uint32_t>(size / height);
    return true;
}

bool ReadDumpImage(const std::string &path, uint32_t width, uint32_t height, DumpImage &image, std::string &error)
{
    std::string bytes;
    uint32_t stride = 0;
    if (!ReadWholeFile(path, MAX_IMAGE_BYTES, bytes, error) ||
        !ImageStride(path, bytes.size(), width, height, stride, error)) {
        return false;
    }
    // Reached only when the size and stride checks have passed, so a failed read leaves the
    // caller's image as it was.
    image.bytes.assign(bytes.begin(), bytes.end());
    image.width = width;
    image.height = height;
    image.stride = stride;
    return true;
}

bool SizeDumpImage(const std::string &path, uint32_t width, uint32_t height, DumpImage &image, std::string &error)
{
    uint64_t size = 0;
    uint32_t stride = 0;
    if (!ReadableSize(path, MAX_IMAGE_BYTES, size, error) || !ImageStride(path, size, width, height, stride, error)) {
        return false;
    }
    // Drops pixels from an earlier use of the same image, so that no old bytes remain beside the
    // new sizes.
    image.bytes.clear();
    image.width = width;
    image.height = height;
    image.stride = stride;
    return true;
}

// Stops at the first line it cannot parse; settings from the lines before it stay in the output
// even though the result is false.
bool ParseRunArgsText(const std::string &path, const std::string &text, RunArgs &args, std::string &error)
{
    LineReader reader(path, text);
    std::string line;
    while (!reader.AtEnd()) {
        (void)reader.Next(line);
        if (!ParseArgsLine(line, args)) {
            error = reader.Where() + "expected \"--truth X,Y\" or \"--combo NAME\", found \"" + Visible(line) + "\"";
            return false;
        }
    }
    return true;
}

bool ReadRunArgs(const std::string &runDir, RunArgs &args, std::string &error)
{
    std::string dir = runDir;
    // Trailing slashes would put the suffix inside the directory: "out/run1//" must become
    // "out/run1" to give "out/run1.args". The size test keeps a lone "/" from becoming empty.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    const std::string path = dir + ".args";
    struct stat info {};
    // The settings file is optional, so a failed stat counts as success and leaves the settings as
    // the caller passed them.
    if (stat(path.c_str(), &info) != 0) {
        return true;
    }
    std::string text;
    return ReadWholeFile(path, MAX_ARGS_BYTES, text, error) && ParseRunArgsText(path, text, args, error);
}

// Tests from the outermost condition inwards, and the first that applies gives the state. Both
// lists stay empty unless the directory could be opened and has entries, so callers can loop over
// them without looking at the state.
DirListing ListDumpDirectory(const std::string &dir)
{
    DirListing listing;
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0) {
        listing.state = DirState::MISSING;
        return listing;
    }
    std::vector<std::string> names;
    if (!S_ISDIR(info.st_mode)) {
        listing.state = DirState::NOT_DIRECTORY;
    } else if (!ListEntries(dir, names)) {
        listing.state = DirState::UNREADABLE;
    } else if (names.empty()) {
        listing.state = DirState::EMPTY;
    } else {
        DumpName name;
        for (const std::string &file : names) {
            (ParseDumpName(file, name) ? listing.dumpFiles : listing.otherFiles).push_back(file);
        }
        listing.state = listing.dumpFiles.empty() ? DirState::NO_DUMP_FILES : DirState::DUMP_FILES;
    }
    return listing;
}

std::string DirProblem(const std::string &dir, const DirListing &listing)
{
    const std::string shown = Visible(dir);
    // Having no default label lets compilers that check enum switches report a state left out
    // here.
    switch (listing.state) {
        case DirState::MISSING:
            return shown + ": no such directory";
        case DirState::NOT_DIRECTORY:
            return shown + ": not a directory";
        case DirState::UNREADABLE:
            return shown + ": directory cannot be read (permission?)";
        case DirState::EMPTY:
            return shown + ": directory is empty";
        case DirState::NO_DUMP_FILES:
            return shown + ": no dump files (ORB_left/ORB_right/ORB_res...yuv) among its " +
                   std::to_string(listing.otherFiles.size()) + " entries, nor in a subdirectory";
        case DirState::DUMP_FILES:
            break;
    }
    return "";
}

bool HasDumpFiles(const std::string &dir)
{
    return ListDumpDirectory(dir).state == DirState::DUMP_FILES;
}

int32_t DumpFrameFiles::RefId() const
{
    return have[KindOrder(DumpKind::LEFT)] ? names[KindOrder(DumpKind::LEFT)].physicalId : -1;
}

// Either file will do, as both are named with the crop camera's id; the image's name is preferred.
int32_t DumpFrameFiles::CropId() const
{
    const int right = KindOrder(DumpKind::RIGHT);
    const int result = KindOrder(DumpKind::RESULT);
    return have[right] ? names[right].physicalId : (have[result] ? names[result].physicalId : -1);
}

std::vector<DumpFrameFiles> GroupDumpFiles(const std::vector<std::string> &fileNames)
{
    /* Keyed by time stamp, then counter: chronological also when several processes dumped into one directory. */
    std::map<std::pair<std::string, int32_t>, DumpFrameFiles> byFrame;
    for (const std::string &file : fileNames) {
        DumpName name;
        if (!ParseDumpName(file, name)) {
            continue;
        }
        // The first file of a frame creates its entry and later ones fill the other slots. The
        // stamp has a fixed number of digits, so comparing it as text gives the order of time. If
        // two names share stamp, counter and kind, the later in the list replaces the earlier.
        DumpFrameFiles &f = byFrame[{name.stamp, name.counter}];
        f.stamp = name.stamp;
        f.counter = name.counter;
        f.have[KindOrder(name.kind)] = true;
        f.names[KindOrder(name.kind)] = name;
    }
    std::vector<DumpFrameFiles> frames;
    for (auto &entry : byFrame) {
        frames.push_back(std::move(entry.second));
    }
    return frames;
}

bool ReadDumpFrame(const std::string &dir, const DumpFrameFiles &files, DumpFrame &frame, std::string &error,
                   ImageBytes bytes)
{
    // The order matters: ReadFrameFiles builds its paths from the names LoadFrame stores in the
    // frame.
    return LoadFrame(dir, files, frame, error) && ReadFrameFiles(dir, bytes, frame, error);
}

std::vector<DumpFrame> ReadDumpDirectory(const std::string &dir, std::vector<std::string> &errors,
                                         std::vector<std::string> &ignored)
{
    // A directory that is missing or cannot be read gives an empty listing, so the result has no
    // frames and no error is added. DirProblem turns the listing's state into a message for that
    // case.
    const DirListing listing = ListDumpDirectory(dir);
    ignored.insert(ignored.end(), listing.otherFiles.begin(), listing.otherFiles.end());
    std::vector<DumpFrame> frames;
    for (const DumpFrameFiles &files : GroupDumpFiles(listing.dumpFiles)) {
        DumpFrame frame;
        std::string error;
        // A failed frame costs one message and is skipped: three frames of which one lacks its
        // result file give two frames and one error.
        if (!ReadDumpFrame(dir, files, frame, error)) {
            errors.push_back(error);
            continue;
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<DumpFrame> ReadDumpDirectory(const std::string &dir, std::vector<std::string> &errors)
{
    std::vector<std::string> ignored;
    return ReadDumpDirectory(dir, errors, ignored);
}

} // namespace TreskTools
