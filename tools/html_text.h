/*
 * Text for the HTML report: escaping for HTML and for JSON inside a script element, and numbers for JSON.
 */
#ifndef TOOLS_HTML_TEXT_H
#define TOOLS_HTML_TEXT_H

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

} // namespace TreskTools

#endif // TOOLS_HTML_TEXT_H
