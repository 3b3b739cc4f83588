// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Dump file names, the match-result text and the raw images, with errors that name the file and the line.
 */
#include "dump_reader.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "cli/visible_text.h"
#include "diag/dump_format.h"
#include "pairs/orb_info.h"
#include "text_scanner.h"

namespace TreskTools {
namespace {

using HalCamera::ResultEntry;
using HalCamera::ResultLayout;
using TreskCli::Visible;

constexpr int MATRIX_ROWS = 3;
constexpr size_t STAMP_CHARS = 9; /* HHMMSSmmm */

/*
 * Lines of a text held in memory with their numbers, read one after the other. Each line is copied into the
 * caller's string, whose buffer a loop reuses: a file of 1600 rows costs no allocation per row.
 */
class LineReader {
public:
    LineReader(const std::string &path, const std::string &text) : path_(Visible(path)), text_(text) {}

    bool AtEnd() const { return at_ >= text_.size(); }
    /* The next line, or false when the file has ended. */
    bool Next(std::string &line);
    /* Message for the line just read. */
    std::string Where() const { return path_ + ":" + std::to_string(next_) + ": "; }
    /* Message for a file that ended where `what` was expected. */
    std::string EndedBefore(const std::string &what) const
    {
        return path_ + ":" + std::to_string(next_ + 1) + ": file ends where " + what + " was expected";
    }

private:
    std::string path_;
    const std::string &text_;
    size_t at_ = 0;
    size_t next_ = 0;
};

/* Lines end with "\n" or with "\r\n" (a file that went through a Windows editor); the ending is not kept. */
bool LineReader::Next(std::string &line)
{
    if (AtEnd()) {
        return false;
    }
    const size_t end = std::min(text_.find('\n', at_), text_.size());
    const bool crlf = end > at_ && end < text_.size() && text_[end - 1] == '\r';
    line.assign(text_, at_, end - at_ - (crlf ? 1 : 0));
    at_ = end + 1;
    ++next_;
    return true;
}

/*
 * The size of a regular file of at most `maxBytes` that can be opened for reading; false with `error` naming the
 * file otherwise. Nothing is read.
 */
bool ReadableSize(const std::string &path, size_t maxBytes, uint64_t &size, std::string &error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes) {
        error = path + ": too large: " + std::to_string(size) + " bytes, more than the largest accepted, " +
                std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (access(path.c_str(), R_OK) != 0) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    return true;
}

/* The whole file, refused when it is not a regular file or larger than `maxBytes`; checked before allocating. */
bool ReadWholeFile(const std::string &path, size_t maxBytes, std::string &bytes, std::string &error)
{
    uint64_t size = 0;
    if (!ReadableSize(path, maxBytes, size, error)) {
        return false;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const size_t got = bytes.empty() ? 0 : std::fread(&bytes[0], 1, bytes.size(), file);
    const bool more = std::fgetc(file) != EOF;
    (void)std::fclose(file);
    if (got != bytes.size() || more) {
        error = path + ": file changed size while it was read";
        return false;
    }
    return true;
}

bool Expect(LineReader &reader, const std::string &text, std::string &error)
{
    std::string line;
    if (!reader.Next(line)) {
        error = reader.EndedBefore("\"" + text + "\"");
        return false;
    }
    if (line != text) {
        error = reader.Where() + "expected \"" + text + "\", found \"" + Visible(line) + "\"";
        return false;
    }
    return true;
}

/* A matrix entry: its label line ("retMatrix:") and three rows; errors name it without the colon. */
bool ReadMatrix(LineReader &reader, const std::string &label, double *m, std::string &error)
{
    const std::string name = label.substr(0, label.find(':'));
    if (!Expect(reader, label, error)) {
        return false;
    }
    for (int r = 0; r < MATRIX_ROWS; ++r) {
        std::string line;
        if (!reader.Next(line)) {
            error = reader.EndedBefore("a row of " + name);
            return false;
        }
        double *row = m + r * MATRIX_ROWS;
        TextScanner s(line);
        if (!s.Double(row[0]) || !s.Literal(", ") || !s.Double(row[1]) || !s.Literal(", ") || !s.Double(row[2]) ||
            !s.AtEnd()) {
            error = reader.Where() + "a row of " + name + " needs three numbers, found \"" + Visible(line) + "\"";
            return false;
        }
    }
    return true;
}

/* "key<value>" with an integer value in [min, max]. */
bool ReadCount(LineReader &reader, const std::string &key, int64_t min, int64_t max, int64_t &value, std::string &error)
{
    std::string line;
    if (!reader.Next(line)) {
        error = reader.EndedBefore("\"" + key + "\"");
        return false;
    }
    TextScanner s(line);
    if (!s.Literal(key.c_str()) || !s.Int(INT64_MIN / 2, INT64_MAX / 2, value) || !s.AtEnd()) {
        error = reader.Where() + "expected \"" + key + "<number>\", found \"" + Visible(line) + "\"";
        return false;
    }
    if (value < min || value > max) {
        error = reader.Where() + key + std::to_string(value) + " is outside " + std::to_string(min) + " to " +
                std::to_string(max);
        return false;
    }
    return true;
}

bool ParseHostRow(const std::string &line, uint32_t i, HalCamera::KpPair &p)
{
    TextScanner s(line);
    uint32_t index = 0;
    return s.Uint32(index) && index == i && s.Literal(", ") && s.Uint32(p.firstX) && s.Literal(", ") &&
           s.Uint32(p.firstY) && s.Literal(", ") && s.Uint32(p.secondX) && s.Literal(", ") && s.Uint32(p.secondY) &&
           s.Literal(", ") && s.Uint32(p.distance) && s.AtEnd();
}

bool ReadHostRows(LineReader &reader, const std::string &header, uint32_t count, std::vector<HalCamera::KpPair> &rows,
                  std::string &error)
{
    if (!Expect(reader, header, error)) {
        return false;
    }
    const uint32_t expected = HalCamera::HostRowsRead(count);
    rows.reserve(rows.size() + expected);
    std::string line;
    for (uint32_t i = 0; i < expected; ++i) {
        if (!reader.Next(line)) {
            error = reader.EndedBefore("row " + std::to_string(i) + " of " + std::to_string(expected));
            return false;
        }
        HalCamera::KpPair p {};
        if (!ParseHostRow(line, i, p)) {
            error = reader.Where() + "expected host row " + std::to_string(i) + " (six numbers), found \"" +
                    Visible(line) + "\"";
            return false;
        }
        rows.push_back(p);
    }
    return true;
}

bool ParsePair(const std::string &line, int32_t j, DumpedPair &p)
{
    TextScanner s(line);
    int32_t index = 0;
    return s.Int32(index) && index == j && s.Literal(", ") && s.Int32(p.srcX) && s.Literal(", ") && s.Int32(p.srcY) &&
           s.Literal(", ") && s.Int32(p.dstX) && s.Literal(", ") && s.Int32(p.dstY) && s.AtEnd();
}

bool ReadPairs(LineReader &reader, const std::string &header, int32_t count, std::vector<DumpedPair> &pairs,
               std::string &error)
{
    if (!Expect(reader, header, error)) {
        return false;
    }
    const int32_t expected = HalCamera::PairsWithin(count);
    pairs.reserve(pairs.size() + static_cast<size_t>(expected));
    std::string line;
    for (int32_t j = 0; j < expected; ++j) {
        if (!reader.Next(line)) {
            error = reader.EndedBefore("pair " + std::to_string(j) + " of " + std::to_string(expected));
            return false;
        }
        DumpedPair p {};
        if (!ParsePair(line, j, p)) {
            error = reader.Where() + "expected pair " + std::to_string(j) + " (five numbers), found \"" +
                    Visible(line) + "\"";
            return false;
        }
        pairs.push_back(p);
    }
    return true;
}

double *MatrixOf(ResultEntry entry, MatchResultFile &r)
{
    switch (entry) {
        case ResultEntry::RET_MATRIX:
            return r.retMatrix;
        case ResultEntry::MAT_CENTER:
            return r.matCenter;
        case ResultEntry::SOFT_HOMOGRAPHY:
        default:
            return r.softHomography;
    }
}

/* An entry as dump_format.h lays it out; a count goes to `counts` (by entry) and numbers the entry it counts. */
bool ReadEntry(LineReader &reader, const HalCamera::ResultLabel &label, int64_t *counts, MatchResultFile &r,
               std::string &error)
{
    int64_t &count = counts[static_cast<size_t>(label.entry)];
    const int64_t counted = counts[static_cast<size_t>(label.counter)];
    switch (label.layout) {
        case ResultLayout::MATRIX:
            return ReadMatrix(reader, label.text, MatrixOf(label.entry, r), error);
        case ResultLayout::UNSIGNED_COUNT:
            return ReadCount(reader, label.text, 0, UINT32_MAX, count, error);
        case ResultLayout::SIGNED_COUNT:
            return ReadCount(reader, label.text, INT32_MIN, INT32_MAX, count, error);
        case ResultLayout::ROWS:
            return ReadHostRows(reader, label.text, static_cast<uint32_t>(counted), r.rows, error);
        case ResultLayout::PAIRS:
        default:
            return ReadPairs(reader, label.text, static_cast<int32_t>(counted),
                             label.entry == ResultEntry::FILTERED_PAIRS ? r.filtered : r.ransaced, error);
    }
}

/* Every entry of the text in the table's order, then the counts into their fields. */
bool ReadEntries(LineReader &reader, MatchResultFile &r, std::string &error)
{
    int64_t counts[HalCamera::RESULT_ENTRY_COUNT] = {};
    for (const HalCamera::ResultLabel &label : HalCamera::RESULT_LABELS) {
        if (!ReadEntry(reader, label, counts, r, error)) {
            return false;
        }
    }
    r.matchedPointsNum = static_cast<uint32_t>(counts[static_cast<size_t>(ResultEntry::MATCHED_POINTS)]);
    r.matchedKpsNum = static_cast<uint32_t>(counts[static_cast<size_t>(ResultEntry::MATCHED_KPS)]);
    r.filteredNum = static_cast<int32_t>(counts[static_cast<size_t>(ResultEntry::FILTERED_COUNT)]);
    r.ransacedNum = static_cast<int32_t>(counts[static_cast<size_t>(ResultEntry::RANSACED_COUNT)]);
    return true;
}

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

int32_t KindOrder(DumpKind kind)
{
    return kind == DumpKind::LEFT ? 0 : (kind == DumpKind::RIGHT ? 1 : 2);
}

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

bool ReadFrameFiles(const std::string &dir, ImageBytes bytes, DumpFrame &frame, std::string &error)
{
    return ReadFrameImage(dir, frame.left, bytes, frame.refImage, error) &&
           ReadFrameImage(dir, frame.right, bytes, frame.cropImage, error) &&
           ParseMatchResult(dir + "/" + frame.result.file, frame.match, error);
}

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
    std::sort(names.begin(), names.end());
    return true;
}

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

bool ParseMatchResultText(const std::string &path, const std::string &text, MatchResultFile &result, std::string &error)
{
    LineReader reader(path, text);
    if (!ReadEntries(reader, result, error)) {
        return false;
    }
    if (!reader.AtEnd()) {
        std::string line;
        (void)reader.Next(line);
        error = reader.Where() + "unexpected line after the last section: \"" + Visible(line) + "\"";
        return false;
    }
    return true;
}

bool ParseMatchResult(const std::string &path, MatchResultFile &result, std::string &error)
{
    std::string text;
    return ReadWholeFile(path, MAX_MATCH_RESULT_BYTES, text, error) && ParseMatchResultText(path, text, result, error);
}

bool ImageStride(const std::string &path, uint64_t size, uint32_t width, uint32_t height, uint32_t &stride,
                 std::string &error)
{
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
    image.bytes.clear();
    image.width = width;
    image.height = height;
    image.stride = stride;
    return true;
}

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
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    const std::string path = dir + ".args";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return true;
    }
    std::string text;
    return ReadWholeFile(path, MAX_ARGS_BYTES, text, error) && ParseRunArgsText(path, text, args, error);
}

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
    return LoadFrame(dir, files, frame, error) && ReadFrameFiles(dir, bytes, frame, error);
}

std::vector<DumpFrame> ReadDumpDirectory(const std::string &dir, std::vector<std::string> &errors,
                                         std::vector<std::string> &ignored)
{
    const DirListing listing = ListDumpDirectory(dir);
    ignored.insert(ignored.end(), listing.otherFiles.begin(), listing.otherFiles.end());
    std::vector<DumpFrame> frames;
    for (const DumpFrameFiles &files : GroupDumpFiles(listing.dumpFiles)) {
        DumpFrame frame;
        std::string error;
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
