// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Reading back what the library's dump code writes: file names, the match-result text, and the errors for
 * malformed or truncated files.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "algo/tresk_algo.h"
#include "diag/dump_names.h"
#include "fuzz/dump_file_input.h"
#include "testkit/host_probes.h"
#include "tools/formats/dump_reader.h"
#include "tools/runner/log_collector.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

// Checks the dump readers against what the library itself writes, then against damaged variants.
// The fixture saves one match-result file through the library into a scratch directory; its tests
// parse that file, rewrite it line by line with CRLF ends or one fault, or use it as the result
// part of a frame on disk. The remaining tests feed formatted names, literal texts, bare file
// sizes, unusable directories and the fuzzer's stored inputs. The expected numbers repeat what
// SetUp stores, so a change there also moves the expectations and the line positions in the table
// of damages.
std::vector<std::string> ReadLines(const std::string &path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    // A file that cannot be opened yields an empty vector and no error, which is why the damage
    // test asserts the line count before it indexes the result.
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

void WriteLines(const std::string &path, const std::vector<std::string> &lines)
{
    std::ofstream file(path);
    for (const std::string &line : lines) {
        file << line << "\n";
    }
}

/* A match-result file written by the library itself: 3 host rows, 2 filtered and 1 verified pair. */
class MatchResultFileTest : public ScratchDirTest {
protected:
    MatchResultFileTest() : ScratchDirTest("tresk-dump-test-") {}

    void SetUp() override
    {
        ScratchDirTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function; without this check
        // the code would go on to write into a directory that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // Stamp 090507042 and counter 0003 match the left and right images that the directory test
        // writes for frame 3. Under another stamp or counter this file would no longer complete
        // that frame.
        path_ = Path("ORB_res090507042_0003_480x640x0_0996x0936x2008x1128.yuv");
        auto algo = std::make_unique<HalCamera::TreskAlgo>();
        auto in = std::make_unique<HalCamera::FovParamIn>();
        // The two counts differ on purpose of the checks: 77 is only a number in the file, while 3
        // is also the number of host rows, so a reader that swapped them would be caught.
        in->matchedPointsNum = 77;
        in->matchedKpsNum = 3;
        for (uint32_t i = 0; i < 3; ++i) {
            // Every column has its own start or step, so swapped columns show. Row 2 becomes 1282,
            // 1280, 1302, 1300, 22, the same values the damage table uses for its row out of
            // order.
            in->kpPairs[i] = {1280 + i, 640 * i, 1300 + i, 650 * i, 20 + i};
        }
        in->retMatrix[0] = 1.25;
        in->matCenter[8] = 1.0;
        algo->mFilteredOrb.matchNum = 2;
        // Only the second of the two pairs gets a value, so finding it at index 1 also proves that
        // the pairs were not shifted. The fraction .9 tells truncation (12) from rounding (13).
        algo->mFilteredOrb.srcX[1] = 12.9;
        algo->mRansacedOrb.matchNum = 1;
        algo->mRansacedOrb.dstY[0] = 33.5;
        algo->mHomoMat[2] = -4.5;
        // A fatal failure in SetUp keeps the test body from running, so no test parses a file that
        // was not written.
        ASSERT_EQ(algo->SaveMatchResToFile(path_.c_str(), *in), 0);
    }

    LogCollector log_; /* keeps the library's lines off standard error */
    std::string path_;
};

TEST_F(MatchResultFileTest, ReadsBackEverySection)
{
    MatchResultFile r;
    std::string error;
    ASSERT_TRUE(ParseMatchResult(path_, r, error)) << error;
    // Exact comparison is sound here: 1.25, 1.0 and -4.5 are exact in binary and need at most two
    // decimals, so the trip through text loses nothing.
    EXPECT_EQ(r.retMatrix[0], 1.25);
    EXPECT_EQ(r.matCenter[8], 1.0);
    EXPECT_EQ(r.matchedPointsNum, 77u);
    EXPECT_EQ(r.matchedKpsNum, 3u);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[2].firstX, 1282u);
    EXPECT_EQ(r.rows[2].secondY, 1300u);
    EXPECT_EQ(r.rows[2].distance, 22u);
    EXPECT_EQ(r.softHomography[2], -4.5);
    ASSERT_EQ(r.filtered.size(), 2u);
    EXPECT_EQ(r.filtered[1].srcX, 12); /* pixels truncated toward zero in the file */
    ASSERT_EQ(r.ransaced.size(), 1u);
    EXPECT_EQ(r.ransaced[0].dstY, 33);
}

TEST_F(MatchResultFileTest, WindowsLineEndingsReadTheSame)
{
    std::string crlf;
    for (const std::string &line : ReadLines(path_)) {
        // getline removed the line feed, so each line gets the full CRLF pair; the result is
        // parsed from memory and needs no second file.
        crlf += line + "\r\n";
    }
    MatchResultFile unix;
    MatchResultFile windows;
    std::string error;
    ASSERT_TRUE(ParseMatchResult(path_, unix, error)) << error;
    ASSERT_TRUE(ParseMatchResultText("crlf.yuv", crlf, windows, error)) << error;
    // Compares the bits of the whole matrix, which also tells -0.0 from 0.0.
    EXPECT_EQ(std::memcmp(windows.retMatrix, unix.retMatrix, sizeof(unix.retMatrix)), 0);
    EXPECT_EQ(windows.matchedKpsNum, unix.matchedKpsNum);
    ASSERT_EQ(windows.rows.size(), unix.rows.size());
    EXPECT_EQ(windows.rows[2].distance, unix.rows[2].distance);
    ASSERT_EQ(windows.ransaced.size(), 1u);
    EXPECT_EQ(windows.ransaced[0].dstY, unix.ransaced[0].dstY);
}

// One fault in the good file. The line number serves twice: it says where the fault goes and which
// line the error must name.
struct Damage {
    const char *what;
    int line;                /* 1-based line to change */
    const char *replacement; /* null: the file is cut before this line */
    const char *message;     /* part of the expected error */
};

TEST_F(MatchResultFileTest, MalformedOrTruncatedFileNamesFileAndLine)
{
    const Damage cases[] = {
        {"cut inside the first matrix", 3, nullptr, "file ends where a row of retMatrix was expected"},
        {"cut inside the host rows", 19, nullptr, "file ends where row 1 of 3 was expected"},
        {"cut before the last section", 24, nullptr, "\"ransaced matchedout:\""},
        {"cut inside the verified pairs", 25, nullptr, "file ends where pair 0 of 1 was expected"},
        {"half a host row", 19, "1, 1281, 640", "expected host row 1"},
        {"a count that is no number", 10, "matchedKpsNum: many", "expected \"matchedKpsNum: <number>\""},
        {"a matrix row of two numbers", 8, "0.000000, 0.000000", "a row of matCenter needs three numbers"},
        {"rows out of order", 20, "1, 1282, 1280, 1302, 1300, 22", "expected host row 2"},
        {"a missing heading", 17, "matcher out:", "expected \"matcherout:\""},
        {"a line after the end", 26, "0, 1, 2, 3, 4", "unexpected line after the last section"},
        {"a negative row count", 10, "matchedKpsNum: -1", "matchedKpsNum: -1 is outside 0 to 4294967295"},
        {"a row count beyond 32 bits", 10, "matchedKpsNum: 4294967296", "is outside 0 to 4294967295"},
        {"a pair count beyond int", 11, "orbfilteredKpsNum: 2147483648", "is outside -2147483648 to 2147483647"},
        {"a count too long for any integer", 5, "matchedPointsNum: 99999999999999999999999", "<number>"},
        {"a host coordinate beyond 32 bits", 18, "0, 4294967296, 0, 1300, 0, 20", "expected host row 0"},
        {"a pair coordinate beyond int", 22, "0, 0, 2147483648, 0, 0", "expected pair 0"},
        {"a carriage return inside a heading", 17, "matcher\rout:", "found \"matcher\\rout:\""},
        {"a heading with a tab and a no-break space", 17, "matcherout:\t\xc2\xa0", "found \"matcherout:\\t\\u00a0\""},
    };
    const std::vector<std::string> good = ReadLines(path_);
    // Fatal, because with any other length the table's positions would point at the wrong lines.
    ASSERT_EQ(good.size(), 25u);
    for (const Damage &d : cases) {
        std::vector<std::string> lines(good.begin(), good.begin() + std::min<size_t>(good.size(), d.line - 1));
        if (d.replacement != nullptr) {
            lines.push_back(d.replacement);
            lines.insert(lines.end(), good.begin() + std::min<size_t>(good.size(), d.line), good.end());
        }
        const std::string bad = root_ + "/damaged.yuv";
        WriteLines(bad, lines);
        MatchResultFile r;
        std::string error;
        EXPECT_FALSE(ParseMatchResult(bad, r, error)) << d.what;
        // rfind with position 0 can match only at the start, so this is a test for the prefix
        // "path:line: ".
        EXPECT_EQ(error.rfind(bad + ":" + std::to_string(d.line) + ": ", 0), 0u) << d.what << ": " << error;
        EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
    }
}

TEST(DumpNameTest, ParsesTheNamesTheLibraryFormats)
{
    // Hour 9, minute 5, second 7, millisecond 42 and counter 3. Zero padding turns the first four
    // into "090507042", so each field is short enough to show a lost zero.
    const HalCamera::DumpStamp stamp = {9, 5, 7, 42, 3};
    HalCamera::CamParam ref {};
    ref.physicalId = 2;
    // Width and height differ, and the crop camera below has another size again, because the names
    // put the height first ("480x640"); a swap would pass unnoticed with square maps.
    ref.dmapWidth = 640;
    ref.dmapHeight = 480;
    ref.cropRegion = {10, 8, 3244, 2432};
    HalCamera::CamParam crop {};
    crop.physicalId = 0;
    crop.dmapWidth = 320;
    crop.dmapHeight = 240;
    crop.rawWidth = 4000;
    crop.rawHeight = 3000;
    char text[HalCamera::DUMP_NAME_SIZE];
    DumpName n;
    ASSERT_TRUE(HalCamera::FormatLeftName(text, sizeof(text), ".", stamp, ref));
    // The formatter puts the directory "." and a slash in front, while the parser takes a bare
    // file name, so the first two characters are dropped.
    ASSERT_TRUE(ParseDumpName(std::string(text).substr(2), n)) << text;
    EXPECT_TRUE(n.kind == DumpKind::LEFT && n.stamp == "090507042" && n.counter == 3);
    EXPECT_TRUE(n.dmapHeight == 480 && n.dmapWidth == 640 && n.physicalId == 2);
    EXPECT_TRUE(n.rect.left == 10 && n.rect.top == 8 && n.rect.width == 3244 && n.rect.height == 2432);
    ASSERT_TRUE(HalCamera::FormatRightName(text, sizeof(text), ".", stamp, crop, {996, 936, 2008, 1128}));
    ASSERT_TRUE(ParseDumpName(std::string(text).substr(2), n)) << text;
    EXPECT_TRUE(n.kind == DumpKind::RIGHT && n.dmapHeight == 240 && n.dmapWidth == 320 && n.physicalId == 0);
    // The right image's name is the one that ends with the raw size, again height before width:
    // 3000, then 4000.
    EXPECT_TRUE(n.rect.left == 996 && n.rect.height == 1128 && n.rawHeight == 3000 && n.rawWidth == 4000);
    ASSERT_TRUE(HalCamera::FormatResultName(text, sizeof(text), ".", stamp, crop, {0, 304, 3264, 1840}));
    ASSERT_TRUE(ParseDumpName(std::string(text).substr(2), n)) << text;
    EXPECT_TRUE(n.kind == DumpKind::RESULT && n.rect.top == 304 && n.rect.width == 3264);
    // A stamp of four digits instead of nine is refused, and so is a valid name with a suffix
    // after ".yuv": the whole name has to fit.
    EXPECT_FALSE(ParseDumpName("ORB_left0905_0003_480x640x2_0010x0008x3244x2432.yuv", n));
    EXPECT_FALSE(ParseDumpName("ORB_res090507042_0003_480x640x0_0996x0936x2008x1128.yuv.bak", n));
}

TEST_F(MatchResultFileTest, DirectorySkipsIncompleteFramesAndGoesOn)
{
    const std::vector<uint8_t> image(640 * 480, 7);
    // Writes the first `bytes` bytes of the shared buffer, so a call must not ask for more than
    // its 307200; asking for less makes a truncated image.
    const auto writeImage = [&](const std::string &name, size_t bytes) {
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(bytes));
    };
    /* Frame 3: complete. Frame 4: its crop image is cut. Frame 5: no match-result file. */
    writeImage("ORB_left090507042_0003_480x640x2_0000x0000x3264x2448.yuv", image.size());
    writeImage("ORB_right090507042_0003_480x640x0_0996x0936x2008x1128x3000x4000.yuv", image.size());
    writeImage("ORB_left090507100_0004_480x640x2_0000x0000x3264x2448.yuv", image.size());
    writeImage("ORB_right090507100_0004_480x640x0_0996x0936x2008x1128x3000x4000.yuv", image.size() - 100);
    // Frame 4 gets a valid match result copied from the fixture's file, so its cut crop image is
    // its only fault and the error can come from nothing else.
    std::ofstream(root_ + "/ORB_res090507100_0004_480x640x0_0000x0304x3264x1840.yuv") << std::ifstream(path_).rdbuf();
    writeImage("ORB_left090507150_0005_480x640x2_0000x0000x3264x2448.yuv", image.size());
    writeImage("ORB_right090507150_0005_480x640x0_0996x0936x2008x1128x3000x4000.yuv", image.size());
    std::ofstream(root_ + "/notes.txt") << "not a frame";
    std::vector<std::string> errors;
    std::vector<std::string> ignored;
    const std::vector<DumpFrame> frames = ReadDumpDirectory(root_, errors, ignored);
    // A foreign file is listed as ignored and does not count as an error.
    EXPECT_EQ(ignored, std::vector<std::string> {"notes.txt"});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].counter, 3);
    // 307200 bytes over 480 rows give a stride of 640, equal to the width: no padding.
    EXPECT_EQ(frames[0].cropImage.stride, 640u);
    EXPECT_EQ(frames[0].match.rows.size(), 3u);
    // One error for each unusable frame, in frame order: the cut image of frame 4 first, then the
    // missing result of frame 5. Neither keeps frame 3 from being returned.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("ORB_right090507100_0004"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("truncated"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("frame 5 has no ORB_res file"), std::string::npos) << errors[1];
}

TEST_F(MatchResultFileTest, OversizedFileIsRefusedBeforeItIsRead)
{
    const std::string big = root_ + "/big.yuv";
    // One byte over the limit. A run of zeros would fail to parse anyway, so the exact message
    // below is what shows that the size was the reason.
    std::ofstream(big) << std::string(MAX_MATCH_RESULT_BYTES + 1, '0');
    MatchResultFile r;
    std::string error;
    EXPECT_FALSE(ParseMatchResult(big, r, error));
    EXPECT_EQ(error, big + ": too large: " + std::to_string(MAX_MATCH_RESULT_BYTES + 1) +
                         " bytes, more than the largest accepted, " + std::to_string(MAX_MATCH_RESULT_BYTES) +
                         " bytes");
}

TEST(ImageStrideTest, ShortFileIsTruncatedAndLongOneTooLarge)
{
    // The size alone decides. 704 * 480 = 337920 divides into 480 rows of 704, at least the 640
    // needed, so it passes as padded; 307201 leaves a remainder of 1 and is refused; 307100 is
    // less than the 307200 needed.
    const struct {
        uint64_t size;
        uint32_t width;
        uint32_t height;
        uint32_t stride; /* 0: refused */
        const char *message;
    } cases[] = {
        {640 * 480, 640, 480, 640, ""},
        {704 * 480, 640, 480, 704, ""}, /* padded rows */
        {640 * 480 - 100, 640, 480, 0,
         "f.yuv: truncated: 307100 bytes, fewer than the 307200 bytes of the 480 rows of 640 bytes the file name "
         "gives"},
        {640 * 480 + 1, 640, 480, 0,
         "f.yuv: too large: 307201 bytes, more than the 307200 bytes of the 480 rows of 640 bytes the file name gives, "
         "and not 480 equal rows of a wider stride either"},
        {640, 0, 480, 0, "f.yuv: the file name gives an empty image of 480 rows of 0 bytes"},
    };
    for (const auto &c : cases) {
        uint32_t stride = 0;
        std::string error;
        EXPECT_EQ(ImageStride("f.yuv", c.size, c.width, c.height, stride, error), c.stride != 0) << c.size;
        // The stride is compared only where the size is accepted; after a refusal its value is
        // left open.
        EXPECT_EQ(c.stride != 0 ? stride : 0u, c.stride) << c.size;
        // Compares the whole text, so an accepted size must also leave the error empty.
        EXPECT_EQ(error, c.message) << c.size;
    }
}

/* Sizing an image from its file alone accepts and refuses exactly what reading it does, with the same message. */
TEST_F(MatchResultFileTest, SizingAnImageAgreesWithReadingIt)
{
    constexpr uint32_t WIDTH = 64;
    constexpr uint32_t HEIGHT = 48;
    // With 64 by 48 the exact size is 3072 bytes, the padded one 72 * 48 = 3456 and the short one
    // 3071.
    const struct {
        const char *name;
        long bytes; /* -1: no such file */
    } cases[] = {{"exact.yuv", WIDTH * HEIGHT},
                 {"padded.yuv", (WIDTH + 8) * HEIGHT},
                 {"short.yuv", WIDTH * HEIGHT - 1},
                 {"absent.yuv", -1}};
    for (const auto &c : cases) {
        if (c.bytes >= 0) {
            std::ofstream(Path(c.name)) << std::string(static_cast<size_t>(c.bytes), 'x');
        }
        // Fresh objects for each case, so that after a refusal both hold their defaults or
        // whatever their own call left, and nothing from the case before.
        DumpImage read;
        DumpImage sized;
        std::string readError;
        std::string sizeError;
        const bool readOk = ReadDumpImage(Path(c.name), WIDTH, HEIGHT, read, readError);
        EXPECT_EQ(SizeDumpImage(Path(c.name), WIDTH, HEIGHT, sized, sizeError), readOk) << c.name;
        EXPECT_EQ(sizeError, readError) << c.name;
        EXPECT_EQ(sized.stride, read.stride) << c.name;
        EXPECT_EQ(sized.width, read.width) << c.name;
        // Sizing must not load the pixels, or it would cost as much memory as reading.
        EXPECT_TRUE(sized.bytes.empty()) << c.name;
    }
    // A directory exists and can be examined like a file, so it has to be refused for its kind and
    // not for its size.
    ASSERT_EQ(mkdir(Path("folder.yuv").c_str(), 0755), 0);
    DumpImage image;
    std::string error;
    EXPECT_FALSE(SizeDumpImage(Path("folder.yuv"), WIDTH, HEIGHT, image, error));
    EXPECT_EQ(error, Path("folder.yuv") + ": not a regular file");
}

TEST(RunArgsTest, ReadsTruthAndCombinationAndNamesTheBadLine)
{
    struct Case {
        const char *text;
        bool ok;
        int32_t truthX;
        const char *combination;
        const char *errorStart; /* for a rejected text */
    };
    const Case cases[] = {
        {"--truth 37,-22\n--combo main-tele\n", true, 37, "main-tele", ""},
        {"--truth -5,0\n\n", true, -5, "", ""},
        {"", true, 0, "", ""},
        {"--combo main-tele\n--truth 37\n", false, 0, "", "run.args:2: "},
        {"--truth 99999999999999999999,-22\n", false, 0, "", "run.args:1: "},
        {"--truth 2147483648,0\n", false, 0, "", "run.args:1: "},
        {"--combo \n", false, 0, "", "run.args:1: "},
        {"--zoom 2\n", false, 0, "", "run.args:1: expected \"--truth X,Y\" or \"--combo NAME\", found \"--zoom 2\""},
        {"--truth 37,-22\r\n--combo main-tele\r\n", true, 37, "main-tele", ""},
        {"--combo\tmain-tele\r\n", false, 0, "",
         "run.args:1: expected \"--truth X,Y\" or \"--combo NAME\", found "
         "\"--combo\\tmain-tele\""},
    };
    for (const Case &c : cases) {
        RunArgs args;
        std::string error;
        EXPECT_EQ(ParseRunArgsText("run.args", c.text, args, error), c.ok) << c.text;
        // The parsed values are checked only after success; a rejected text is judged by the start
        // of its message.
        if (c.ok) {
            EXPECT_EQ(args.truthX, c.truthX) << c.text;
            EXPECT_EQ(args.combination, c.combination) << c.text;
        } else {
            EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.text << ": " << error;
        }
    }
}

TEST(DumpDirectoryTest, EachKindOfUnusableDirectoryHasItsOwnMessageNamingIt)
{
    const std::string root = TreskTest::MakeTempDir("tresk-dump-test-");
    const std::string empty = root + "/empty";
    const std::string other = root + "/other";
    const std::string file = root + "/file";
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    std::ofstream(other + "/notes.txt") << "x";
    std::ofstream(file) << "x";
    // One path for each way a directory can be of no use; a folder with only foreign files must be
    // told apart from an empty one.
    const struct {
        std::string dir;
        DirState state;
        const char *message;
    } cases[] = {
        {root + "/absent", DirState::MISSING, "no such directory"},
        {file, DirState::NOT_DIRECTORY, "not a directory"},
        {empty, DirState::EMPTY, "directory is empty"},
        {other, DirState::NO_DUMP_FILES, "no dump files"},
    };
    for (const auto &c : cases) {
        const DirListing listing = ListDumpDirectory(c.dir);
        EXPECT_EQ(listing.state, c.state) << c.dir;
        const std::string message = DirProblem(c.dir, listing);
        EXPECT_EQ(message.rfind(c.dir + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // The error_code overload reports through its argument instead of throwing, so a failed
    // cleanup does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

TEST(DumpDirectoryTest, UnreadableDirectoryIsNotCalledEmpty)
{
    // Permission bits do not stop root: the listing would succeed and the expected state could not
    // occur.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every directory";
    }
    const std::string dir = TreskTest::MakeTempDir("tresk-dump-test-") + "/locked";
    // Mode 0 takes away the right to list it. The directory is in fact empty, so a reader that
    // ignored the failed open would report EMPTY.
    ASSERT_EQ(mkdir(dir.c_str(), 0), 0);
    const DirListing listing = ListDumpDirectory(dir);
    EXPECT_EQ(listing.state, DirState::UNREADABLE);
    EXPECT_NE(DirProblem(dir, listing).find("cannot be read"), std::string::npos);
}

/* Inputs the dump reader's fuzzer once crashed on: each must be rejected with a message. */
TEST(DumpReaderRegressionTest, FuzzerFindingsAreRejectedCleanly)
{
    DIR *d = opendir(TRESK_DUMP_REGRESSIONS_DIR);
    ASSERT_NE(d, nullptr);
    // Counts the inputs, since a folder without any would let the loop pass with nothing checked.
    int seen = 0;
    for (struct dirent *e = readdir(d); e != nullptr; e = readdir(d)) {
        // Leaves out "." and ".." along with hidden files.
        if (e->d_name[0] == '.') {
            continue;
        }
        const std::string path = std::string(TRESK_DUMP_REGRESSIONS_DIR) + "/" + e->d_name;
        std::ifstream file(path, std::ios::binary);
        // The extra parentheses keep this from being parsed as the declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const TreskFuzz::DumpFileVerdict verdict =
            TreskFuzz::ParseDumpFileInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        EXPECT_FALSE(verdict.accepted) << path;
        EXPECT_FALSE(verdict.error.empty()) << path;
        ++seen;
    }
    (void)closedir(d);
    EXPECT_GT(seen, 0);
}

// Returns an empty string when the seed cannot be opened, so callers check the size first;
// otherwise a missing seed would look like a parser fault.
std::string ReadSeed(const char *name)
{
    std::ifstream file(std::string(TRESK_DUMP_CORPUS_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/*
 * The fuzzer's seeds must parse, or it explores nothing: the file names and match-result texts the library wrote,
 * whole and padded images, and frames.csv in today's format, the first format and with quoted fields.
 */
TEST(DumpReaderRegressionTest, CommittedSeedsAreAccepted)
{
    for (const char *name : {"image_whole", "image_padded", "result_0", "result_1", "result_2", "result_3", "args",
                             "frames_csv", "frames_csv_first_format", "frames_csv_quoted"}) {
        const std::string bytes = ReadSeed(name);
        ASSERT_FALSE(bytes.empty()) << name;
        const TreskFuzz::DumpFileVerdict verdict =
            TreskFuzz::ParseDumpFileInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        EXPECT_TRUE(verdict.accepted) << name << ": " << verdict.error;
    }
    /* The name seeds carry no image: their names alone must parse. */
    for (const char *name : {"name_left", "name_right", "name_res"}) {
        const std::string bytes = ReadSeed(name);
        ASSERT_GT(bytes.size(), 1u) << name;
        TreskTools::DumpName parsed;
        // The name starts after the first byte and ends before the newline: with the newline at
        // index 53, 52 characters from index 1. Without a newline the count becomes huge and
        // substr takes all that is left.
        EXPECT_TRUE(TreskTools::ParseDumpName(bytes.substr(1, bytes.find('\n') - 1), parsed)) << name;
    }
}

} // namespace
