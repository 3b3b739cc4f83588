// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Writing a file under a temporary name and renaming it when complete.
 */
#include "tools/formats/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace TreskTools {
namespace {

constexpr mode_t FILE_MODE = 0666; /* the umask applies, as for any file the tools create */
constexpr const char *TEMPORARY_MARK = ".tmp-";
constexpr int MAX_NAME_ATTEMPTS = 100; /* names already taken before giving up */

/* ".NAME.tmp-PID-N" in the folder of `path`: hidden, and unique within the process. */
std::string TemporaryPath(const std::string &path, int attempt)
{
    static unsigned long next = 0;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + name + TEMPORARY_MARK + std::to_string(getpid()) + "-" + std::to_string(next++) + "-" +
           std::to_string(attempt);
}

bool WriteAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            errno = wrote == 0 ? EIO : errno; /* a write that takes nothing says no more */
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string &path, const std::string &bytes, std::string &error)
{
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        temporary = TemporaryPath(path, attempt);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FILE_MODE);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes);
    int reason = written ? 0 : errno;
    if (close(fd) != 0 && reason == 0) {
        reason = errno;
    }
    if (reason == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
        reason = errno;
    }
    if (reason != 0) {
        (void)unlink(temporary.c_str());
        error = "cannot write " + path + ": " + std::strerror(reason);
        return false;
    }
    return true;
}

bool IsTemporaryFileName(const std::string &name)
{
    return !name.empty() && name[0] == '.' && name.find(TEMPORARY_MARK) != std::string::npos;
}

} // namespace TreskTools
