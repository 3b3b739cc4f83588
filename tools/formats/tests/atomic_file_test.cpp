// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Files written whole or not at all: a file that cannot be written completely leaves the one before it as it was,
 * under its name, and no temporary file; the message names the file and the system's reason.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/formats/atomic_file.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

constexpr rlim_t SIZE_LIMIT_BYTES = 4096; /* the largest file the process may write in the failing case */

class AtomicFileTest : public ScratchDirTest {
protected:
    std::string Read(const std::string &name) const
    {
        std::ifstream file(Path(name));
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    /* The names in the directory, hidden ones included. */
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(root_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(AtomicFileTest, ReplacesTheFileWhole)
{
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path("summary.json"), "{}\n", error)) << error;
    ASSERT_TRUE(WriteFileAtomically(Path("summary.json"), "{\"frames\": 3}\n", error)) << error;
    EXPECT_EQ(Read("summary.json"), "{\"frames\": 3}\n");
    EXPECT_EQ(Names(), std::vector<std::string> {"summary.json"});
    struct stat info {};
    ASSERT_EQ(stat(Path("summary.json").c_str(), &info), 0);
    const mode_t mask = umask(0);
    (void)umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask); /* as any file the tools create, not a temporary file's 0600 */
}

TEST_F(AtomicFileTest, AFileThatCannotBeWrittenWholeLeavesTheOneBefore)
{
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path("frames.csv"), "run,frame\n", error)) << error;
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const rlimit small {SIZE_LIMIT_BYTES, saved.rlim_max};
    const auto handler = std::signal(SIGXFSZ, SIG_IGN); /* a write past the limit then fails with EFBIG */
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFileAtomically(Path("frames.csv"), std::string(2 * SIZE_LIMIT_BYTES, 'x'), error);
    (void)setrlimit(RLIMIT_FSIZE, &saved);
    (void)std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write " + Path("frames.csv") + ": File too large");
    EXPECT_EQ(Read("frames.csv"), "run,frame\n");
    EXPECT_EQ(Names(), std::vector<std::string> {"frames.csv"});

    EXPECT_FALSE(WriteFileAtomically(Path("absent/index.html"), "x", error));
    EXPECT_EQ(error, "cannot write " + Path("absent/index.html") + ": No such file or directory");
}

TEST(AtomicFileNameTest, TemporaryNamesAreToldApart)
{
    EXPECT_TRUE(IsTemporaryFileName(".index.html.tmp-123-0-0"));
    for (const char *name : {"index.html", ".hidden", "index.tmp-1", "frame-3.js"}) {
        EXPECT_FALSE(IsTemporaryFileName(name)) << name;
    }
}

} // namespace
