// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Directories the tools write into. A tool never mixes its new files with old ones: a target that holds anything is
 * refused, unless the user passes --force, and then only the files this tool writes there are removed first.
 */
#ifndef TOOLS_OUTPUT_OUTPUT_DIR_H
#define TOOLS_OUTPUT_OUTPUT_DIR_H

#include <functional>
#include <string>
#include <vector>

namespace TreskTools {

/* Which entries of a target directory a tool owns: a file by name, and files inside a subdirectory by name. */
struct OwnedFiles {
    std::function<bool(const std::string &name)> file;
    /*
     * Files of a subdirectory (a run's page, the dump runs) by name, and of the directories inside it by their path
     * below it ("frames/frame-3.js"); empty: subdirectories are never touched.
     */
    std::function<bool(const std::string &name)> fileInSubdir;
};

/* What PrepareOutputDir found. */
enum class OutputDirState {
    READY,     /* the directory exists, is empty or cleared of this tool's files, and a file can be created in it */
    NOT_EMPTY, /* it holds something and `force` was not given: a usage matter */
    UNUSABLE,  /* it is not a directory, or cannot be read, created or written */
};

/*
 * Makes `dir` ready for a tool's output before the tool does any work: creates it (with its parents) when missing;
 * refuses it when it holds anything and `force` is false; checks that a file can be created in it; then, with
 * `force`, removes the owned files (and the subdirectories they leave empty) and keeps everything else. `cleared`
 * counts the removed files. Any other state than READY comes with `error` naming the directory and, for UNUSABLE,
 * the system's reason ("out: cannot write into the directory: Permission denied").
 */
OutputDirState PrepareOutputDir(const std::string &dir, bool force, const OwnedFiles &owned, int &cleared,
                                std::string &error);

/*
 * Creates `dir` and its missing parents; false when it does not exist afterwards, with `reason` the system's
 * message for the first step that failed (and the path of that step when it is a parent).
 */
bool MakeDirs(const std::string &dir, std::string &reason);
bool MakeDirs(const std::string &dir);

/*
 * The folders of `dir`'s path, parents first, that do not exist yet: what MakeDirs would create. After a later step
 * fails, RemoveEmptyDirs takes back those that are still empty, deepest first, so a refused command leaves nothing.
 */
std::vector<std::string> MissingDirs(const std::string &dir);
void RemoveEmptyDirs(const std::vector<std::string> &dirs);

/*
 * The file that marks an output folder incomplete: written before a tool's first output, rewritten with the signal
 * when the tool is stopped, removed once everything is written. PrepareOutputDir refuses a folder that holds it
 * without --force, quoting its first line.
 */
constexpr const char *INCOMPLETE_FILE = "incomplete.txt";
bool MarkIncomplete(const std::string &dir, const std::string &why, std::string &error);
void ClearIncomplete(const std::string &dir);
/* Why `dir` is incomplete (the marker's first line); empty when it is not marked. */
std::string IncompleteReason(const std::string &dir);

/* Removes what unfinished writes left in `dir` and in the folders below it, down to `depth` levels. */
void RemoveTemporaryFiles(const std::string &dir, int depth);

/* `path` made absolute, symbolic links resolved; `path` itself when it does not exist. */
std::string AbsolutePath(const std::string &path);

/* `written`; when false, prints "TOOL: ERROR" on standard error first (ERROR names the file and the reason). */
bool NoteWrite(const char *tool, bool written, const std::string &error);

bool EndsWith(const std::string &text, const std::string &end);
bool StartsWith(const std::string &text, const std::string &start);

} // namespace TreskTools

#endif // TOOLS_OUTPUT_OUTPUT_DIR_H
