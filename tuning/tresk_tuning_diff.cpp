/*
 * tresk-tuning-diff: which tuning values two tuning files set differently, each beside its default.
 */
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "tuning/tuning_diff.h"
#include "tuning/tuning_file.h"

namespace {

// Reads the two tuning files named on the command line, compares their values and prints the
// differences to standard output, with refusals going to standard error. Both files must be read
// before anything is compared, so a failure in either one prints no table. The exit code carries
// the result, so a script can tell equal tunings from different ones without parsing the text.
constexpr int EXIT_DIFFERENT = 1;

const TreskCli::ToolInfo TOOL = {
    "tresk-tuning-diff",
    "FIRST SECOND",
    "Prints the tuning values that the tuning files FIRST and SECOND set differently: name, each file's value, the\n"
    "default and the unit, in the order of --list-settings; a value marked * is not in its file (the default).\n"
    "A value listed at its default differs from none.",
    {},
    2,
    2,
    "FIRST SECOND",
    "",
    "exit codes: 0 the same values, 1 values differ, 2 usage error or a file the reader refuses (named with its "
    "line),\n"
    "3 a file that cannot be read\n",
};

} // namespace

int main(int argc, char **argv)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    if (!parsed.run) {
        return parsed.exitCode;
    }
    TreskTuning::TuningFile files[2];
    // Files are read in the order given and the first failure ends the run, so when both are bad
    // only FIRST is reported.
    for (size_t i = 0; i < 2; ++i) {
        std::string error;
        const TreskTuning::TuningFileStatus status = TreskTuning::ReadTuningFile(args.Positional()[i], files[i], error);
        if (status != TreskTuning::TuningFileStatus::READ) {
            std::fprintf(stderr, "%s: %s\n", TOOL.name, error.c_str());
            return status == TreskTuning::TuningFileStatus::UNREADABLE ? TreskCli::EXIT_UNREADABLE
                                                                       : TreskCli::EXIT_USAGE;
        }
    }
    const std::vector<TreskTuning::TuningDifference> diff = TreskTuning::DiffTunings(files[0], files[1]);
    std::fputs(TreskTuning::DiffText(files[0], files[1], diff).c_str(), stdout);
    // The result follows the values alone: a setting listed at its default in one file and absent
    // from the other still exits with EXIT_OK.
    return diff.empty() ? TreskCli::EXIT_OK : EXIT_DIFFERENT;
}
