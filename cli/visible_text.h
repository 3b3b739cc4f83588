// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Text from files and command lines, made fit to quote in a message: characters that print as nothing or move the
 * cursor are written as escapes, so that "retMatrix:\r" never looks like "retMatrix:".
 *
 * Standard library only, like the command-line parser beside it.
 */
#ifndef CLI_VISIBLE_TEXT_H
#define CLI_VISIBLE_TEXT_H

#include <string>

namespace TreskCli {

/*
 * `text` with every invisible character escaped: \r, \n and \t by name, other control bytes and bytes that are not
 * UTF-8 as \xNN, invisible or formatting code points (no-break and zero-width spaces, direction marks, the byte
 * order mark) as \uXXXX, and the backslash itself as \\. Everything else, UTF-8 letters included, stays as it is.
 */
std::string Visible(const std::string &text);

} // namespace TreskCli

#endif // CLI_VISIBLE_TEXT_H
