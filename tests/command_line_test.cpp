// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The tools' command-line conventions, as a table of command lines and what each must do.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/visible_text.h"
#include "interface/tresk_algo_identity.h"
#include "interface/tresk_algo_version.h"

using namespace TreskCli;

namespace {

// Each option has a different value kind, and the error texts expected below quote these bounds
// and choices. The 0 and 1 after the options are the least and greatest number of positional
// arguments, and "DIR" is the name a missing one is reported under. No identity function is set
// here.
const ToolInfo TOOL = {
    "tool",
    "[DIR] [options]",
    "Does a thing.",
    {
        {"frames", ValueKind::INT, "N", "frames per run", 1, 1000},
        {"zoom", ValueKind::NUMBER, "Z", "zoom factor", 0.5, 10},
        {"combo", ValueKind::CHOICE, "NAME", "camera pair", 0, 0, "main-tele|all"},
        {"size", ValueKind::SIZE, "WxH", "preview size", 1, 8192},
        {"offset", ValueKind::PAIR, "X,Y", "offset", -500, 500},
        {"out", ValueKind::TEXT, "DIR", "output directory"},
        {"quiet", ValueKind::FLAG, "", "no table"},
    },
    0,
    1,
    "DIR",
};

// What one parse leaves behind, with both streams already read into strings.
struct Outcome {
    ParseResult result;
    ParsedArgs args;
    std::string out;
    std::string err;
};

// Reads a stream from its start and closes it, so it can be called once per file.
std::string Drain(std::FILE *file)
{
    // Writing left the position at the end; without the rewind the first read would return EOF.
    std::rewind(file);
    std::string text;
    // The character stays an int until after the comparison, so that a byte 0xFF is not taken for
    // EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    (void)std::fclose(file);
    return text;
}

// Builds an argument vector as main would receive it, with the tool's name first, and runs the
// parser on temporary files in place of the standard streams.
Outcome Parse(const ToolInfo &tool, const std::vector<std::string> &words)
{
    std::vector<const char *> argv = {tool.name};
    // The loop must go by reference: argv keeps pointers into these strings, and pointers into a
    // per-iteration copy would dangle by the time of the parse.
    for (const std::string &w : words) {
        argv.push_back(w.c_str());
    }
    Outcome o;
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    o.result = ParseCommandLine(tool, static_cast<int>(argv.size()), argv.data(), o.args, out, err);
    o.out = Drain(out);
    o.err = Drain(err);
    return o;
}

// An empty `out` or `err` is found in any text, so it makes no claim about that stream. An empty
// `option` skips the value check.
struct Case {
    std::vector<std::string> words;
    int exitCode;       /* -1: the tool goes on */
    const char *out;    /* part of standard output */
    const char *err;    /* part of standard error */
    const char *option; /* for a run: an option that must hold `value` */
    const char *value;
};

// A few rows fix rules that are easy to break. A repeated option reads as its last value, and "--"
// turns the "--help" after it into a positional argument. "--quiet" after "--frames" is not taken
// as its value, yet "-3" is, and so fails on range instead of as missing. A number of twenty
// digits is reported as no integer, not as out of range.
const Case CASES[] = {
    {{"--help"}, EXIT_OK, "usage: tool [DIR] [options]", "", "", ""},
    {{"-h"}, EXIT_OK, "exit codes: 0 success, 1 a result outside its tolerance", "", "", ""},
    {{"--frames", "3", "-h"}, EXIT_OK, "--frames N", "", "", ""},
    {{"--version"}, EXIT_OK, "tool: tresk_algo ", "", "", ""},
    {{"--frames", "5"}, -1, "", "", "frames", "5"},
    {{"--frames=5"}, -1, "", "", "frames", "5"},
    {{"--frames", "5", "--frames", "7"}, -1, "", "", "frames", "7"},
    {{"--zoom=2.5", "dir"}, -1, "", "", "zoom", "2.5"},
    {{"--offset", "-3,4"}, -1, "", "", "offset", "-3,4"},
    {{"--size", "640x480"}, -1, "", "", "size", "640x480"},
    {{"--quiet"}, -1, "", "", "quiet", "1"},
    {{"--combo", "all"}, -1, "", "", "combo", "all"},
    {{"--", "--help"}, -1, "", "", "", ""},
    {{"--frames", "--quiet"}, EXIT_USAGE, "", "tool: missing value for --frames", "", ""},
    {{"--frames"}, EXIT_USAGE, "", "missing value for --frames (expects an integer from 1 to 1000)", "", ""},
    {{"--bogus", "5"}, EXIT_USAGE, "", "tool: unknown option --bogus\n", "", ""},
    {{"--bogus=5"}, EXIT_USAGE, "", "tool: unknown option --bogus\n", "", ""},
    {{"-x"}, EXIT_USAGE, "", "tool: unknown option -x\n", "", ""},
    {{"--frames", "0"}, EXIT_USAGE, "", "--frames: 0 is out of range (accepted: an integer from 1 to 1000)", "", ""},
    {{"--frames", "-3"}, EXIT_USAGE, "", "--frames: -3 is out of range", "", ""},
    {{"--frames", "ten"}, EXIT_USAGE, "", "--frames: \"ten\" is not an integer (accepted: an integer from 1", "", ""},
    {{"--frames", "2.5"}, EXIT_USAGE, "", "\"2.5\" is not an integer", "", ""},
    {{"--frames", "99999999999999999999"}, EXIT_USAGE, "", "is not an integer", "", ""},
    {{"--zoom", "abc"}, EXIT_USAGE, "", "--zoom: \"abc\" is not a number (accepted: a number from 0.5 to 10)", "", ""},
    {{"--zoom", "nan"}, EXIT_USAGE, "", "\"nan\" is not a number", "", ""},
    {{"--zoom", "11"}, EXIT_USAGE, "", "--zoom: 11 is out of range", "", ""},
    {{"--quiet=1"}, EXIT_USAGE, "", "option --quiet takes no value", "", ""},
    {{"--combo", "tele"}, EXIT_USAGE, "", "--combo: \"tele\" is not accepted (accepted: one of main-tele|all)", "", ""},
    {{"--size", "640"}, EXIT_USAGE, "", "\"640\" is not of the form WxH", "", ""},
    {{"--size", "640x0"},
     EXIT_USAGE,
     "",
     "--size: 640x0 is out of range (accepted: WxH, each an integer from 1",
     "",
     ""},
    {{"--offset", "1,2,3"}, EXIT_USAGE, "", "\"1,2,3\" is not of the form X,Y", "", ""},
    {{"--out="}, EXIT_USAGE, "", "--out: an empty value", "", ""},
    {{"a", "b"}, EXIT_USAGE, "", "unexpected argument \"b\"", "", ""},
    {{"--frames", "3\r"}, EXIT_USAGE, "", "--frames: \"3\\r\" is not an integer", "", ""},
    {{"--combo", "all\xef\xbb\xbf"}, EXIT_USAGE, "", "--combo: \"all\\ufeff\" is not accepted", "", ""},
    {{"--out\t"}, EXIT_USAGE, "", "tool: unknown option --out\\t\n", "", ""},
};

TEST(CommandLineTest, VersionPrintsTheLibrarysIdentityOrWithoutTheLibraryTheHeadersVersion)
{
    // Works on a copy, because TOOL is shared by the other tests and must stay without an identity
    // function.
    ToolInfo linked = TOOL;
    linked.identity = TreskAlgoIdentity;
    // Compares the whole output, so an extra line or a missing newline fails as well.
    EXPECT_EQ(Parse(linked, {"--version"}).out, std::string("tool: ") + TreskAlgoIdentity() + "\n");
    EXPECT_EQ(Parse(TOOL, {"--version"}).out, "tool: tresk_algo " TRESK_ALGO_VERSION_STRING "\n");
}

TEST(CommandLineTest, EachCommandLineRunsOrExitsAsTheConventionsSay)
{
    for (const Case &c : CASES) {
        // The words joined by spaces label each failure, since all rows run inside one test.
        std::string line;
        for (const std::string &w : c.words) {
            line += w + " ";
        }
        const Outcome o = Parse(TOOL, c.words);
        // A negative code stands for a run, and the exit code is then left unchecked.
        EXPECT_EQ(o.result.run, c.exitCode < 0) << line;
        if (c.exitCode >= 0) {
            EXPECT_EQ(o.result.exitCode, c.exitCode) << line;
        }
        EXPECT_NE(o.out.find(c.out), std::string::npos) << line << "\nstdout: " << o.out;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << line << "\nstderr: " << o.err;
        EXPECT_TRUE(c.exitCode != EXIT_OK || o.err.empty()) << line << ": help and version print nothing on stderr";
        // Values are compared as the text that was typed, before any conversion; a flag that was
        // given reads as "1".
        if (c.option[0] != '\0') {
            EXPECT_EQ(o.args.Text(c.option, ""), c.value) << line;
        }
    }
}

TEST(VisibleTextTest, InvisibleCharactersAreEscapedAndTheRestKept)
{
    const struct {
        const char *text;
        const char *shown;
    } cases[] = {
        {"retMatrix:", "retMatrix:"},
        {"retMatrix:\r", "retMatrix:\\r"},
        {"a\tb\nc", "a\\tb\\nc"},
        {"bell\x07, escape\x1b[0m, delete\x7f", "bell\\x07, escape\\x1b[0m, delete\\x7f"},
        {"C:\\out", "C:\\\\out"},                                 /* a backslash cannot pass for an escape */
        {"caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"}, /* UTF-8 letters stay */
        {"\xef\xbb\xbfretMatrix:", "\\ufeffretMatrix:"},          /* the byte order mark */
        {"1\xc2\xa0mm", "1\\u00a0mm"},                            /* a no-break space */
        {"a\xe2\x80\x8bz", "a\\u200bz"},                          /* a zero-width space */
        {"\xff\xc3", "\\xff\\xc3"},                               /* no UTF-8, and a cut sequence */
        {"\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},    /* an overlong form and a surrogate */
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Visible(c.text), c.shown) << c.shown;
    }
}

TEST(CommandLineTest, OptionValuesReadBackInTheirKinds)
{
    // Mixes the "=" and the two-word forms, and puts the positional "d" between options. Splitting
    // happens at the first "=", so "--out=b=2" gives "b=2", and a separate word such as "a=1" is
    // kept whole.
    const Outcome o = Parse(TOOL, {"--frames=12", "--zoom", "1.5", "--size", "640x480", "--offset", "-3,4", "d",
                                   "--out", "a=1", "--out=b=2"});
    // Stops here with the parser's message, as the reads below mean nothing after a failed parse.
    ASSERT_TRUE(o.result.run) << o.err;
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    EXPECT_EQ(o.args.Int("frames", 0), 12);
    // 1.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(o.args.Number("zoom", 0.0), 1.5);
    EXPECT_TRUE(o.args.Two("size", w, h));
    EXPECT_TRUE(o.args.Two("offset", x, y));
    // Folds both numbers into one check: 640 * 10000 + 480 = 6400480, whereas swapped sides would
    // give 4800640.
    EXPECT_EQ(w * 10000 + h, 6400480);
    // Likewise -3 * 10 + 4 = -26, which also shows that the sign was kept.
    EXPECT_EQ(x * 10 + y, -26);
    // An option that was not given yields false here, and the caller's fallback in the next line.
    EXPECT_FALSE(o.args.Two("absent", x, y));
    EXPECT_EQ(o.args.Int("absent", 9), 9);
    EXPECT_EQ(o.args.Positional(), std::vector<std::string> {"d"});
    EXPECT_EQ(o.args.All("out"), (std::vector<std::string> {"a=1", "b=2"})); /* a repeated option keeps every value */
    EXPECT_EQ(o.args.Text("out", ""), "b=2");
    EXPECT_TRUE(o.args.All("quiet").empty());
}

TEST(CommandLineTest, MissingPositionalIsNamed)
{
    ToolInfo tool = TOOL;
    // TOOL accepts zero positionals, so the minimum is raised in the copy to make the absence an
    // error.
    tool.minPositional = 1;
    // An option is given but no positional, which shows that options do not count towards the
    // minimum.
    const Outcome o = Parse(tool, {"--quiet"});
    EXPECT_FALSE(o.result.run);
    EXPECT_EQ(o.result.exitCode, EXIT_USAGE);
    EXPECT_NE(o.err.find("tool: missing DIR"), std::string::npos) << o.err;
}

} // namespace
