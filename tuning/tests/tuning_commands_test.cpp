/*
 * The two tuning commands as a build and a person run them: tresk-tuning-diff's exit codes and output, and
 * tresk-tuning-header stopping on a refused file without writing a header.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testkit/host_probes.h"

namespace {

// A file that cannot be opened reads as empty text, so a missing output shows up as a failed match
// in the caller.
std::string ReadText(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// command reads it.
void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path) << text;
}

/* Runs `command` with standard output and error into `dir`/out.txt; its exit code. */
int RunCommand(const std::string &command, const std::string &dir, std::string &output)
{
    // The order of the redirections matters: standard error follows standard output into the file
    // only because it is redirected second. Each run overwrites the output of the one before.
    const int status = std::system((command + " >" + dir + "/out.txt 2>&1").c_str());
    output = ReadText(dir + "/out.txt");
    // A command ended by a signal has no exit code; -1 equals none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TuningCommandsTest, DiffAndHeaderExitAsDocumented)
{
    const std::string dir = TreskTest::MakeTempDir("tresk-tuning-commands-");
    ASSERT_FALSE(dir.empty());
    WriteText(dir + "/a.yaml", "version: 1\nname: a\nsettings:\n  offset:\n    agree_count: 3\n");
    WriteText(dir + "/b.yaml", "version: 1\nsettings:\n  ransac: {strict_threshold_px: 2}\n");
    // 9 lies outside the accepted 1 to 6 and stands on the fourth line, which is the line the
    // refusals below must name.
    WriteText(dir + "/bad.yaml", "version: 1\nsettings:\n  offset:\n    agree_count: 9\n");
    const std::string diff = TRESK_TUNING_DIFF_PATH;
    // The diff command exits with 0 for equal values, 1 for a difference, 2 for a refused file or
    // a missing argument and 3 for an unreadable file. In the second row b.yaml does not list
    // agree_count, so its column shows the default 2 with a star.
    const struct {
        std::string command;
        int exitCode;
        std::string output; /* a part of it */
    } cases[] = {
        {diff + " " + dir + "/a.yaml " + dir + "/a.yaml", 0, ": the same values\n"},
        {diff + " " + dir + "/a.yaml " + dir + "/b.yaml", 1, "\noffset.agree_count          3      2*"},
        {diff + " " + dir + "/a.yaml " + dir + "/bad.yaml", 2,
         "bad.yaml:4: offset.agree_count: 9 is out of range (accepted: an integer from 1 to 6, entries)"},
        {diff + " " + dir + "/a.yaml " + dir + "/missing.yaml", 3, "missing.yaml: cannot be read"},
        {diff + " " + dir + "/a.yaml", 2, ""},
        {std::string(TRESK_TUNING_HEADER_PATH) + " " + dir + "/bad.yaml --header " + dir + "/h.h", 2,
         "bad.yaml:4: offset.agree_count: 9 is out of range"},
    };
    for (const auto &c : cases) {
        std::string output;
        EXPECT_EQ(RunCommand(c.command, dir, output), c.exitCode) << c.command << "\n" << output;
        // An empty expected text is found at position 0, so the row with one file checks the exit
        // code alone.
        EXPECT_NE(output.find(c.output), std::string::npos) << c.command << "\n" << output;
    }
    // Checked after the loop, once the header command has run on bad.yaml with this path as its
    // target.
    EXPECT_FALSE(std::filesystem::exists(dir + "/h.h")) << "a refused file leaves no header";
    std::filesystem::remove_all(dir);
}

} // namespace
