/*
 * Directories the tools write into. A tool never mixes its new files with old ones: a target that holds anything is
 * refused, unless the user passes --force, and then only the files this tool writes there are removed first.
 */
#ifndef TOOLS_OUTPUT_DIR_H
#define TOOLS_OUTPUT_DIR_H

#include <functional>
#include <string>

namespace TreskTools {

/* Which entries of a target directory a tool owns: a file by name, and files inside a subdirectory by name. */
struct OwnedFiles {
    std::function<bool(const std::string &name)> file;
    /* Files of a subdirectory (the dump runs); empty: subdirectories are never touched. */
    std::function<bool(const std::string &name)> fileInSubdir;
};

/*
 * Makes `dir` ready for a tool's output: creates it when missing; refuses it (false, `error` naming it) when it
 * holds anything and `force` is false; with `force`, removes the owned files (and owned subdirectories left empty)
 * and keeps everything else. `cleared` counts the removed files.
 */
bool PrepareOutputDir(const std::string &dir, bool force, const OwnedFiles &owned, int &cleared, std::string &error);

/* Creates `dir` and its missing parents; false when it does not exist afterwards. */
bool MakeDirs(const std::string &dir);

bool EndsWith(const std::string &text, const std::string &end);
bool StartsWith(const std::string &text, const std::string &start);

} // namespace TreskTools

#endif // TOOLS_OUTPUT_DIR_H
