// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "tools/formats/bounded_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace TreskTools {

// Sizes and loads files while never allocating more than the caller's limit. ReadableSize settles
// the type, size and read permission from the path alone. ReadWholeFile calls it first, so the
// buffer is allocated only for a size already accepted, and then compares what it reads with that
// size.
bool ReadableSize(const std::string &path, size_t maxBytes, uint64_t &size, std::string &error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes) {
        error = path + ": too large: " + std::to_string(size) + " bytes, more than the largest accepted, " +
                std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (access(path.c_str(), R_OK) != 0) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string &path, size_t maxBytes, std::string &bytes, std::string &error)
{
    uint64_t size = 0;
    if (!ReadableSize(path, maxBytes, size, error)) {
        return false;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const size_t got = bytes.empty() ? 0 : std::fread(&bytes[0], 1, bytes.size(), file);
    // The file can change between the size check and the read: a short count shows that it shrank,
    // and one more readable byte that it grew. For an empty file this probe is the only read.
    const bool more = std::fgetc(file) != EOF;
    (void)std::fclose(file);
    if (got != bytes.size() || more) {
        error = path + ": file changed size while it was read";
        return false;
    }
    return true;
}

} // namespace TreskTools
