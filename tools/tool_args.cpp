/*
 * Parsing of the tools' command lines.
 */
#include "tool_args.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace TreskTools {

// Sorts the arguments into positional_ and values_ in one pass. A name given twice keeps its last
// value, and a problem is only recorded in error_, so the caller has to ask Ok().
ToolArgs::ToolArgs(int argc, char **argv, const std::vector<std::string> &flags)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // rfind with position 0 tests the prefix only, so "-5" counts as positional.
        if (arg.rfind("--", 0) != 0) {
            positional_.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(2);
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            values_[name] = "1";
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, which lets "-3,4" be a value; the
            // increment keeps the loop from reading it again.
            values_[name] = argv[++i];
        } else {
            error_ = "option " + arg + " needs a value";
        }
    }
}

std::string ToolArgs::Text(const std::string &name, const std::string &fallback) const
{
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

int ToolArgs::Int(const std::string &name, int fallback)
{
    if (!Has(name)) {
        return fallback;
    }
    const std::string &text = values_[name];
    char *end = nullptr;
    // Base 0 also takes prefixes: "0x10" reads as 16 and "010" as 8.
    const long value = std::strtol(text.c_str(), &end, 0);
    // The first test catches an empty value, the second trailing text such as "12px".
    if (end == text.c_str() || *end != '\0') {
        error_ = "--" + name + ": not an integer: " + text;
        return fallback;
    }
    return static_cast<int>(value);
}

double ToolArgs::Number(const std::string &name, double fallback)
{
    if (!Has(name)) {
        return fallback;
    }
    const std::string &text = values_[name];
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') {
        error_ = "--" + name + ": not a number: " + text;
        return fallback;
    }
    return value;
}

bool ToolArgs::Pair(const std::string &name, char sep, int &a, int &b)
{
    if (!Has(name)) {
        return false;
    }
    const std::string &text = values_[name];
    int used = 0;
    // %n stores the characters consumed and is not counted in got. "1920x1080" gives got 2 and
    // used 9, its full length; "1920x1080p" also gives 9 but has 10 characters, so it is refused.
    const int got = sep == 'x' ? std::sscanf(text.c_str(), "%dx%d%n", &a, &b, &used)
                               : std::sscanf(text.c_str(), "%d,%d%n", &a, &b, &used);
    if (got != 2 || static_cast<size_t>(used) != text.size()) {
        error_ = "--" + name + ": expected two integers separated by '" + std::string(1, sep) + "': " + text;
        return false;
    }
    return true;
}

void ToolArgs::RejectUnknown(const std::vector<std::string> &known)
{
    for (const auto &entry : values_) {
        // Each hit overwrites error_, and the map is sorted by name, so of several unknown options
        // the last in that order is reported.
        if (std::find(known.begin(), known.end(), entry.first) == known.end()) {
            error_ = "unknown option --" + entry.first;
        }
    }
}

bool MakeDirs(const std::string &dir)
{
    constexpr mode_t DIR_MODE = 0755;
    // Starting at 1 skips the slash of an absolute path. "out/replay/a" makes "out", then
    // "out/replay", and the full path after the loop. Results are ignored because mkdir also fails
    // on a folder that exists; the stat below decides.
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
        (void)mkdir(dir.substr(0, at).c_str(), DIR_MODE);
    }
    (void)mkdir(dir.c_str(), DIR_MODE);
    struct stat info {};
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace TreskTools
