/*
 * Diagnostics: the parameter log lines, the dump file names, the image and match-result files, the dump directory
 * and the failure paths, all in a temporary directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "diag/dump.h"
#include "diag/dump_format.h"
#include "diag/dump_names.h"
#include "ransac/homography_model.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using HalCamera::DumpStamp;
using HalCamera::FovParamIn;
using HalCamera::FrameDump;
using HalCamera::OrbInfo;
using HalCamera::TreskAlgo;
using TreskTest::LogCapture;

/* The counter as the library was loaded, read before any test dumps. */
const int32_t COUNT_AT_LOAD = HalCamera::gDumpCount;

// A start value other than 0 lets the tests tell a counter that is read from one that is assumed:
// 3 shows up as 0003 in the names, and START_COUNT + 1 after one complete dump.
constexpr int32_t START_COUNT = 3;
constexpr uint32_t IMAGE_WIDTH = 6;  /* pixels */
constexpr uint32_t IMAGE_STRIDE = 8; /* bytes per row: two padding bytes per row */
constexpr uint32_t IMAGE_ROWS = 4;
// 8 * 4 = 32 bytes, padding included. The dumps are compared over this whole length, not over the
// 6 * 4 = 24 visible pixels.
constexpr size_t IMAGE_BYTES = IMAGE_STRIDE * IMAGE_ROWS;

// Binary mode and stream-buffer iterators keep zero bytes, line ends and white space as they are,
// so the result can be compared byte for byte. A file that cannot be opened gives an empty string,
// not an error.
std::string ReadFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A directory that does not exist gives the same empty list as an empty one, so tests that need
// the directory itself check for it separately. The iterator's order is unspecified. Sorting makes
// the indices fixed: ORB_left, then ORB_res, then ORB_right, since 'l' < 'r' and 'e' < 'i'.
std::vector<std::string> ListDir(const fs::path &dir)
{
    std::vector<std::string> names;
    if (!fs::exists(dir)) {
        return names;
    }
    for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Byte i is seed + 7 * i modulo 256. As 7 and 256 share no factor, no value repeats within 256
// bytes, so a shifted row or a wrong length shows in a comparison. With seed 100 the last of 32
// bytes is 100 + 217 = 317, stored as 61.
std::vector<uint8_t> MakeImage(size_t bytes, uint8_t seed)
{
    std::vector<uint8_t> image(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        image[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return image;
}

/*
 * Main (crop camera) and tele (reference camera) with 6 x 4 matching images in rows of 8 bytes; the dump directory
 * is a not yet existing child of a fresh temporary directory; the dump counter starts at 3.
 */
class DumpTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = TreskTest::MakeTempDir(testing::TempDir(), "tresk-dump-");
        ASSERT_FALSE(dir.empty());
        root_ = dir;
        SetDumpDir(root_ / "tresk");
        savedPath_ = HalCamera::DUMP_PATH;
        savedCount_ = HalCamera::gDumpCount;
        HalCamera::gDumpCount = START_COUNT;
        in_ = std::make_unique<FovParamIn>(TreskTest::MakeMainTeleFrame());
        refImage_ = MakeImage(IMAGE_BYTES, 1);
        cropImage_ = MakeImage(IMAGE_BYTES, 100);
        SetImage(in_->targetCam, IMAGE_ROWS, refImage_);
        SetImage(in_->curCam, IMAGE_ROWS, cropImage_);
        // The frame holds pointers into *in_, so a test that changes in_ after SetUp changes what
        // the next Dump sees. Replacing the in_ object itself would leave these pointers behind.
        frame_.paramIn = in_.get();
        frame_.refCam = &in_->targetCam;
        frame_.cropCam = &in_->curCam;
        frame_.cropRect = {1000, 750, 2000, 1500};
        // Set apart from the reference camera's own crop region (816, 612) on purpose: the left
        // name must show the camera's region and the result name this rectangle, and equal values
        // would hide a mix-up.
        frame_.refRect = {800, 600, 1632, 1224};
        // The homography goes in as the fixture's array, so a value written to homography_ later
        // in a test appears in the result file; MatchResultTextIsExact relies on this.
        frame_.results = {homography_, filtered_.get(), ransaced_.get()};
    }

    void TearDown() override
    {
        HalCamera::DUMP_PATH = savedPath_;
        HalCamera::gDumpCount = savedCount_;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing, so cleaning up does not turn a finished test into a failed one.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The global keeps a bare pointer into dumpDir_'s characters. Assigning to the string may move
    // them, so the pointer is taken again after the assignment; change the directory through this
    // method and not through dumpDir_ alone.
    void SetDumpDir(const fs::path &dir)
    {
        dumpDir_ = dir.string();
        HalCamera::DUMP_PATH = dumpDir_.c_str();
    }

    // The camera gets the address of the vector's storage, not a copy. The vector must stay alive
    // and keep its size until the dump is done. Width and stride are the same for every image
    // here; only the number of rows varies.
    static void SetImage(HalCamera::CamParam &cam, uint32_t rows, std::vector<uint8_t> &image)
    {
        cam.dmapWidth = IMAGE_WIDTH;
        cam.dmapHeight = rows;
        cam.dmapStride = IMAGE_STRIDE;
        cam.dmapBuf = image.data();
    }

    // Takes the directory from dumpDir_, not from the global, so the free function is tested with
    // explicit arguments. ObjectDumpsFromItsMembers covers the way through the global path.
    void Dump() const { HalCamera::DumpYUV(isDump_, dumpDir_.c_str(), frame_); }

    fs::path root_;
    std::string dumpDir_;
    const char *savedPath_ = nullptr;
    int32_t savedCount_ = 0;
    std::unique_ptr<FovParamIn> in_;
    std::vector<uint8_t> refImage_;
    std::vector<uint8_t> cropImage_;
    /* The library's results before any RANSAC stage: identity matrix, empty records. */
    double homography_[HalCamera::HOMOGRAPHY_SIZE] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::unique_ptr<OrbInfo> filtered_ = std::make_unique<OrbInfo>();
    std::unique_ptr<OrbInfo> ransaced_ = std::make_unique<OrbInfo>();
    FrameDump frame_ {};
    uint32_t isDump_ = 1;
};

TEST_F(DumpTest, NamesCarryTimeCounterCameraAndRectangle)
{
    // Hour, minute, second, milliseconds and count. The first four are padded to 2, 2, 2 and 3
    // digits and joined to 090507042; the count becomes 0003. After them come rows x width x
    // camera id, so 4x6x2 is the 6 x 4 image of camera 2.
    const DumpStamp stamp = {9, 5, 7, 42, 3};
    char name[HalCamera::DUMP_NAME_SIZE];
    ASSERT_TRUE(HalCamera::FormatLeftName(name, sizeof(name), "/d", stamp, *frame_.refCam));
    EXPECT_STREQ(name, "/d/ORB_left090507042_0003_4x6x2_0816x0612x1632x1224.yuv");
    ASSERT_TRUE(HalCamera::FormatRightName(name, sizeof(name), "/d", stamp, *frame_.cropCam, frame_.cropRect));
    // The right name carries two more fields than the others, the raw height and then the raw
    // width of the crop camera: 3000x4000 for a sensor 4000 wide and 3000 high.
    EXPECT_STREQ(name, "/d/ORB_right090507042_0003_4x6x0_1000x0750x2000x1500x3000x4000.yuv");
    ASSERT_TRUE(HalCamera::FormatResultName(name, sizeof(name), "/d", stamp, *frame_.cropCam, frame_.refRect));
    EXPECT_STREQ(name, "/d/ORB_res090507042_0003_4x6x0_0800x0600x1632x1224.yuv");
}

TEST(DumpCounterTest, StartsAtZero)
{
    // Compares the copy taken during static initialization. The counter itself cannot be used
    // here, as its value would depend on which tests ran before.
    EXPECT_EQ(COUNT_AT_LOAD, 0);
}

/* Local time and microseconds into the stamp of the names: every field from its own source. */
TEST(DumpStampTest, FieldsComeFromLocalTimeAndMicroseconds)
{
    struct {
        int hour;
        int minute;
        int second;
        long micros;
        int32_t count;
        long millis;
    } const cases[] = {
        {9, 5, 7, 42999, 3, 42},      /* milliseconds truncate */
        {23, 59, 58, 999999, 0, 999}, /* the largest values of each field */
        {0, 17, 43, 1000, 7, 1},      /* minute, second and count told apart */
        {0, 0, 0, 999, INT32_MAX, 0},
    };
    for (const auto &c : cases) {
        struct tm local {};
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        local.tm_mday = 28; /* fields no name uses, set apart from the others */
        local.tm_mon = 11;
        local.tm_year = 126;
        const DumpStamp stamp = HalCamera::MakeDumpStamp(local, c.micros, c.count);
        EXPECT_EQ(stamp.hour, c.hour) << c.micros;
        EXPECT_EQ(stamp.minute, c.minute) << c.micros;
        EXPECT_EQ(stamp.second, c.second) << c.micros;
        EXPECT_EQ(stamp.millis, c.millis) << c.micros;
        EXPECT_EQ(stamp.count, c.count) << c.micros;
    }
}

TEST_F(DumpTest, NameOf254CharactersFitsAndLongerFails)
{
    const DumpStamp stamp = {23, 59, 59, 999, 9999};
    char name[HalCamera::DUMP_NAME_SIZE];
    ASSERT_TRUE(HalCamera::FormatLeftName(name, sizeof(name), "", stamp, *frame_.refCam));
    // With an empty directory the name is just its fixed part, here 53 characters starting with
    // the slash. The directory may then have 254 - 53 = 201 characters; one more makes the name
    // 255 long, which leaves no room for the terminating zero.
    const size_t suffix = std::string(name).size();
    const std::string fitting(254 - suffix, 'a');
    ASSERT_TRUE(HalCamera::FormatLeftName(name, sizeof(name), fitting.c_str(), stamp, *frame_.refCam));
    EXPECT_EQ(std::string(name).size(), 254u);
    const std::string tooLong(255 - suffix, 'a');
    EXPECT_FALSE(HalCamera::FormatLeftName(name, sizeof(name), tooLong.c_str(), stamp, *frame_.refCam));
    // On failure the buffer holds an empty string, not a cut-off name and not the name from the
    // call before, so a caller cannot open a wrong file by mistake.
    EXPECT_STREQ(name, "");
}

TEST_F(DumpTest, DumpWritesBothImagesWithStrideAndTheResultUnderOneStamp)
{
    LogCapture log;
    Dump();
    EXPECT_TRUE(log.Has('I', "directory " + dumpDir_ + " is not exist, create ..."));
    EXPECT_TRUE(fs::is_directory(dumpDir_));
    // umask can only be read by setting it, so the next statement puts the old mask back at once.
    // Files created between the two calls would get too wide permissions.
    const mode_t mask = umask(0);
    (void)umask(mask);
    // The mode asked for is 0755, and the process mask takes bits away: a mask of 022 leaves 0755,
    // a mask of 077 leaves 0700. Comparing with plain 0755 would fail under a strict mask.
    EXPECT_EQ(static_cast<mode_t>(fs::status(dumpDir_).permissions() & fs::perms::all), 0755 & ~mask);
    EXPECT_EQ(HalCamera::gDumpCount, START_COUNT + 1);

    const std::vector<std::string> names = ListDir(dumpDir_);
    ASSERT_EQ(names.size(), 3u);
    // The matches refer to the characters of the strings in names, so names must stay alive and
    // unchanged until the captures have been compared.
    std::smatch left;
    std::smatch res;
    std::smatch right;
    ASSERT_TRUE(std::regex_match(names[0], left, std::regex(R"(ORB_left(\d{9})_0003_4x6x2_0816x0612x1632x1224\.yuv)")));
    ASSERT_TRUE(std::regex_match(names[1], res, std::regex(R"(ORB_res(\d{9})_0003_4x6x0_0800x0600x1632x1224\.yuv)")));
    ASSERT_TRUE(std::regex_match(names[2], right,
                                 std::regex(R"(ORB_right(\d{9})_0003_4x6x0_1000x0750x2000x1500x3000x4000\.yuv)")));
    // The nine digits must agree across the three names: one stamp is taken per dump. A clock read
    // for each file could cross a millisecond and break the set apart.
    EXPECT_EQ(left[1], res[1]);
    EXPECT_EQ(left[1], right[1]);

    const fs::path dir(dumpDir_);
    // All 32 bytes are expected, the two padding bytes of every row too: rows are written with
    // their stride, not cut to the width.
    EXPECT_EQ(ReadFile(dir / names[0]), std::string(refImage_.begin(), refImage_.end()));
    EXPECT_EQ(ReadFile(dir / names[2]), std::string(cropImage_.begin(), cropImage_.end()));
    EXPECT_EQ(ReadFile(dir / names[1]).rfind("retMatrix:\n", 0), 0u);

    log.Clear();
    Dump();
    EXPECT_TRUE(log.Has('I', "[TreskAlgo]directory " + dumpDir_ + " already exist"));
    EXPECT_FALSE(log.Contains("is not exist"));
    // Six files, not three overwritten ones. Even if both dumps fall into the same millisecond,
    // the counter makes the names differ, 0003 against 0004.
    EXPECT_EQ(ListDir(dumpDir_).size(), 6u);
    EXPECT_EQ(HalCamera::gDumpCount, START_COUNT + 2);
}

// The right image is written with the smaller of two byte counts, its own and the reference
// camera's: min(16, 32) = 16 for 2 rows and min(48, 32) = 32 for 6 rows.
TEST_F(DumpTest, CropImageNeverReadPastItsOwnBytes)
{
    struct {
        uint32_t cropRows;
        size_t written;
    } const cases[] = {
        {2, 2 * IMAGE_STRIDE}, /* smaller than the reference image: its own bytes */
        {6, IMAGE_BYTES},      /* larger: the reference camera's count */
    };
    for (const auto &c : cases) {
        /* Exactly the crop camera's own bytes, so that a read past them is caught by the address sanitizer. */
        std::vector<uint8_t> crop = MakeImage(c.cropRows * IMAGE_STRIDE, 50);
        SetImage(in_->curCam, c.cropRows, crop);
        Dump();
        for (const std::string &name : ListDir(dumpDir_)) {
            if (name.rfind("ORB_right", 0) == 0) {
                EXPECT_EQ(ReadFile(fs::path(dumpDir_) / name), std::string(crop.begin(), crop.begin() + c.written));
            }
        }
        // Each dump adds files under a new counter value. Without the removal, the second pass
        // would also find the first pass's right image and compare it with the wrong bytes.
        fs::remove_all(dumpDir_);
    }
}

TEST_F(DumpTest, MissingImageSkipsOnlyItsFile)
{
    in_->curCam.dmapBuf = nullptr;
    LogCapture log;
    Dump();
    // The size in the line is still 32: it comes from the image dimensions, which are intact, and
    // only the buffer pointer is null.
    EXPECT_TRUE(log.Has('E', "SaveBuffToFile() Bad Parameter! s=32"));
    const std::vector<std::string> names = ListDir(dumpDir_);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("ORB_left", 0), 0u);
    EXPECT_EQ(names[1].rfind("ORB_res", 0), 0u);
    // A skipped image does not abandon the dump: the result file is still written and the counter
    // moves on, unlike a directory or name failure, which leaves it alone.
    EXPECT_EQ(HalCamera::gDumpCount, START_COUNT + 1);
}

TEST_F(DumpTest, UncreatableDirectoryAbandonsTheDump)
{
    // The parent does not exist either, and only the last level of the path is created, so
    // creating it fails.
    SetDumpDir(root_ / "missing" / "tresk");
    LogCapture log;
    Dump();
    EXPECT_TRUE(log.Has('I', "directory " + dumpDir_ + " is not exist, create ..."));
    EXPECT_TRUE(log.Has('E', "[TreskAlgo]create dir " + dumpDir_ + " failed."));
    // Exactly two lines show that the dump stops there and does not go on to try the files, which
    // would log errors of their own.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(ListDir(root_).empty());
    EXPECT_EQ(HalCamera::gDumpCount, START_COUNT);
}

TEST_F(DumpTest, NameThatDoesNotFitAbandonsTheRest)
{
    /* Ten-digit rectangle fields make the result name the longest, then the right name, then the left one. */
    frame_.refRect = {1000000000, 1000000000, 1000000000, 1000000000};
    const DumpStamp stamp = {0, 0, 0, 0, START_COUNT};
    char name[HalCamera::DUMP_NAME_SIZE];
    // The stamp's digits do not affect the lengths, as its fields have fixed widths. Measured with
    // an empty directory, the left name has 53 characters, the right 64 and the result 76.
    ASSERT_TRUE(HalCamera::FormatLeftName(name, sizeof(name), "", stamp, *frame_.refCam));
    const size_t left = std::string(name).size();
    ASSERT_TRUE(HalCamera::FormatRightName(name, sizeof(name), "", stamp, *frame_.cropCam, frame_.cropRect));
    const size_t right = std::string(name).size();
    ASSERT_TRUE(HalCamera::FormatResultName(name, sizeof(name), "", stamp, *frame_.cropCam, frame_.refRect));
    const size_t result = std::string(name).size();
    // The order of the lengths is a precondition of the cases below. A directory that makes one
    // name too long must still leave room for the names written before it, or the expected file
    // counts would be wrong.
    ASSERT_LT(left, right);
    ASSERT_LT(right, result);

    /* For each name, a directory that makes it exactly 255 characters long while the shorter ones still fit. */
    struct {
        size_t suffix; /* characters of the name after the directory */
        const char *line;
        size_t files;
    } const cases[] = {{left, "Fail to sbprintf_s fileName1!", 0},
                       {right, "Fail to sbprintf_s fileName2", 1},
                       {result, "Fail to sbprintf_s fileName3", 2}};
    // The added one is the slash between root_ and the directory name made of 'd'.
    const size_t rootLength = root_.string().size() + 1;
    for (const auto &c : cases) {
        // For the right name, 255 - 64 = 191 characters of directory: the left name gets 191 + 53
        // = 244 and is written, while the right name reaches 255 and fails, so one file remains.
        const size_t dirLength = HalCamera::DUMP_NAME_SIZE - c.suffix;
        ASSERT_GT(dirLength, rootLength);
        SetDumpDir(root_ / std::string(dirLength - rootLength, 'd'));
        LogCapture log;
        Dump();
        EXPECT_TRUE(log.Has('E', c.line)) << c.line;
        EXPECT_EQ(ListDir(dumpDir_).size(), c.files) << c.line;
        // An abandoned dump does not advance the counter, even when one or two files were already
        // written. The next case therefore starts from 3 again.
        EXPECT_EQ(HalCamera::gDumpCount, START_COUNT);
    }
}

TEST_F(DumpTest, SwitchOffWritesAndLogsNothing)
{
    isDump_ = 0;
    LogCapture log;
    HalCamera::DumpParamIn(isDump_, *in_);
    Dump();
    EXPECT_TRUE(log.Lines().empty());
    // The root is listed, not the dump directory, to show that with the switch off not even the
    // directory is created.
    EXPECT_TRUE(ListDir(root_).empty());
    EXPECT_EQ(HalCamera::gDumpCount, START_COUNT);
}

// Every field gets a value of its own, so swapped cameras or fields change the text. The crop
// camera's value comes first in each pair, as in dmapWidth(640,320).
TEST_F(DumpTest, ParameterLogIsThreeLines)
{
    in_->curCam.dmapWidth = 640;
    in_->curCam.dmapHeight = 480;
    in_->curCam.dmapStride = 704;
    in_->targetCam.dmapWidth = 320;
    in_->targetCam.dmapHeight = 240;
    in_->targetCam.dmapStride = 384;
    for (int32_t i = 0; i < HalCamera::CALIB_ITEM_CAPACITY; ++i) {
        HalCamera::CalibItem &item = in_->calib.item[i];
        item.bfx = 10 + i;
        item.bfy = 20 + i;
        item.xOffset = -30 - i;
        item.yOffset = 40 + i;
        // Steps of 1 from 1.5 and 2.25 are exact in a float, so the six printed decimals hold no
        // rounding error.
        item.startZoom = 1.5f + static_cast<float>(i);
        item.endZoom = 2.25f + static_cast<float>(i);
        item.id = static_cast<uint8_t>(7 + i);
    }
    LogCapture log;
    HalCamera::DumpParamIn(isDump_, *in_);
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Has('I', "zoom=3.000000,physicalid(0, 2),logicalid(0, 2),rawWidth(4000,3264),"
                             "rawHeight(3000,2448),cropregion([1000,750,2000,1500],[816,612,1632,1224])"));
    EXPECT_TRUE(log.Has('I', "dmapWidth(640,320), dmapHeight(480,240),dmapStride(704,384),duringT=1,currentId=0,"
                             "targetId=2"));
    // The calibration count is 2, yet three items are logged: the line prints the whole table and
    // does not stop at the count.
    EXPECT_TRUE(log.Has('I', "CALIB: count(2), bfx(10,11,12),bfy(20,21,22),xOffset(-30,-31,-32),yOffset(40,41,42),"
                             "startZoom(1.500000,2.500000,3.500000),endZoom(2.250000,3.250000,4.250000),id(7,8,9)"));
    EXPECT_TRUE(ListDir(root_).empty());
}

// Fills one row of the four parallel arrays and leaves matchNum alone, so the caller must set a
// count that covers row j.
void SetOrbPair(HalCamera::OrbInfo &orb, int32_t j, double srcX, double srcY, double dstX, double dstY)
{
    orb.srcX[j] = srcX;
    orb.srcY[j] = srcY;
    orb.dstX[j] = dstX;
    orb.dstY[j] = dstY;
}

TEST_F(DumpTest, MatchResultTextIsExact)
{
    // The values cover a fraction, negative numbers and 0.0001, which six fixed decimals print as
    // 0.000100.
    const double ret[9] = {1.5, -0.25, 3, 0, 1, -2.125, 0.0001, 0, 1};
    std::copy(std::begin(ret), std::end(ret), in_->retMatrix);
    in_->matchedPointsNum = 123;
    in_->matchedKpsNum = 2;
    in_->kpPairs[0] = {1280, 640, 1300, 650, 17};
    in_->kpPairs[1] = {0, 1, 2, 3, 4};
    in_->kpPairs[2] = {9, 9, 9, 9, 9}; /* past the count: not written */
    homography_[2] = 2.5;
    filtered_->matchNum = 2;
    // Coordinates are cut toward zero, not rounded: 12.9 gives 12, 14.99 gives 14 and 0.5 gives 0.
    SetOrbPair(*filtered_, 0, 12.9, 3.2, 14.99, 0.5);
    /* Beyond int, NaN, the largest pixel coordinate of the 1/128 format, and a slightly negative value. */
    SetOrbPair(*filtered_, 1, 1e12, std::nan(""), 33554431.99, -0.7);
    ransaced_->matchNum = 1;
    SetOrbPair(*ransaced_, 0, 7.7, 8.8, 9.9, 10.1);
    const fs::path file = root_ / "res.yuv";
    ASSERT_EQ(HalCamera::SaveMatchResToFile(file.c_str(), *in_, frame_.results), 0);
    // The whole text is compared, so spacing belongs to the format as well: ransacedKpsNum:1 has
    // no blank after the colon, while orbfilteredKpsNum: 2 has one.
    EXPECT_EQ(ReadFile(file), "retMatrix:\n"
                              "1.500000, -0.250000, 3.000000\n"
                              "0.000000, 1.000000, -2.125000\n"
                              "0.000100, 0.000000, 1.000000\n"
                              "matchedPointsNum: 123\n"
                              "matCenter:\n"
                              "1.000000, 0.000000, 0.000000\n"
                              "0.000000, 1.000000, 0.000000\n"
                              "0.000000, 0.000000, 1.000000\n"
                              "matchedKpsNum: 2\n"
                              "orbfilteredKpsNum: 2\n"
                              "ransacedKpsNum:1\n"
                              "orvelhomomat:\n"
                              "1.000000, 0.000000, 2.500000\n"
                              "0.000000, 1.000000, 0.000000\n"
                              "0.000000, 0.000000, 1.000000\n"
                              "matcherout:\n"
                              "0, 1280, 640, 1300, 650, 17\n"
                              "1, 0, 1, 2, 3, 4\n"
                              "orbfiltered matchedout:\n"
                              "0, 12, 3, 14, 0\n"
                              "1, 2147483647, 0, 33554431, 0\n"
                              "ransaced matchedout:\n"
                              "0, 7, 8, 9, 10\n");
}

/*
 * The format table the writer, the tools' reader and the seed script share: every entry once, at its own index, and
 * every section of rows or pairs counted by a count entry that the file holds before it (the reader needs the count
 * first).
 */
TEST(DumpFormatTest, EntriesInOrderAndEverySectionCountedBeforeIt)
{
    using HalCamera::ResultLayout;
    const auto isCount = [](ResultLayout layout) {
        return layout == ResultLayout::UNSIGNED_COUNT || layout == ResultLayout::SIGNED_COUNT;
    };
    for (unsigned i = 0; i < HalCamera::RESULT_ENTRY_COUNT; ++i) {
        const HalCamera::ResultLabel &label = HalCamera::RESULT_LABELS[i];
        EXPECT_EQ(static_cast<unsigned>(label.entry), i) << label.text;
        if (label.layout == ResultLayout::ROWS || label.layout == ResultLayout::PAIRS) {
            const auto counter = static_cast<unsigned>(label.counter);
            // An assertion and not an expectation, because counter is used as a table index right
            // after it. The strict comparison also rules out a section that counts itself.
            ASSERT_LT(counter, i) << label.text;
            EXPECT_TRUE(isCount(HalCamera::RESULT_LABELS[counter].layout)) << label.text;
        } else {
            // An entry that needs no counter names itself in that field, so a reader can tell it
            // from a counted section without a special value.
            EXPECT_EQ(label.counter, label.entry) << label.text;
        }
    }
}

// Counts the line ends after the first from and before the first to: "a:\n1\n2\nb:" between "a:\n"
// and "b:" gives 2. A missing or misplaced label gives SIZE_MAX, which no expected row count
// equals, so a broken file is not taken for an empty section.
size_t LinesBetween(const std::string &text, const std::string &from, const std::string &to)
{
    const size_t begin = text.find(from);
    const size_t end = text.find(to);
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        return SIZE_MAX;
    }
    const std::string section = text.substr(begin + from.size(), end - begin - from.size());
    return static_cast<size_t>(std::count(section.begin(), section.end(), '\n'));
}

TEST_F(DumpTest, MatchResultSectionsEmptyAndCapped)
{
    const fs::path file = root_ / "res.yuv";
    in_->matchedKpsNum = 0;
    filtered_->matchNum = 0;
    // A negative count is printed as it stands, -1, but writes no rows; the label of the section
    // remains.
    ransaced_->matchNum = -1;
    ASSERT_EQ(HalCamera::SaveMatchResToFile(file.c_str(), *in_, frame_.results), 0);
    const std::string empty = ReadFile(file);
    const std::string tail = "matcherout:\norbfiltered matchedout:\nransaced matchedout:\n";
    EXPECT_EQ(empty.substr(empty.size() - tail.size()), tail);
    EXPECT_NE(empty.find("orbfilteredKpsNum: 0\nransacedKpsNum:-1\n"), std::string::npos);

    /* Counts past the 1600-row tables write the tables' rows only. */
    in_->matchedKpsNum = 1700;
    filtered_->matchNum = 2000;
    ransaced_->matchNum = 1601;
    // Writes to the same path again. The checks below need the old text to be replaced: had it
    // been kept, the first labels found would be those of the empty sections.
    ASSERT_EQ(HalCamera::SaveMatchResToFile(file.c_str(), *in_, frame_.results), 0);
    // The last section has no label after it, so a mark is appended to end it. The text "end"
    // occurs in none of the labels, which makes it a clear stop.
    const std::string capped = ReadFile(file) + "end";
    EXPECT_EQ(LinesBetween(capped, "matcherout:\n", "orbfiltered matchedout:"), 1600u);
    EXPECT_EQ(LinesBetween(capped, "orbfiltered matchedout:\n", "ransaced matchedout:"), 1600u);
    EXPECT_EQ(LinesBetween(capped, "ransaced matchedout:\n", "end"), 1600u);
}

TEST_F(DumpTest, FileErrorsReturnMinusOneWithTheirLines)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // Its directory does not exist, so opening for writing must fail whatever rights the test runs
    // with.
    const std::string unopenable = (root_ / "missing" / "file.yuv").string();
    LogCapture log;
    EXPECT_EQ(HalCamera::SaveBuffToFile(nullptr, bytes, 4), -1);
    EXPECT_TRUE(log.Has('E', "SaveBuffToFile() Bad Parameter! s=4"));
    EXPECT_EQ(HalCamera::SaveBuffToFile("x", nullptr, 4), -1);
    EXPECT_EQ(HalCamera::SaveBuffToFile("x", bytes, 0), -1);
    EXPECT_TRUE(log.Has('E', "SaveBuffToFile() Bad Parameter! s=0"));
    EXPECT_EQ(HalCamera::SaveBuffToFile(unopenable.c_str(), bytes, 4), -1);
    EXPECT_TRUE(log.Has('I', "SaveBuffToFile: fileName=" + unopenable + ", size=4"));
    EXPECT_TRUE(log.Has('E', "SaveBuffToFile() Can't Open file: " + unopenable));
    EXPECT_EQ(HalCamera::SaveMatchResToFile(nullptr, *in_, frame_.results), -1);
    EXPECT_TRUE(log.Has('E', "SaveMatchResToFile() fileName or orbRes is nullptr"));
    EXPECT_EQ(HalCamera::SaveMatchResToFile(unopenable.c_str(), *in_, frame_.results), -1);
    EXPECT_TRUE(log.Has('E', "SaveMatchResToFile() Can't Open file: " + unopenable));
    // The earlier lines must go first, since the check after CreateDir(nullptr) asks for an empty
    // log: a null directory is refused without a message.
    log.Clear();
    EXPECT_EQ(HalCamera::CreateDir(nullptr), -1);
    EXPECT_TRUE(log.Lines().empty());
    // Checked before the successful write below adds ok.bin, which would otherwise hide a file
    // left by one of the failed calls.
    EXPECT_TRUE(ListDir(root_).empty());

    const std::string good = (root_ / "ok.bin").string();
    EXPECT_EQ(HalCamera::SaveBuffToFile(good.c_str(), bytes, 4), 0);
    EXPECT_TRUE(log.Has('I', "SaveBuffToFile() write buffer success: " + good));
    EXPECT_EQ(ReadFile(good), std::string("\x01\x02\x03\x04"));
}

/*
 * A full device: a write larger than any stdio buffer comes back short; a small one fills the buffer and fails when
 * the file is flushed and closed, and so does the match-result text. Each returns -1 with its Error line and never
 * the success line.
 */
TEST_F(DumpTest, WritesToAFullDeviceReturnMinusOne)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::vector<uint8_t> big(1u << 20, 0xAB);
    const uint8_t small[4] = {1, 2, 3, 4};
    LogCapture log;
    EXPECT_EQ(HalCamera::SaveBuffToFile("/dev/full", big.data(), static_cast<unsigned int>(big.size())), -1);
    // The text ends at "real=" because the number of bytes accepted before the failure depends on
    // the buffering of the C library. 1048576 is the 1 << 20 asked for.
    EXPECT_TRUE(log.Contains("SaveBuffToFile() write buffer failed: size=1048576, real="));
    log.Clear();
    EXPECT_EQ(HalCamera::SaveBuffToFile("/dev/full", small, sizeof(small)), -1);
    EXPECT_TRUE(log.Has('E', "SaveBuffToFile() write failed: /dev/full"));
    EXPECT_FALSE(log.Contains("write buffer success"));
    log.Clear();
    EXPECT_EQ(HalCamera::SaveMatchResToFile("/dev/full", *in_, frame_.results), -1);
    EXPECT_TRUE(log.Has('E', "SaveMatchResToFile() write failed: /dev/full"));
    /* A match-result text longer than the buffer fails at a write already, with the same line. */
    in_->matchedKpsNum = HalCamera::KP_PAIR_CAPACITY;
    log.Clear();
    EXPECT_EQ(HalCamera::SaveMatchResToFile("/dev/full", *in_, frame_.results), -1);
    EXPECT_TRUE(log.Has('E', "SaveMatchResToFile() write failed: /dev/full"));
}

/* The object's dump reads the dump directory, the switch and its members of the matching pass. */
TEST_F(DumpTest, ObjectDumpsFromItsMembers)
{
    auto algo = std::make_unique<TreskAlgo>();
    algo->mParamIn = in_.get();
    algo->mRefCam = &in_->targetCam;
    algo->mCropCam = &in_->curCam;
    algo->mCropRect = frame_.cropRect;
    algo->mRefRect = frame_.refRect;
    // Zero counts keep the pair sections of the result file empty; this test is about where the
    // values come from, not about rows.
    algo->mRansacedOrb.matchNum = 0;
    algo->mFilteredOrb.matchNum = 0;
    algo->DumpYUV();
    // The switch has not been set yet, so a new object must not dump, and must not create the
    // directory either.
    EXPECT_TRUE(ListDir(root_).empty());

    algo->mIsDump = 1;
    // Only this element is changed. The expected first row 1, 0, 2.5 therefore also shows that a
    // new object's matrix starts with 1 and 0 in that row.
    algo->mHomoMat[2] = 2.5;
    algo->DumpYUV();
    const std::vector<std::string> names = ListDir(dumpDir_);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].rfind("ORB_res", 0), 0u);
    EXPECT_NE(ReadFile(fs::path(dumpDir_) / names[1]).find("orvelhomomat:\n1.000000, 0.000000, 2.500000\n"),
              std::string::npos);
    // The object's dump uses the same global counter as the free function. The call made with the
    // switch off did not advance it, so one step is expected for two calls.
    EXPECT_EQ(HalCamera::gDumpCount, START_COUNT + 1);
}

} // namespace
