/*
 * Creating, refusing and clearing the tools' output directories.
 */
#include "output_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "dump_reader.h"

namespace TreskTools {
namespace {

// Prepares a tool's target directory in a fixed order: reject a path that is not a directory,
// refuse or clear existing content, then create what is missing. Clearing works on names: the
// caller's OwnedFiles predicates choose the files, and the directory's other files stay. It
// reaches the top level and the directories directly below it.
constexpr mode_t DIR_MODE = 0755;

/* Entry names of `dir`; none when it cannot be read. */
std::vector<std::string> Entries(const std::string &dir)
{
    std::vector<std::string> names;
    (void)ListEntries(dir, names);
    return names;
}

bool IsKind(const std::string &path, mode_t kind)
{
    // lstat does not follow symbolic links, so a link is neither a regular file nor a directory
    // here: clearing neither removes it nor enters it.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

/* Removes the files of `dir` that `owned` names; counts them. */
void RemoveOwned(const std::string &dir, const std::function<bool(const std::string &)> &owned, int &cleared)
{
    for (const std::string &name : Entries(dir)) {
        const std::string path = dir + "/" + name;
        // The count rises only after unlink succeeds, so a file that could not be removed is not
        // reported as cleared.
        if (owned(name) && IsKind(path, S_IFREG) && unlink(path.c_str()) == 0) {
            ++cleared;
        }
    }
}

void ClearOwned(const std::string &dir, const OwnedFiles &owned, int &cleared)
{
    RemoveOwned(dir, owned.file, cleared);
    // Calling an empty std::function throws, so this test has to come before the loop.
    if (!owned.fileInSubdir) {
        return;
    }
    for (const std::string &name : Entries(dir)) {
        const std::string sub = dir + "/" + name;
        if (IsKind(sub, S_IFDIR)) {
            RemoveOwned(sub, owned.fileInSubdir, cleared);
            (void)rmdir(sub.c_str()); /* only succeeds when nothing else was in it */
        }
    }
}

} // namespace

bool EndsWith(const std::string &text, const std::string &end)
{
    // The length test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.rfind(start, 0) == 0;
}

bool MakeDirs(const std::string &dir)
{
    // Starts at 1 to skip a leading slash: "/a/b/c" tries "/a", then "/a/b", and the whole path
    // after the loop. Results are ignored because existing parents make mkdir fail too; the final
    // check decides.
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
        (void)mkdir(dir.substr(0, at).c_str(), DIR_MODE);
    }
    (void)mkdir(dir.c_str(), DIR_MODE);
    return IsKind(dir, S_IFDIR);
}

bool PrepareOutputDir(const std::string &dir, bool force, const OwnedFiles &owned, int &cleared, std::string &error)
{
    cleared = 0;
    struct stat info {};
    // A missing path makes stat fail and passes on to creation below.
    if (stat(dir.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        error = dir + ": exists and is not a directory";
        return false;
    }
    if (!Entries(dir).empty()) {
        if (!force) {
            error = dir + ": directory is not empty; --force replaces the files this tool writes there";
            return false;
        }
        ClearOwned(dir, owned, cleared);
    }
    if (!MakeDirs(dir)) {
        error = dir + ": cannot create the directory";
        return false;
    }
    return true;
}

} // namespace TreskTools
