/*
 * tresk-tuning-header: the build's generator of the shipped tuning. Reads a tuning file and writes the header the
 * library compiles in (base/tuning_from_file.h) and, optionally, the CMake script that names the tuning in the
 * build's packages. A refused file stops the build with the file, the line and what is accepted.
 */
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/command_line.h"
#include "tuning/tuning_file.h"
#include "tuning/tuning_header.h"

namespace {

const TreskCli::ToolInfo TOOL = {
    "tresk-tuning-header",
    "FILE --header OUT [--identity OUT]",
    "Writes the header of a build's shipped tuning from the tuning file FILE (run by the build when it is configured\n"
    "with TRESK_TUNING_FILE).",
    {
        {"header", TreskCli::ValueKind::TEXT, "OUT", "the header to write (base/tuning_from_file.h of the build)"},
        {"identity", TreskCli::ValueKind::TEXT, "OUT",
         "a CMake script setting TRESK_TUNING_NAME and TRESK_TUNING_HASH"},
    },
    1,
    1,
    "FILE",
};

bool WriteText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "tresk-tuning-header: %s cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    TreskCli::ParsedArgs args;
    const TreskCli::ParseResult parsed = TreskCli::ParseCommandLine(TOOL, argc, argv, args);
    if (!parsed.run) {
        return parsed.exitCode;
    }
    if (!args.Has("header")) {
        std::fprintf(stderr, "tresk-tuning-header: --header OUT is required (see --help)\n");
        return TreskCli::EXIT_USAGE;
    }
    TreskTuning::TuningFile file;
    std::string error;
    if (TreskTuning::ReadTuningFile(args.Positional()[0], file, error) != TreskTuning::TuningFileStatus::READ) {
        std::fprintf(stderr, "tresk-tuning-header: %s\n", error.c_str());
        return TreskCli::EXIT_USAGE;
    }
    if (!WriteText(args.Text("header", ""), TreskTuning::TuningHeaderText(file))) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    if (args.Has("identity") && !WriteText(args.Text("identity", ""), TreskTuning::TuningIdentityScript(file))) {
        return TreskCli::EXIT_UNWRITABLE;
    }
    return TreskCli::EXIT_OK;
}
