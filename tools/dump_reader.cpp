/*
 * Dump file names, the match-result text and the raw images, with errors that name the file and the line.
 */
#include "dump_reader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace TreskTools {
namespace {

constexpr int MATRIX_SIZE = 9;
// The matrices are square, so this is also the number of values in a row and the conversion count
// ReadMatrix expects from sscanf.
constexpr int MATRIX_ROWS = 3;
// The scan formats in ParseDumpName repeat this width as a literal 9, so the two must change
// together.
constexpr int STAMP_CHARS = 9; /* HHMMSSmmm */
// Signed copy of the capacity, so that ReadPairs can clamp its signed counts without mixing signed
// and unsigned values.
constexpr int32_t PAIR_CAPACITY = static_cast<int32_t>(HalCamera::KP_PAIR_CAPACITY);

/* Lines of a text file with their numbers, read one after the other. */
class LineReader {
public:
    explicit LineReader(const std::string &path) : path_(path) {}

    // Has to succeed before anything is read; until then the reader looks like an empty file.
    bool Load(std::string &error);
    bool AtEnd() const { return next_ >= lines_.size(); }
    const std::string &Peek() const { return lines_[next_]; }
    /* The next line, or false with `error` when the file has ended. */
    bool Next(std::string &line, const std::string &what, std::string &error);
    /* Message for the line just read. */
    std::string Where() const { return path_ + ":" + std::to_string(next_) + ": "; }
    // Names the line after the last one, where the missing text should have stood: 13 for a file
    // of 12 lines.
    std::string EndWhere() const { return path_ + ":" + std::to_string(lines_.size() + 1) + ": "; }

private:
    std::string path_;
    std::vector<std::string> lines_;
    // Zero-based index of the next unread line. After a read it equals the one-based number of the
    // line just returned, which is why Where() adds nothing to it.
    size_t next_ = 0;
};

// Loads the whole file up front. std::getline removes the newline, and a newline at the very end
// adds no empty line. An empty file still loads; the first Next() then reports its end.
bool LineReader::Load(std::string &error)
{
    std::ifstream file(path_);
    if (!file) {
        error = path_ + ": cannot open";
        return false;
    }
    for (std::string line; std::getline(file, line);) {
        lines_.push_back(line);
    }
    return true;
}

// `what` describes the expected content and is used only in the message for a file that ends too
// early. A failed call does not move the position.
bool LineReader::Next(std::string &line, const std::string &what, std::string &error)
{
    if (AtEnd()) {
        error = EndWhere() + "file ends where " + what + " was expected";
        return false;
    }
    line = lines_[next_++];
    return true;
}

// Consumes one line and requires an exact match, so trailing blanks or a carriage return count as
// a difference.
bool Expect(LineReader &reader, const std::string &text, std::string &error)
{
    std::string line;
    if (!reader.Next(line, "\"" + text + "\"", error)) {
        return false;
    }
    if (line != text) {
        error = reader.Where() + "expected \"" + text + "\", found \"" + line + "\"";
        return false;
    }
    return true;
}

// Reads the title line and then three rows into m in row-major order; m must have room for nine
// doubles. On failure, the rows before the bad one have already been written.
bool ReadMatrix(LineReader &reader, const std::string &name, double *m, std::string &error)
{
    if (!Expect(reader, name + ":", error)) {
        return false;
    }
    for (int r = 0; r < MATRIX_ROWS; ++r) {
        std::string line;
        if (!reader.Next(line, "a row of " + name, error)) {
            return false;
        }
        int used = 0;
        double *row = m + r * MATRIX_ROWS;
        // %n stores how many characters were consumed and does not add to sscanf's return value.
        // Comparing it with the line length catches trailing text: "1, 2, 3;" yields three numbers
        // but uses 7 of its 8 characters, so it is refused.
        if (std::sscanf(line.c_str(), "%lf, %lf, %lf%n", &row[0], &row[1], &row[2], &used) != MATRIX_ROWS ||
            static_cast<size_t>(used) != line.size()) {
            error = reader.Where() + "a row of " + name + " needs three numbers, found \"" + line + "\"";
            return false;
        }
    }
    return true;
}

/* "key<value>" with an integer value. */
bool ReadCount(LineReader &reader, const std::string &key, long &value, std::string &error)
{
    std::string line;
    if (!reader.Next(line, "\"" + key + "\"", error)) {
        return false;
    }
    int used = 0;
    // rfind(key, 0) == 0 means the line starts with key. It is tested first, so the pointer past
    // the key stays inside the string. For "matchedKpsNum: 12" the key takes 15 characters and the
    // number 2, which together make the full length of 17.
    if (line.rfind(key, 0) != 0 || std::sscanf(line.c_str() + key.size(), "%ld%n", &value, &used) != 1 ||
        key.size() + static_cast<size_t>(used) != line.size()) {
        error = reader.Where() + "expected \"" + key + "<number>\", found \"" + line + "\"";
        return false;
    }
    return true;
}

bool ReadHostRows(LineReader &reader, uint32_t count, std::vector<HalCamera::KpPair> &rows, std::string &error)
{
    if (!Expect(reader, "matcherout:", error)) {
        return false;
    }
    // The count in the header may exceed the capacity, but no more rows than the capacity are
    // expected in the file.
    const uint32_t expected = std::min(count, HalCamera::KP_PAIR_CAPACITY);
    for (uint32_t i = 0; i < expected; ++i) {
        std::string line;
        if (!reader.Next(line, "row " + std::to_string(i) + " of " + std::to_string(expected), error)) {
            return false;
        }
        unsigned int index = 0;
        HalCamera::KpPair p {};
        int used = 0;
        // The leading index must equal the loop counter, so a missing, repeated or swapped row is
        // reported at the line where it occurs. Rows accepted before that stay in the vector.
        if (std::sscanf(line.c_str(), "%u, %u, %u, %u, %u, %u%n", &index, &p.firstX, &p.firstY, &p.secondX, &p.secondY,
                        &p.distance, &used) != 6 ||
            static_cast<size_t>(used) != line.size() || index != i) {
            error =
                reader.Where() + "expected host row " + std::to_string(i) + " (six numbers), found \"" + line + "\"";
            return false;
        }
        rows.push_back(p);
    }
    return true;
}

bool ReadPairs(LineReader &reader, const std::string &header, int32_t count, std::vector<DumpedPair> &pairs,
               std::string &error)
{
    if (!Expect(reader, header, error)) {
        return false;
    }
    // Clamps the signed count to 0..PAIR_CAPACITY. With a count of -1 only the section title is
    // read and the list stays empty.
    const int32_t expected = std::max(0, std::min(count, PAIR_CAPACITY));
    for (int32_t j = 0; j < expected; ++j) {
        std::string line;
        if (!reader.Next(line, "pair " + std::to_string(j) + " of " + std::to_string(expected), error)) {
            return false;
        }
        int index = 0;
        DumpedPair p {};
        int used = 0;
        // Same checks as for the host rows, but the coordinates are scanned as signed numbers and
        // there is no distance column.
        if (std::sscanf(line.c_str(), "%d, %d, %d, %d, %d%n", &index, &p.srcX, &p.srcY, &p.dstX, &p.dstY, &used) != 5 ||
            static_cast<size_t>(used) != line.size() || index != j) {
            error = reader.Where() + "expected pair " + std::to_string(j) + " (five numbers), found \"" + line + "\"";
            return false;
        }
        pairs.push_back(p);
    }
    return true;
}

bool ReadHeader(LineReader &reader, MatchResultFile &r, std::string &error)
{
    long points = 0;
    long rows = 0;
    long filtered = 0;
    long ransaced = 0;
    // The calls stand in the order of the sections in the file, and each one consumes its own
    // lines, so they cannot be rearranged. The chain stops at the first failure, which leaves that
    // message in `error`. The counts are stored only after all of it has been read.
    if (!ReadMatrix(reader, "retMatrix", r.retMatrix, error) ||
        !ReadCount(reader, "matchedPointsNum: ", points, error) ||
        !ReadMatrix(reader, "matCenter", r.matCenter, error) || !ReadCount(reader, "matchedKpsNum: ", rows, error) ||
        !ReadCount(reader, "orbfilteredKpsNum: ", filtered, error) ||
        !ReadCount(reader, "ransacedKpsNum:", ransaced, error) ||
        !ReadMatrix(reader, "orvelhomomat", r.softHomography, error)) {
        return false;
    }
    r.matchedPointsNum = static_cast<uint32_t>(points);
    r.matchedKpsNum = static_cast<uint32_t>(rows);
    r.filteredNum = static_cast<int32_t>(filtered);
    r.ransacedNum = static_cast<int32_t>(ransaced);
    return true;
}

// Slot of each kind in FrameFiles. LoadFrame relies on this order both for its name table and for
// filling left, right and result.
int32_t KindOrder(DumpKind kind)
{
    return kind == DumpKind::LEFT ? 0 : (kind == DumpKind::RIGHT ? 1 : 2);
}

// A directory that cannot be opened gives an empty list, the same as an empty one. Entries such as
// "." and ".." are included and drop out later, when their names fail to parse.
std::vector<std::string> ListFiles(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
        return names;
    }
    for (struct dirent *e = readdir(d); e != nullptr; e = readdir(d)) {
        names.emplace_back(e->d_name);
    }
    (void)closedir(d);
    // readdir promises no order. Sorting makes the outcome repeatable, including which file wins
    // when two claim the same slot of a frame.
    std::sort(names.begin(), names.end());
    return names;
}

/* The three names of one frame; a slot is empty until its file is seen. */
struct FrameFiles {
    bool have[3] = {false, false, false};
    DumpName names[3];
};

// Works on names alone and opens no file. It reports the first missing kind, in slot order.
bool LoadFrame(const std::string &dir, int32_t counter, const FrameFiles &files, DumpFrame &frame, std::string &error)
{
    static const char *const KIND_NAMES[] = {"ORB_left", "ORB_right", "ORB_res"};
    for (int k = 0; k < 3; ++k) {
        if (!files.have[k]) {
            error = dir + ": frame " + std::to_string(counter) + " has no " + KIND_NAMES[k] + " file";
            return false;
        }
    }
    frame.left = files.names[0];
    frame.right = files.names[1];
    frame.result = files.names[2];
    // Taken from the left name; ReadDumpDirectory groups files by stamp and counter, so the other
    // two names carry the same values.
    frame.counter = frame.left.counter;
    frame.stamp = frame.left.stamp;
    return true;
}

// Needs the names that LoadFrame filled in. Both images use the dmap size from their own file
// name, and && ends the reading at the first file that fails.
bool ReadFrameFiles(const std::string &dir, DumpFrame &frame, std::string &error)
{
    return ReadDumpImage(dir + "/" + frame.left.file, frame.left.dmapWidth, frame.left.dmapHeight, frame.refImage,
                         error) &&
           ReadDumpImage(dir + "/" + frame.right.file, frame.right.dmapWidth, frame.right.dmapHeight, frame.cropImage,
                         error) &&
           ParseMatchResult(dir + "/" + frame.result.file, frame.match, error);
}

} // namespace

// Tries the three name patterns in turn. A failed attempt may already have written some fields, so
// `name` is meaningful only when the result is true. The raw size is set only by ORB_right names.
bool ParseDumpName(const std::string &fileName, DumpName &name)
{
    char stamp[STAMP_CHARS + 1] = {0};
    int used = 0;
    ScalerCropRegion &r = name.rect;
    const char *s = fileName.c_str();
    // Height comes before width in the name: "960x1280" gives dmapHeight 960 and dmapWidth 1280.
    // `used` is written only if the scan gets past ".yuv", so a wrong extension leaves it at 0,
    // and comparing it with the name's length also refuses extra characters at the end.
    if (std::sscanf(s, "ORB_left%9[0-9]_%d_%ux%ux%d_%dx%dx%dx%d.yuv%n", stamp, &name.counter, &name.dmapHeight,
                    &name.dmapWidth, &name.physicalId, &r.left, &r.top, &r.width, &r.height, &used) == 9 &&
        static_cast<size_t>(used) == fileName.size()) {
        name.kind = DumpKind::LEFT;
    } else if (std::sscanf(s, "ORB_right%9[0-9]_%d_%ux%ux%d_%dx%dx%dx%dx%ux%u.yuv%n", stamp, &name.counter,
                           &name.dmapHeight, &name.dmapWidth, &name.physicalId, &r.left, &r.top, &r.width, &r.height,
                           &name.rawHeight, &name.rawWidth, &used) == 11 &&
               static_cast<size_t>(used) == fileName.size()) {
        name.kind = DumpKind::RIGHT;
    } else if (std::sscanf(s, "ORB_res%9[0-9]_%d_%ux%ux%d_%dx%dx%dx%d.yuv%n", stamp, &name.counter, &name.dmapHeight,
                           &name.dmapWidth, &name.physicalId, &r.left, &r.top, &r.width, &r.height, &used) == 9 &&
               static_cast<size_t>(used) == fileName.size()) {
        name.kind = DumpKind::RESULT;
    } else {
        return false;
    }
    name.stamp = stamp;
    name.file = fileName;
    // %9[0-9] also accepts fewer than nine digits, so a short stamp passes the scan and is refused
    // here.
    return name.stamp.size() == static_cast<size_t>(STAMP_CHARS);
}

// Reads the sections in file order, as the counts from the header decide how many lines each list
// takes. The lists are appended to, so pass a result whose vectors are empty.
bool ParseMatchResult(const std::string &path, MatchResultFile &result, std::string &error)
{
    LineReader reader(path);
    if (!reader.Load(error) || !ReadHeader(reader, result, error) ||
        !ReadHostRows(reader, result.matchedKpsNum, result.rows, error) ||
        !ReadPairs(reader, "orbfiltered matchedout:", result.filteredNum, result.filtered, error) ||
        !ReadPairs(reader, "ransaced matchedout:", result.ransacedNum, result.ransaced, error)) {
        return false;
    }
    if (!reader.AtEnd()) {
        // Reads the surplus line before building the message, so that Where() gives its number.
        // Even an empty extra line is refused.
        std::string line;
        (void)reader.Next(line, "", error);
        error = reader.Where() + "unexpected line after the last section: \"" + line + "\"";
        return false;
    }
    return true;
}

bool ReadDumpImage(const std::string &path, uint32_t width, uint32_t height, DumpImage &image, std::string &error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    image.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const size_t size = image.bytes.size();
    // The zero tests come first because the modulo and the division would otherwise divide by
    // zero. For 10 rows of width 100, 1040 bytes pass with 104 per row; 1005 do not divide evenly,
    // and 900 leave only 90 per row. An empty file fails the last test when width is not zero.
    if (height == 0 || width == 0 || size % height != 0 || size / height < width) {
        error = path + ": " + std::to_string(size) + " bytes are not " + std::to_string(height) + " rows of at least " +
                std::to_string(width) + " bytes (truncated?)";
        return false;
    }
    image.width = width;
    image.height = height;
    // The name does not give the row length, so it is derived from the file size; anything beyond
    // `width` is padding at the end of each row.
    image.stride = static_cast<uint32_t>(size / height);
    return true;
}

// Looks only at names: one file of any kind is enough, even if its frame is incomplete or
// unreadable.
bool HasDumpFiles(const std::string &dir)
{
    DumpName name;
    for (const std::string &file : ListFiles(dir)) {
        if (ParseDumpName(file, name)) {
            return true;
        }
    }
    return false;
}

// Groups the files by frame, then loads each group. A frame that fails adds one message to
// `errors` and is left out, while the others are still returned. A directory that cannot be opened
// gives neither frames nor errors.
std::vector<DumpFrame> ReadDumpDirectory(const std::string &dir, std::vector<std::string> &errors)
{
    /* Keyed by time stamp, then counter: chronological also when several processes dumped into one directory. */
    std::map<std::pair<std::string, int32_t>, FrameFiles> byFrame;
    for (const std::string &file : ListFiles(dir)) {
        DumpName name;
        if (ParseDumpName(file, name)) {
            // operator[] creates an empty entry for the first file of a frame; later files with
            // the same stamp and counter fill its other slots.
            FrameFiles &f = byFrame[{name.stamp, name.counter}];
            f.have[KindOrder(name.kind)] = true;
            f.names[KindOrder(name.kind)] = name;
        }
    }
    std::vector<DumpFrame> frames;
    // The map iterates in key order. Stamps that parse have exactly nine digits, so comparing them
    // as text gives the same order as comparing them as numbers.
    for (const auto &entry : byFrame) {
        DumpFrame frame;
        std::string error;
        // LoadFrame must run first, since ReadFrameFiles builds its paths from the names it copies
        // into the frame; || skips the reading when a file is missing.
        if (!LoadFrame(dir, entry.first.second, entry.second, frame, error) || !ReadFrameFiles(dir, frame, error)) {
            errors.push_back(error);
            continue;
        }
        // Moved rather than copied, as a frame holds the full bytes of two images.
        frames.push_back(std::move(frame));
    }
    return frames;
}

} // namespace TreskTools
