// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Whole files of a bounded size, checked before anything is allocated: what the readers of the dump files use.
 */
#ifndef TOOLS_FORMATS_BOUNDED_FILE_H
#define TOOLS_FORMATS_BOUNDED_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace TreskTools {

/*
 * The size of a regular file of at most `maxBytes` that can be opened for reading; false with `error` naming the
 * file otherwise. Nothing is read.
 */
bool ReadableSize(const std::string &path, size_t maxBytes, uint64_t &size, std::string &error);

/* The whole file, refused when it is not a regular file or larger than `maxBytes`; checked before allocating. */
bool ReadWholeFile(const std::string &path, size_t maxBytes, std::string &bytes, std::string &error);

} // namespace TreskTools

#endif // TOOLS_FORMATS_BOUNDED_FILE_H
