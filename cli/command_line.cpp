// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Parsing and checking of the tools' command lines, and their usage text.
 */
#include "cli/command_line.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cli/visible_text.h"
#include "interface/tresk_algo_version.h"

namespace TreskCli {
namespace {

// Turns argv into checked option values and positional arguments, driven by a tool's option table,
// and builds the usage text from the same table. ParseCommandLine runs ScanArguments, which hands
// each "--name" to TakeOption; that finds the table entry, checks the value by kind and range, and
// only then stores it in ParsedArgs. The scan position and the first problem's message travel in
// one Scan object. The getters of ParsedArgs parse the stored text again with the same helpers, so
// they are meant to be called after a parse that returned `run` true.
constexpr size_t HELP_COLUMN = 26; /* characters before an option's help text */
constexpr int NUMBER_DIGITS = 16;  /* %g digits of a range bound */

// Sixteen significant digits keep large bounds whole (2147483647, not 2.14748e+09) and still print
// 0.1 as "0.1". The longest result, with sign, point and exponent, fits the 32 bytes.
std::string Bound(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.*g", NUMBER_DIGITS, value);
    return text;
}

/* What the option accepts, for messages: "an integer from 1 to 100000". */
std::string Accepted(const OptionInfo &o)
{
    const std::string range = "from " + Bound(o.min) + " to " + Bound(o.max);
    switch (o.kind) {
        case ValueKind::INT:
            return "an integer " + range;
        case ValueKind::NUMBER:
            return "a number " + range;
        case ValueKind::SIZE:
            return "WxH, each an integer " + range;
        case ValueKind::PAIR:
            return "X,Y, each an integer " + range;
        case ValueKind::CHOICE:
            return std::string("one of ") + o.choices;
        case ValueKind::TEXT:
        case ValueKind::FLAG:
            break;
    }
    return "any text";
}

/* A whole decimal integer, no white space, within long long. */
bool ParseInt(const std::string &text, long long &value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char *end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale error would otherwise reject
    // a good number.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    // The end pointer must have moved and must stand on the terminator: "12px" stops at 'p' and
    // fails, and "-" consumes nothing and fails.
    return errno == 0 && end != text.c_str() && *end == '\0';
}

// Accepts a number only when strtod consumes the whole text. Overflow gives an infinity, so the
// isfinite test rejects it along with a literal "inf" or "nan"; errno is not consulted, so an
// underflowing number passes as a tiny value or zero.
bool ParseNumber(const std::string &text, double &value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

// Both ends are included. An entry that leaves `min` and `max` at their defaults accepts only 0,
// so numeric kinds need explicit bounds.
bool InRange(const OptionInfo &o, double value)
{
    return value >= o.min && value <= o.max;
}

// Compares `value` with each whole piece between the bars. For "a|bc" the pieces are [0,1) and
// [2,4); `start` then becomes 5, past the size of 4, and the loop ends. "b" does not match "bc",
// and an empty value never matches, even where the list has an empty piece.
bool IsChoice(const OptionInfo &o, const std::string &value)
{
    const std::string choices = o.choices;
    size_t start = 0;
    while (start <= choices.size()) {
        const size_t end = std::min(choices.find('|', start), choices.size());
        if (choices.compare(start, end - start, value) == 0 && !value.empty()) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

/* Two integers around `sep`; false when the text is not of that shape. */
bool SplitTwo(const std::string &text, char sep, long long &a, long long &b)
{
    const size_t at = text.find(sep);
    // Splits at the first separator only, so "1x2x3" leaves "2x3" for the second integer, which
    // ParseInt refuses.
    return at != std::string::npos && ParseInt(text.substr(0, at), a) && ParseInt(text.substr(at + 1), b);
}

/* Empty when `value` fits the option, else what is wrong with it. */
std::string CheckValue(const OptionInfo &o, const std::string &value)
{
    const std::string shown = Visible(value);
    const std::string quoted = "\"" + shown + "\"";
    long long a = 0;
    long long b = 0;
    double number = 0.0;
    switch (o.kind) {
        case ValueKind::INT:
            if (!ParseInt(value, a)) {
                return quoted + " is not an integer";
            }
            return InRange(o, static_cast<double>(a)) ? "" : shown + " is out of range";
        case ValueKind::NUMBER:
            if (!ParseNumber(value, number)) {
                return quoted + " is not a number";
            }
            return InRange(o, number) ? "" : shown + " is out of range";
        case ValueKind::SIZE:
        case ValueKind::PAIR:
            if (!SplitTwo(value, o.kind == ValueKind::SIZE ? 'x' : ',', a, b)) {
                return quoted + " is not of the form " + (o.kind == ValueKind::SIZE ? "WxH" : "X,Y");
            }
            return InRange(o, static_cast<double>(a)) && InRange(o, static_cast<double>(b))
                       ? ""
                       : shown + " is out of range";
        case ValueKind::CHOICE:
            return IsChoice(o, value) ? "" : quoted + " is not accepted";
        case ValueKind::TEXT:
            // Here the returned text is itself the complaint: "--name=" with nothing after it is
            // refused for a TEXT option.
            return value.empty() ? "an empty value" : "";
        case ValueKind::FLAG:
            break;
    }
    return "";
}

// Exact match only, no abbreviations. The pointer refers into `tool.options`, so it holds only
// while that vector is left unchanged.
const OptionInfo *FindOption(const ToolInfo &tool, const std::string &name)
{
    for (const OptionInfo &o : tool.options) {
        if (name == o.name) {
            return &o;
        }
    }
    return nullptr;
}

// A lone "-" counts as positional. For "-3,4" only the part before the comma is tried as a number,
// while "-x" is no number and so counts as an option.
bool LooksLikeOption(const std::string &arg)
{
    if (arg.size() < 2 || arg[0] != '-') {
        return false;
    }
    double ignored = 0.0;
    return arg[1] == '-' || !ParseNumber(arg.substr(0, arg.find(',')), ignored); /* "-5" and "-3,4" are values */
}

/* One state of the scan over argv, and the message of the first problem. */
struct Scan {
    const ToolInfo &tool;
    int argc;
    const char *const *argv;
    // Index of the next unread argument; it starts at 1 because argv[0] is the program's name.
    // TakeOption advances it too when it consumes a separate value.
    int next = 1;
    std::string problem;
};

enum class Step { GO_ON, HELP, VERSION, FAIL };

/* "--name" or "--name=value" at argv[next]; takes the value from the next argument when it needs one. */
Step TakeOption(Scan &s, const std::string &arg, ParsedArgs &args)
{
    const size_t eq = arg.find('=');
    // The name runs from after the dashes to the first '=': in "--n=5" that is at 3, giving length
    // 1. Later '=' signs stay in the value.
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionInfo *o = FindOption(s.tool, name);
    if (o == nullptr) {
        s.problem = "unknown option --" + Visible(name);
        return Step::FAIL;
    }
    if (o->kind == ValueKind::FLAG) {
        if (eq != std::string::npos) {
            s.problem = "option --" + name + " takes no value";
            return Step::FAIL;
        }
        // The "1" is only a marker, so that Has() finds the flag.
        args.Set(name, "1");
        return Step::GO_ON;
    }
    std::string value;
    if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
    } else if (s.next < s.argc && std::strncmp(s.argv[s.next], "--", 2) != 0) {
        // A single leading dash is fine here, so "--shift -3,4" works; CheckValue decides whether
        // the text suits the option.
        value = s.argv[s.next++];
    } else {
        s.problem = "missing value for --" + name + " (expects " + Accepted(*o) + ")";
        return Step::FAIL;
    }
    const std::string wrong = CheckValue(*o, value);
    if (!wrong.empty()) {
        s.problem = "--" + name + ": " + wrong + " (accepted: " + Accepted(*o) + ")";
        return Step::FAIL;
    }
    args.Set(name, value);
    return Step::GO_ON;
}

// Stops at the first help, version or problem, so the order of arguments matters: "--help --bad"
// prints the usage, "--bad --help" is an error. `args` keeps whatever was stored before the stop.
Step ScanArguments(Scan &s, ParsedArgs &args)
{
    bool optionsEnded = false;
    while (s.next < s.argc) {
        const std::string arg = s.argv[s.next++];
        if (optionsEnded || !LooksLikeOption(arg)) {
            args.AddPositional(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            return Step::HELP;
        } else if (arg == "--version") {
            return Step::VERSION;
        } else if (arg.rfind("--", 0) != 0) {
            // Reached by single-dash words other than "-h"; there are no other short options.
            s.problem = "unknown option " + Visible(arg);
            return Step::FAIL;
        } else if (TakeOption(s, arg, args) == Step::FAIL) {
            return Step::FAIL;
        }
    }
    return Step::GO_ON;
}

std::string OptionLine(const std::string &left, const std::string &help)
{
    std::string line = "  " + left;
    // Pads short entries to the column and gives longer ones two spaces. "-h, --help" makes a line
    // of 12 and gets 14 spaces; from 25 characters on, the help text shifts right.
    line += line.size() + 1 < HELP_COLUMN ? std::string(HELP_COLUMN - line.size(), ' ') : std::string("  ");
    return line + help + "\n";
}

std::string OptionHelp(const OptionInfo &o)
{
    std::string help = o.help;
    if (o.kind == ValueKind::INT || o.kind == ValueKind::NUMBER || o.kind == ValueKind::SIZE ||
        o.kind == ValueKind::PAIR) {
        help += " [" + Bound(o.min) + " to " + Bound(o.max) + "]";
    } else if (o.kind == ValueKind::CHOICE && std::strcmp(o.valueName, o.choices) != 0) {
        // Skipped when the value name already spells out the choices, which would print them twice
        // on one line.
        help += std::string(" [") + o.choices + "]";
    }
    return help;
}

} // namespace

std::string ParsedArgs::Text(const std::string &name, const std::string &fallback) const
{
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

int ParsedArgs::Int(const std::string &name, int fallback) const
{
    long long value = 0;
    // The cast keeps the value only if the option's range lies within int. Text that is no
    // integer, such as "2.5" stored for a NUMBER option, yields the fallback.
    return Has(name) && ParseInt(values_.at(name), value) ? static_cast<int>(value) : fallback;
}

double ParsedArgs::Number(const std::string &name, double fallback) const
{
    double value = 0.0;
    return Has(name) && ParseNumber(values_.at(name), value) ? value : fallback;
}

bool ParsedArgs::Two(const std::string &name, int &a, int &b) const
{
    const std::string text = Text(name, "");
    long long first = 0;
    long long second = 0;
    // The kind is not known here, so both separators are tried. An option not given arrives as
    // empty text and fails both; the caller's variables are written only after a full match.
    if (!SplitTwo(text, 'x', first, second) && !SplitTwo(text, ',', first, second)) {
        return false;
    }
    a = static_cast<int>(first);
    b = static_cast<int>(second);
    return true;
}

std::vector<std::string> ParsedArgs::All(const std::string &name) const
{
    const auto it = every_.find(name);
    return it == every_.end() ? std::vector<std::string>() : it->second;
}

std::string UsageText(const ToolInfo &tool)
{
    std::string text = std::string("usage: ") + tool.name + (tool.synopsis[0] != '\0' ? " " : "") + tool.synopsis +
                       "\n" + tool.about + "\noptions:\n";
    for (const OptionInfo &o : tool.options) {
        const std::string left = std::string("--") + o.name + (o.kind == ValueKind::FLAG ? "" : " ") +
                                 (o.kind == ValueKind::FLAG ? "" : o.valueName);
        text += OptionLine(left, OptionHelp(o));
    }
    text += OptionLine("-h, --help", "this text");
    text += OptionLine("--version", "the library's identity: version, commit, tuning");
    text += tool.notes;
    text += tool.exitCodes != nullptr ? tool.exitCodes
                                      : "exit codes: 0 success, 1 a result outside its tolerance or a --compare "
                                        "mismatch, 2 usage error, 3 input unreadable\n";
    return text;
}

ParseResult ParseCommandLine(const ToolInfo &tool, int argc, const char *const *argv, ParsedArgs &args, std::FILE *out,
                             std::FILE *err)
{
    // The returned result starts as "do not run, exit 0", which is what help and version need; the
    // other outcomes change it below.
    Scan scan {tool, argc, argv, 1, ""};
    ParseResult result;
    switch (ScanArguments(scan, args)) {
        case Step::HELP:
            std::fputs(UsageText(tool).c_str(), out);
            return result;
        case Step::VERSION:
            std::fprintf(out, "%s: %s\n", tool.name,
                         tool.identity != nullptr ? tool.identity() : "tresk_algo " TRESK_ALGO_VERSION_STRING);
            return result;
        case Step::FAIL:
            break;
        case Step::GO_ON: {
            // Positional arguments can stand between options, so their number is checked only once
            // the scan has finished.
            const size_t n = args.Positional().size();
            if (n >= tool.minPositional && n <= tool.maxPositional) {
                result.run = true;
                return result;
            }
            // With too many arguments the first surplus one is named: for a maximum of 1 that is
            // index 1, which exists because the count exceeds the maximum.
            scan.problem = n < tool.minPositional
                               ? std::string("missing ") + tool.positionalName
                               : "unexpected argument \"" + Visible(args.Positional()[tool.maxPositional]) + "\"";
            break;
        }
    }
    std::fprintf(err, "%s: %s\n(%s --help for usage)\n", tool.name, scan.problem.c_str(), tool.name);
    result.exitCode = EXIT_USAGE;
    return result;
}

} // namespace TreskCli
