// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The command line of every tool (tresk-sim, tresk-replay, tresk_golden_dump, tresk_fuzz_seeds): one table of
 * option descriptions per tool, one parser, the same conventions everywhere.
 *
 *   --help, -h       usage on standard output, exit 0
 *   --version        the library's version, exit 0
 *   --opt value      and --opt=value
 *   --               ends the options; what follows is positional
 * An unknown option, a missing value, a value that is not of its kind or outside its range, or a wrong number of
 * positional arguments: a message naming the option (and the accepted values) on standard error, exit 2. A value
 * never starts with "--", so no option takes the next option as its value.
 *
 * Standard library only, so that tools without OpenCV use it too.
 */
#ifndef CLI_COMMAND_LINE_H
#define CLI_COMMAND_LINE_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace TreskCli {

/* Exit codes shared by the tools. */
constexpr int EXIT_OK = 0;
constexpr int EXIT_OUT_OF_TOLERANCE = 1; /* a result outside its tolerance, or a --compare mismatch */
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_UNREADABLE = 3; /* an input that cannot be read */
constexpr int EXIT_UNWRITABLE = 3; /* an output directory or file that cannot be created or written */

enum class ValueKind {
    FLAG,   /* no value */
    TEXT,   /* any text */
    CHOICE, /* one of `choices`, "a|b|c" */
    INT,    /* a decimal integer in [min, max] */
    NUMBER, /* a finite decimal number in [min, max] */
    SIZE,   /* "WxH", both integers in [min, max] */
    PAIR,   /* "X,Y", both integers in [min, max] */
};

struct OptionInfo {
    const char *name; /* without the leading "--" */
    ValueKind kind;
    const char *valueName; /* in the usage: "N", "WxH", "DIR"; ignored for flags */
    const char *help;      /* one line; the usage adds the accepted range */
    double min = 0.0;
    double max = 0.0;
    const char *choices = ""; /* CHOICE only */
};

struct ToolInfo {
    const char *name;     /* "tresk-replay" */
    const char *synopsis; /* after the name: "DIR [options]" */
    const char *about;    /* what the tool does, before the option list; may span lines */
    std::vector<OptionInfo> options;
    size_t minPositional = 0;
    size_t maxPositional = 0;
    const char *positionalName = ""; /* "DIR", for the message when it is missing */
    const char *notes = "";          /* after the option list, before the exit codes */
    const char *exitCodes = nullptr; /* the tool's own exit-code line; null: the shared one (0, 1, 2, 3) */
    /* What --version prints after the name: TreskAlgoIdentity in a program that links the library (version, commit,
     * tuning); null: "tresk_algo" and the headers' version, for a program built without the library. */
    const char *(*identity)() = nullptr;
};

/* The options given, each already checked against its description. */
class ParsedArgs {
public:
    bool Has(const std::string &name) const { return values_.count(name) != 0; }
    std::string Text(const std::string &name, const std::string &fallback) const;
    int Int(const std::string &name, int fallback) const;
    double Number(const std::string &name, double fallback) const;
    /* SIZE and PAIR: false, leaving `a` and `b` alone, when not given. */
    bool Two(const std::string &name, int &a, int &b) const;
    /* Every value of an option given more than once, in command-line order (the others read the last one). */
    std::vector<std::string> All(const std::string &name) const;
    const std::vector<std::string> &Positional() const { return positional_; }
    /* How many different options were given. */
    size_t OptionCount() const { return values_.size(); }

    void Set(const std::string &name, const std::string &value)
    {
        values_[name] = value;
        every_[name].push_back(value);
    }
    void AddPositional(const std::string &value) { positional_.push_back(value); }

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> every_;
    std::vector<std::string> positional_;
};

struct ParseResult {
    bool run = false; /* true: go on with `args`; false: exit with `exitCode` */
    int exitCode = EXIT_OK;
};

/* Parses argv[1..]; prints help, version or the usage error itself. */
ParseResult ParseCommandLine(const ToolInfo &tool, int argc, const char *const *argv, ParsedArgs &args,
                             std::FILE *out = stdout, std::FILE *err = stderr);

/* The usage text --help prints, exit codes included. */
std::string UsageText(const ToolInfo &tool);

} // namespace TreskCli

#endif // CLI_COMMAND_LINE_H
