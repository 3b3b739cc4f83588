// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Creating, refusing and clearing the tools' output directories.
 */
#include "tools/output/output_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "cli/visible_text.h"
#include "tools/formats/atomic_file.h"
#include "tools/formats/dump_reader.h"

namespace TreskTools {
namespace {

// Prepares a directory for a tool's output and handles the marker file that tells an unfinished
// result from a complete one. PrepareOutputDir refuses, creates, probes and finally clears the
// directory; clearing removes only regular files that the caller's OwnedFiles names, the marker
// and leftover temporary files. MarkIncomplete writes the marker, IncompleteReason reads it and
// ClearIncomplete removes it. MissingDirs, called before MakeDirs, gives RemoveEmptyDirs the list
// it needs to undo the creation.
constexpr mode_t DIR_MODE = 0755;

/* Entry names of `dir`; none when it cannot be read. */
std::vector<std::string> Entries(const std::string &dir)
{
    std::vector<std::string> names;
    (void)ListEntries(dir, names);
    return names;
}

// lstat looks at a symbolic link itself, so a link counts neither as a file nor as a directory.
// The clearing functions rely on this to stay inside the output directory.
bool IsKind(const std::string &path, mode_t kind)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

/* Removes the files of `dir` that `owned` names, and what an unfinished write left there; counts them. */
void RemoveOwned(const std::string &dir, const std::function<bool(const std::string &)> &owned, int &cleared)
{
    for (const std::string &name : Entries(dir)) {
        const std::string path = dir + "/" + name;
        // Names decide first and the file type second: a directory with an owned name is left
        // alone.
        const bool left = IsTemporaryFileName(name) || name == INCOMPLETE_FILE || owned(name);
        if (left && IsKind(path, S_IFREG) && unlink(path.c_str()) == 0) {
            ++cleared;
        }
    }
}

/*
 * Removes the owned files of the subdirectory `sub` and of the directories inside it (named to `owned` by their path
 * below `sub`), then each directory left empty.
 */
void ClearSubdir(const std::string &sub, const std::function<bool(const std::string &)> &owned, int &cleared)
{
    // Works from the inside out, since rmdir needs an empty directory. For sub "out/run1" the file
    // "out/run1/img/a.jpg" is offered to `owned` as "img/a.jpg", and "out/run1/b.txt" as "b.txt".
    // Directories nested deeper are not entered, and they keep their parents from being removed.
    for (const std::string &name : Entries(sub)) {
        const std::string inner = sub + "/" + name;
        if (IsKind(inner, S_IFDIR)) {
            RemoveOwned(
                inner, [&owned, &name](const std::string &file) { return owned(name + "/" + file); }, cleared);
            (void)rmdir(inner.c_str()); /* only succeeds when nothing else was in it */
        }
    }
    RemoveOwned(sub, owned, cleared);
    (void)rmdir(sub.c_str());
}

void ClearOwned(const std::string &dir, const OwnedFiles &owned, int &cleared)
{
    RemoveOwned(dir, owned.file, cleared);
    // An empty function means that the tool owns nothing in subdirectories, so they are not
    // touched at all.
    if (!owned.fileInSubdir) {
        return;
    }
    for (const std::string &name : Entries(dir)) {
        const std::string sub = dir + "/" + name;
        if (IsKind(sub, S_IFDIR)) {
            ClearSubdir(sub, owned.fileInSubdir, cleared);
        }
    }
}

/* The directory's path step by step: its parents first, then the directory itself. */
std::vector<std::string> PathSteps(const std::string &dir)
{
    std::vector<std::string> steps;
    // The search starts at 1 so that the slash of an absolute path does not yield an empty step:
    // "/a/b/c" gives "/a", "/a/b", "/a/b/c".
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
        steps.push_back(dir.substr(0, at));
    }
    steps.push_back(dir);
    return steps;
}

/* Creates and removes a file in `dir`; false with the system's reason when the file cannot be created. */
bool CanCreateFileIn(const std::string &dir, std::string &reason)
{
    // mkstemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the name to unlink. Creating a real file also catches what permission bits
    // do not show, such as a read-only file system.
    std::string probe = dir + "/.tresk-write-check-XXXXXX";
    const int fd = mkstemp(&probe[0]);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    (void)close(fd);
    (void)unlink(probe.c_str());
    return true;
}

} // namespace

// A path that cannot be resolved, for instance because it does not exist yet, comes back unchanged
// and may still be relative. realpath allocates the result here, so it is copied and then freed.
std::string AbsolutePath(const std::string &path)
{
    char *resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    const std::string absolute = resolved;
    std::free(resolved);
    return absolute;
}

// `why` goes first because IncompleteReason reads back only the first line; it should therefore be
// a single line.
bool MarkIncomplete(const std::string &dir, const std::string &why, std::string &error)
{
    return WriteFileAtomically(dir + "/" + INCOMPLETE_FILE,
                               why +
                                   "\nThis folder is incomplete: a tool's output is missing from it, or only a part is "
                                   "there. Run the tool again with --force to replace it.\n",
                               error);
}

void ClearIncomplete(const std::string &dir)
{
    (void)unlink((dir + "/" + INCOMPLETE_FILE).c_str());
}

std::string IncompleteReason(const std::string &dir)
{
    std::ifstream file(dir + "/" + INCOMPLETE_FILE);
    if (!file) {
        return "";
    }
    std::string line;
    // A marker with an empty first line still gives a text, so an empty result means that no
    // marker could be opened.
    return std::getline(file, line) && !line.empty() ? line : "an earlier run did not finish";
}

// `depth` counts the levels below `dir`: 0 covers only the directory itself, 1 also its direct
// subdirectories. Linked directories are not entered.
void RemoveTemporaryFiles(const std::string &dir, int depth)
{
    for (const std::string &name : Entries(dir)) {
        const std::string path = dir + "/" + name;
        if (IsTemporaryFileName(name) && IsKind(path, S_IFREG)) {
            (void)unlink(path.c_str());
        } else if (depth > 0 && IsKind(path, S_IFDIR)) {
            RemoveTemporaryFiles(path, depth - 1);
        }
    }
}

// Hands `written` back unchanged, so a write can be reported and tested in one expression.
bool NoteWrite(const char *tool, bool written, const std::string &error)
{
    if (!written) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
    }
    return written;
}

bool EndsWith(const std::string &text, const std::string &end)
{
    // The size test has to come first; the subtraction would wrap around for a text shorter than
    // `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.rfind(start, 0) == 0;
}

// Lists parents before children, the order in which RemoveEmptyDirs expects them.
std::vector<std::string> MissingDirs(const std::string &dir)
{
    std::vector<std::string> missing;
    for (const std::string &step : PathSteps(dir)) {
        struct stat info {};
        if (lstat(step.c_str(), &info) != 0) {
            missing.push_back(step);
        }
    }
    return missing;
}

void RemoveEmptyDirs(const std::vector<std::string> &dirs)
{
    // Goes backwards so that a child is gone before its parent is tried.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
        (void)rmdir(it->c_str()); /* only succeeds when nothing is in it */
    }
}

bool MakeDirs(const std::string &dir, std::string &reason)
{
    const std::vector<std::string> steps = PathSteps(dir);
    std::string failed;
    int failure = 0;
    for (const std::string &step : steps) {
        // Goes on after a failure, because mkdir on an existing parent may fail with something
        // other than EEXIST; whether `dir` is a directory at the end decides. Only the first
        // failure is kept, since later steps often fail just because their parent is missing.
        if (mkdir(step.c_str(), DIR_MODE) != 0 && errno != EEXIST && failure == 0) {
            failure = errno;
            failed = step;
        }
    }
    if (IsKind(dir, S_IFDIR)) {
        return true;
    }
    // No recorded failure means that mkdir succeeded or found something at each step, so `dir`
    // itself must be there as another kind of entry.
    const std::string why = failure != 0 ? std::strerror(failure) : "it exists and is not a directory";
    // The failing step is named only when it is a parent; the caller already puts `dir` in its
    // message.
    reason = failed.empty() || failed == dir ? why : TreskCli::Visible(failed) + ": " + why;
    return false;
}

bool MakeDirs(const std::string &dir)
{
    std::string ignored;
    return MakeDirs(dir, ignored);
}

// The refusals come first and the deletion last, so a call that does not return READY has removed
// none of the earlier output. It may still have created directories, which the caller can undo
// with MissingDirs and RemoveEmptyDirs.
OutputDirState PrepareOutputDir(const std::string &dir, bool force, const OwnedFiles &owned, int &cleared,
                                std::string &error)
{
    cleared = 0;
    const std::string shown = TreskCli::Visible(dir);
    // Starts zeroed, so for a path that does not exist the directory test further down is false
    // and `names` stays empty.
    struct stat info {};
    if (stat(dir.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        error = shown + ": exists and is not a directory";
        return OutputDirState::UNUSABLE;
    }
    std::vector<std::string> names;
    if (S_ISDIR(info.st_mode) && !ListEntries(dir, names)) {
        error = shown + ": cannot read the directory: " + std::strerror(errno);
        return OutputDirState::UNUSABLE;
    }
    // Tested before the general "not empty" case: the marker is itself an entry, so the other
    // order would hide the reason it holds.
    const std::string incomplete = IncompleteReason(dir);
    if (!incomplete.empty() && !force) {
        error = shown + ": incomplete: " + incomplete + "; --force replaces its files";
        return OutputDirState::NOT_EMPTY;
    }
    if (!names.empty() && !force) {
        error = shown + ": directory is not empty; --force replaces the files this tool writes there";
        return OutputDirState::NOT_EMPTY;
    }
    std::string reason;
    if (!MakeDirs(dir, reason)) {
        error = shown + ": cannot create the directory: " + reason;
        return OutputDirState::UNUSABLE;
    }
    if (!CanCreateFileIn(dir, reason)) {
        error = shown + ": cannot write into the directory: " + reason;
        return OutputDirState::UNUSABLE;
    }
    // `names` was read before the write probe and tells whether anything was there beforehand; a
    // new or empty directory needs no clearing.
    if (!names.empty()) {
        ClearOwned(dir, owned, cleared);
    }
    return OutputDirState::READY;
}

} // namespace TreskTools
