// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Output directories: a non-empty target is refused, one that cannot be created or written says why, and --force
 * removes only what the tool writes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/output/output_dir.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

// Runs PrepareOutputDir against real directories and checks the returned state, the error text,
// the count of removed files and what is left on disk. The fixture builds the same small tree for
// each test, mixing files that OWNED claims with files it does not. Existence is checked through
// stat, so a path that cannot be reached counts as absent. The tests cover creation, refusal
// without force, clearing with force, and targets that cannot be used.
bool Exists(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

/* Owns frames.csv and *.png at the top, and *.yuv inside subdirectories. */
const OwnedFiles OWNED = {[](const std::string &name) { return name == "frames.csv" || EndsWith(name, ".png"); },
                          [](const std::string &name) { return EndsWith(name, ".yuv"); }};

// The tree under root_ has two kinds of subdirectory: "run" holds nothing but owned files at both
// levels and can vanish completely, while "mine" also holds keep.txt files and has to survive.
class OutputDirTest : public ScratchDirTest {
protected:
    OutputDirTest() : ScratchDirTest("tresk-out-test-") {}

    void SetUp() override
    {
        ScratchDirTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it is looked up
        // here before anything is created under root_.
        if (HasFatalFailure()) {
            return;
        }
        // Parents come before their "deep" directories, since mkdir creates a single level.
        ASSERT_EQ(mkdir((root_ + "/run").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root_ + "/mine").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root_ + "/run/deep").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root_ + "/mine/deep").c_str(), 0755), 0);
        // Eight files, five of them owned: frames.csv, a.png, run/f.yuv, run/deep/f.yuv and
        // mine/f.yuv. ForceRemovesOnlyTheToolsFiles depends on that number, so a file added here
        // may change its expected count.
        for (const char *name : {"frames.csv", "a.png", "notes.txt", "run/f.yuv", "run/deep/f.yuv", "mine/f.yuv",
                                 "mine/keep.txt", "mine/deep/keep.txt"}) {
            // The temporary stream closes at the end of the statement, so the content is written
            // before a test starts.
            std::ofstream(root_ + "/" + name) << "x";
        }
    }
};

TEST_F(OutputDirTest, MissingDirectoryIsCreatedWithItsParents)
{
    std::string error;
    // Starts at -1 so that the 0 expected below proves that the call set it.
    int cleared = -1;
    EXPECT_EQ(PrepareOutputDir(root_ + "/new/deeper", false, OWNED, cleared, error), OutputDirState::READY) << error;
    EXPECT_TRUE(Exists(root_ + "/new/deeper"));
    EXPECT_EQ(cleared, 0);
}

TEST_F(OutputDirTest, NonEmptyDirectoryIsRefusedAndLeftAlone)
{
    std::string error;
    int cleared = -1;
    EXPECT_EQ(PrepareOutputDir(root_, false, OWNED, cleared, error), OutputDirState::NOT_EMPTY);
    // rfind with position 0 matches only at the start, so this is a prefix check and the message
    // may go on with advice about --force.
    EXPECT_EQ(error.rfind(root_ + ": directory is not empty", 0), 0u) << error;
    EXPECT_TRUE(Exists(root_ + "/frames.csv"));
    EXPECT_TRUE(Exists(root_ + "/run/f.yuv"));
}

TEST_F(OutputDirTest, ForceRemovesOnlyTheToolsFiles)
{
    std::string error;
    int cleared = 0;
    ASSERT_EQ(PrepareOutputDir(root_, true, OWNED, cleared, error), OutputDirState::READY) << error;
    EXPECT_EQ(cleared, 5);
    EXPECT_FALSE(Exists(root_ + "/frames.csv"));
    EXPECT_FALSE(Exists(root_ + "/a.png"));
    EXPECT_FALSE(Exists(root_ + "/run")) << "a run directory left empty goes too, with the one inside it";
    EXPECT_TRUE(Exists(root_ + "/notes.txt"));
    EXPECT_TRUE(Exists(root_ + "/mine/keep.txt"));
    EXPECT_TRUE(Exists(root_ + "/mine/deep/keep.txt"));
    EXPECT_FALSE(Exists(root_ + "/mine/f.yuv"));
}

TEST_F(OutputDirTest, FileInThePlaceOfTheDirectoryIsRefused)
{
    std::string error;
    int cleared = 0;
    // Passes force as true: even then a plain file standing at the target path is kept and
    // reported, not replaced.
    EXPECT_EQ(PrepareOutputDir(root_ + "/notes.txt", true, OWNED, cleared, error), OutputDirState::UNUSABLE);
    EXPECT_NE(error.find("is not a directory"), std::string::npos) << error;
    EXPECT_TRUE(Exists(root_ + "/notes.txt"));
}

TEST_F(OutputDirTest, DirectoryThatCannotBeCreatedGivesTheSystemsReason)
{
    // In the first case the last step itself fails, so the reason is the bare system message. In
    // the second the parent notes.txt/a fails first, so the reason also names that path.
    const struct {
        std::string dir;
        std::string error;
    } cases[] = {
        {root_ + "/notes.txt/out", root_ + "/notes.txt/out: cannot create the directory: " + std::strerror(ENOTDIR)},
        {root_ + "/notes.txt/a/b",
         root_ + "/notes.txt/a/b: cannot create the directory: " + root_ + "/notes.txt/a: " + std::strerror(ENOTDIR)},
    };
    for (const auto &c : cases) {
        std::string error;
        int cleared = 0;
        EXPECT_EQ(PrepareOutputDir(c.dir, false, OWNED, cleared, error), OutputDirState::UNUSABLE) << c.dir;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(OutputDirTest, ReadOnlyDirectoryIsRefusedAndLeftAlone)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into every directory; the tools' command-line test drops privileges for this";
    }
    const std::string mine = root_ + "/mine";
    // Mode 0555 still allows listing and entering the directory, so the refusal comes from
    // creating something in it. The second case fails in mkdir for the same lack of write
    // permission on the parent.
    ASSERT_EQ(chmod(mine.c_str(), 0555), 0);
    const struct {
        std::string dir;
        std::string error;
    } cases[] = {
        {mine, mine + ": cannot write into the directory: " + std::strerror(EACCES)},
        {mine + "/new", mine + "/new: cannot create the directory: " + std::strerror(EACCES)},
    };
    for (const auto &c : cases) {
        std::string error;
        int cleared = 0;
        EXPECT_EQ(PrepareOutputDir(c.dir, true, OWNED, cleared, error), OutputDirState::UNUSABLE) << c.dir;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(Exists(mine + "/f.yuv")) << "nothing is removed from a directory the tool cannot write";
    // Gives back write permission, without which the entries of "mine" could not be deleted. The
    // checks in the loop are EXPECT, which continue after a failure, so this line is still
    // reached.
    EXPECT_EQ(chmod(mine.c_str(), 0755), 0);
}

} // namespace
