// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Text for the HTML report: escaping for HTML and for JSON inside a script element, numbers for JSON, and command
 * lines as a shell reads them back.
 */
#ifndef TOOLS_REPORT_HTML_TEXT_H
#define TOOLS_REPORT_HTML_TEXT_H

#include <string>

namespace TreskTools {

/* `text` safe as HTML element content and as a quoted attribute value. */
std::string EscapeHtml(const std::string &text);

/*
 * `text` as a quoted JSON string that is also safe inside <script>: '<', '>' and '&' become \u escapes, so a
 * log line holding "</script>" cannot end the element. Bytes of 0x80 and above pass through (UTF-8).
 */
std::string JsonString(const std::string &text);

/* `value` with at most `decimals` decimals and no trailing zeros; "null" when it is not finite. */
std::string JsonNumber(double value, int decimals);

/*
 * `word` as a POSIX shell reads it back as one word: unchanged when it holds only letters, digits and "_-./=:,+@%",
 * else in single quotes, or as $'...' with escapes when it holds characters that would print as nothing.
 */
std::string ShellWord(const std::string &word);

/* argv[0] to argv[argc - 1] as one command line, each word as ShellWord gives it. */
std::string CommandLineText(int argc, const char *const *argv);

} // namespace TreskTools

#endif // TOOLS_REPORT_HTML_TEXT_H
