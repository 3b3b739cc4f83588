/*
 * Dumps of one matching pass: the two matching images, byte for byte with their row padding, and a text file with
 * the host matcher's matrices and rows, the software homography and the filtered and verified pairs.
 */
#include "diag/dump.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/tresk_log.h"
#include "diag/dump_format.h"
#include "diag/dump_names.h"

namespace HalCamera {

// Writes the data of one matching pass as three files tied together by one time stamp and counter
// value. DumpYUV drives the rest: it checks the switch and the record pointers, makes sure the
// directory is there, takes a DumpStamp, then formats and writes one file after another.
// gDumpCount is the state shared between dumps; it is copied into the stamp up front and advances
// once the third name has been formatted. Return codes of the file writers are dropped, so one
// file that fails does not hold back the next.
const char *DUMP_PATH = "/data/vendor/camera/tresk";
int32_t gDumpCount = 0;

namespace {

constexpr mode_t DUMP_DIR_MODE = 0755;
constexpr size_t WRITE_ELEMENT_SIZE = 1; /* bytes */

/* 2^31: doubles in (-2^31 - 1, 2^31) truncate to an int. */
constexpr double INT_SPAN = 2147483648.0;

// Takes clock and counter together, so one call gives a single stamp for all three names. On false
// `stamp` is left untouched and the caller must not build names from it.
bool ReadDumpStamp(DumpStamp &stamp)
{
    struct timeval now {};
    if (gettimeofday(&now, nullptr) != 0) {
        TRESK_LOGE("get time of day fail");
        return false;
    }
    struct tm local {};
    const time_t seconds = now.tv_sec;
    if (localtime_r(&seconds, &local) == nullptr) {
        TRESK_LOGE("get local time fail");
        return false;
    }
    stamp = MakeDumpStamp(local, static_cast<long>(now.tv_usec), gDumpCount);
    return true;
}

/* Bytes written of the crop camera's image: the reference camera's count, but never past its own image. */
unsigned int CropImageBytes(const CamParam &cropCam, uint32_t refBytes)
{
    // Widened before multiplying so that the product cannot wrap at 32 bits. A crop image of 480
    // rows of 704 bytes has 337920 bytes; with a reference count of 307200, only the first 307200
    // are written. The minimum never exceeds refBytes, so the narrowing cast loses nothing.
    const uint64_t ownBytes = static_cast<uint64_t>(cropCam.dmapHeight) * cropCam.dmapStride;
    return static_cast<unsigned int>(std::min<uint64_t>(ownBytes, refBytes));
}

/* The counter wraps to 0 instead of overflowing after INT32_MAX dumps. */
void AdvanceDumpCount()
{
    gDumpCount = (gDumpCount == INT32_MAX) ? 0 : gDumpCount + 1;
}

/* Pixel coordinate truncated toward zero; NaN is written as 0 and values beyond int as its limits. */
int TruncatePixel(double value)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= INT_SPAN) {
        return INT_MAX;
    }
    // The lower bound is one further out than the upper because truncation goes toward zero:
    // -2147483648.5 still becomes INT_MIN by the plain cast, while -2147483649.0 does not fit.
    if (value <= -INT_SPAN - 1.0) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

/* Each writer below returns false when a write failed; the writes after that are not attempted. */
bool WriteMatrix(FILE *file, const double *m)
{
    return std::fprintf(file, "%f, %f, %f\n%f, %f, %f\n%f, %f, %f\n", m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                        m[8]) >= 0;
}

/* Host rows raw, in 1/128 matching-image pixels; at most the table's rows. */
bool WriteHostRows(FILE *file, const FovParamIn &in)
{
    const uint32_t rows = HostRowsRead(in.matchedKpsNum);
    bool written = true;
    for (uint32_t i = 0; i < rows && written; ++i) {
        const KpPair &row = in.kpPairs[i];
        written = std::fprintf(file, "%u, %u, %u, %u, %u, %u\n", i, row.firstX, row.firstY, row.secondX, row.secondY,
                               row.distance) >= 0;
    }
    return written;
}

/* Pairs in whole matching-image pixels; at most the record's capacity. */
bool WritePairs(FILE *file, const OrbInfo &orb)
{
    const int32_t count = ValidPairs(orb);
    bool written = true;
    for (int32_t j = 0; j < count && written; ++j) {
        written = std::fprintf(file, "%d, %d, %d, %d, %d\n", j, TruncatePixel(orb.srcX[j]), TruncatePixel(orb.srcY[j]),
                               TruncatePixel(orb.dstX[j]), TruncatePixel(orb.dstY[j])) >= 0;
    }
    return written;
}

const double *MatrixOf(ResultEntry entry, const FovParamIn &in, const MatchResults &results)
{
    switch (entry) {
        case ResultEntry::RET_MATRIX:
            return in.retMatrix;
        case ResultEntry::MAT_CENTER:
            return in.matCenter;
        case ResultEntry::SOFT_HOMOGRAPHY:
        default:
            return results.homography;
    }
}

/* A count entry's value; every count is a 32-bit value, signed or unsigned. */
long long CountOf(ResultEntry entry, const FovParamIn &in, const MatchResults &results)
{
    switch (entry) {
        case ResultEntry::MATCHED_POINTS:
            return in.matchedPointsNum;
        case ResultEntry::MATCHED_KPS:
            return in.matchedKpsNum;
        case ResultEntry::FILTERED_COUNT:
            return results.filteredOrb->matchNum;
        case ResultEntry::RANSACED_COUNT:
        default:
            return results.ransacedOrb->matchNum;
    }
}

const OrbInfo &PairsOf(ResultEntry entry, const MatchResults &results)
{
    return (entry == ResultEntry::FILTERED_PAIRS) ? *results.filteredOrb : *results.ransacedOrb;
}

/* One entry of the match-result text, as diag/dump_format.h lays it out. */
bool WriteEntry(FILE *file, const ResultLabel &label, const FovParamIn &in, const MatchResults &results)
{
    if (label.layout == ResultLayout::UNSIGNED_COUNT || label.layout == ResultLayout::SIGNED_COUNT) {
        return std::fprintf(file, "%s%lld\n", label.text, CountOf(label.entry, in, results)) >= 0;
    }
    if (std::fprintf(file, "%s\n", label.text) < 0) {
        return false;
    }
    switch (label.layout) {
        case ResultLayout::MATRIX:
            return WriteMatrix(file, MatrixOf(label.entry, in, results));
        case ResultLayout::ROWS:
            return WriteHostRows(file, in);
        case ResultLayout::PAIRS:
        default:
            return WritePairs(file, PairsOf(label.entry, results));
    }
}

/*
 * Closes a file written to by `method`: 0, or -1 with an Error line when a write (`written` false), the flush of the
 * buffered rest or the close failed, for example on a full disk. The file is closed either way.
 */
int CloseWrittenFile(FILE *file, bool written, const char *method, const char *fileName)
{
    const bool flushed = written && std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed) {
        TRESK_LOGE("%s() write failed: %s", method, fileName);
        return -1;
    }
    return 0;
}

} // namespace

DumpRecord DumpYUV(uint32_t isDump, const char *dumpDir, const FrameDump &frame)
{
    DumpRecord record {};
    // Tested before anything touches the file system; the zeroed record returned here reads as not
    // written. The pointers inside frame.results are not tested, so the caller must have set all
    // three.
    if (isDump == 0 || frame.refCam == nullptr || frame.cropCam == nullptr || frame.paramIn == nullptr) {
        return record;
    }
    if (CreateDir(dumpDir) != 0) {
        return record;
    }
    const CamParam &refCam = *frame.refCam;
    const CamParam &cropCam = *frame.cropCam;
    DumpStamp stamp {};
    if (!ReadDumpStamp(stamp)) {
        return record;
    }
    const uint32_t imageBytes = refCam.dmapHeight * refCam.dmapStride;
    // One buffer serves all three names, so each file has to be written before the next name is
    // formatted.
    char name[DUMP_NAME_SIZE] = {0};
    if (!FormatLeftName(name, sizeof(name), dumpDir, stamp, refCam)) {
        TRESK_LOGE("Fail to sbprintf_s fileName1!");
        return record;
    }
    (void)SaveBuffToFile(name, refCam.dmapBuf, imageBytes);
    if (!FormatRightName(name, sizeof(name), dumpDir, stamp, cropCam, frame.cropRect)) {
        TRESK_LOGE("Fail to sbprintf_s fileName2");
        return record;
    }
    (void)SaveBuffToFile(name, cropCam.dmapBuf, CropImageBytes(cropCam, imageBytes));
    if (!FormatResultName(name, sizeof(name), dumpDir, stamp, cropCam, frame.refRect)) {
        TRESK_LOGE("Fail to sbprintf_s fileName3");
        return record;
    }
    (void)SaveMatchResToFile(name, *frame.paramIn, frame.results);
    // Reached only when all three names fitted. An earlier return leaves the counter as it was,
    // and the next dump uses the same number again.
    AdvanceDumpCount();
    record.written = true;
    // Taken from the stamp, since gDumpCount has already moved on to the next dump's value.
    record.counter = stamp.count;
    return record;
}

// Opening the directory is the existence test. A path that exists but cannot be opened, such as a
// plain file, goes on to mkdir, which fails, and the result is -1.
int CreateDir(const char *path)
{
    if (path == nullptr) {
        return -1;
    }
    DIR *dir = opendir(path);
    if (dir != nullptr) {
        TRESK_LOGI("[TreskAlgo]directory %s already exist", path);
        (void)closedir(dir);
        return 0;
    }
    TRESK_LOGI("directory %s is not exist, create ...", path);
    if (mkdir(path, DUMP_DIR_MODE) == 0) {
        return 0;
    }
    TRESK_LOGE("[TreskAlgo]create dir %s failed.", path);
    return -1;
}

int SaveBuffToFile(const char *fileName, const void *buffer, unsigned int size)
{
    TRESK_LOGI("%s: fileName=%s, size=%u", "SaveBuffToFile", (fileName != nullptr) ? fileName : "(null)", size);
    if (fileName == nullptr || buffer == nullptr || size == 0) {
        TRESK_LOGE("%s() Bad Parameter! s=%d", "SaveBuffToFile", static_cast<int>(size));
        return -1;
    }
    FILE *file = std::fopen(fileName, "w");
    if (file == nullptr) {
        TRESK_LOGE("%s() Can't Open file: %s", "SaveBuffToFile", fileName);
        return -1;
    }
    const size_t written = std::fwrite(buffer, WRITE_ELEMENT_SIZE, size, file);
    if (written != size) {
        TRESK_LOGE("%s() write buffer failed: size=%d, real=%d", "SaveBuffToFile", static_cast<int>(size),
                   static_cast<int>(written));
        (void)std::fclose(file);
        return -1;
    }
    if (CloseWrittenFile(file, true, "SaveBuffToFile", fileName) != 0) {
        return -1;
    }
    TRESK_LOGI("%s() write buffer success: %s", "SaveBuffToFile", fileName);
    return 0;
}

int SaveMatchResToFile(const char *fileName, const FovParamIn &orbRes, const MatchResults &results)
{
    if (fileName == nullptr) {
        TRESK_LOGE("%s() fileName or orbRes is nullptr", "SaveMatchResToFile");
        return -1;
    }
    FILE *file = std::fopen(fileName, "w");
    if (file == nullptr) {
        TRESK_LOGE("%s() Can't Open file: %s", "SaveMatchResToFile", fileName);
        return -1;
    }
    bool written = true;
    for (const ResultLabel &label : RESULT_LABELS) {
        written = written && WriteEntry(file, label, orbRes, results);
    }
    return CloseWrittenFile(file, written, "SaveMatchResToFile", fileName);
}

} // namespace HalCamera
