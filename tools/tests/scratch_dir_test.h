// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The fixture of a tools test that writes files: a directory of its own, made before the test and removed after it,
 * so that runs of the suites at once never share a path; and what a Python script prints about a file written there,
 * for the files the tools hand to other programs.
 */
#ifndef TOOLS_TESTS_SCRATCH_DIR_TEST_H
#define TOOLS_TESTS_SCRATCH_DIR_TEST_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "testkit/host_probes.h"

namespace TreskTools {

class ScratchDirTest : public ::testing::Test {
protected:
    /* `prefix` starts the directory's name below the machine's temporary directory. */
    explicit ScratchDirTest(const char *prefix = "tresk-tools-test-") : prefix_(prefix) {}

    void SetUp() override
    {
        root_ = TreskTest::MakeTempDir(prefix_);
        ASSERT_FALSE(root_.empty());
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    /* The path of `name` in the directory. */
    std::string Path(const std::string &name) const { return root_ + "/" + name; }

    static bool HavePython() { return std::system("python3 -c 'import json' >/dev/null 2>&1") == 0; }

    /* What `script` prints when Python runs it on the file `name` of the directory; false when it fails. */
    bool PythonPrints(const char *script, const std::string &name, std::string &printed) const
    {
        std::ofstream(Path("script.py")) << script;
        const std::string command = "python3 " + Path("script.py") + " " + Path(name) + " >" + Path("printed.txt");
        if (std::system(command.c_str()) != 0) {
            return false;
        }
        std::ifstream out(Path("printed.txt"));
        printed.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
        return true;
    }

    std::string root_;

private:
    const char *prefix_;
};

} // namespace TreskTools

#endif // TOOLS_TESTS_SCRATCH_DIR_TEST_H
