// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Output files written whole or not at all. The bytes go into a temporary file beside the target (a hidden name in
 * the same folder, so that the rename stays within one file system), which is renamed onto the target once every
 * byte is written and the file is closed. A reader, a crawler's json.load say, sees the earlier file or the complete
 * new one, never a part of it; a full disk leaves the target as it was and removes the temporary file.
 *
 * There is no sync before the rename: it guards against a reader meeting half a file, not against a power cut, and
 * a sync per drill-down file would cost more than the frame it shows.
 */
#ifndef TOOLS_FORMATS_ATOMIC_FILE_H
#define TOOLS_FORMATS_ATOMIC_FILE_H

#include <string>

namespace TreskTools {

/*
 * Replaces the file `path` with `bytes`; false when it cannot, with `error` naming the file and the system's reason
 * ("cannot write out/index.html: No space left on device").
 */
bool WriteFileAtomically(const std::string &path, const std::string &bytes, std::string &error);

/* True for the name of a temporary file WriteFileAtomically makes: a process stopped by a signal may leave one. */
bool IsTemporaryFileName(const std::string &name);

} // namespace TreskTools

#endif // TOOLS_FORMATS_ATOMIC_FILE_H
