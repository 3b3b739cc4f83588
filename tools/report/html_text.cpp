// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Escaping and quoting for the HTML report.
 */
#include "tools/report/html_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/visible_text.h"

namespace TreskTools {
namespace {

// Turns strings, numbers and argument lists into text for a page, a script or a shell. The HTML
// and JSON writers go through their input byte by byte and keep no state between calls. Command
// lines are built word by word, and each word gets the lightest quoting that keeps it whole: none,
// single quotes, or the $'...' form.
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr int MAX_DECIMALS = 9;
const char *const SHELL_SAFE = "_-./=:,+@%";

bool ShellSafe(const std::string &word)
{
    for (const char c : word) {
        const unsigned char u = static_cast<unsigned char>(c);
        // strchr also finds the terminating zero of SHELL_SAFE, so a NUL byte has to be refused
        // before the search.
        if (!std::isalnum(u) && (c == '\0' || std::strchr(SHELL_SAFE, c) == nullptr)) {
            return false;
        }
    }
    // An empty word needs quotes, or it would vanish from the command line.
    return !word.empty();
}

std::string Replaced(const std::string &text, char from, const std::string &to)
{
    std::string out;
    for (const char c : text) {
        out += c == from ? to : std::string(1, c);
    }
    return out;
}

} // namespace

std::string EscapeHtml(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string JsonString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < FIRST_PRINTABLE || c == '<' || c == '>' || c == '&') {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(u));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[64];
    const int d = decimals < 0 ? 0 : (decimals > MAX_DECIMALS ? MAX_DECIMALS : decimals);
    std::snprintf(text, sizeof(text), "%.*f", d, value);
    std::string s = text;
    // Trims only behind a decimal point: 2.50 becomes 2.5 and 3.00 becomes 3, while 100 printed
    // without decimals keeps its zeros.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') {
            s.pop_back();
        }
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    // A small negative value can round to zero: -0.04 with one decimal prints as -0.0 and is
    // trimmed to -0.
    return s == "-0" ? "0" : s;
}

std::string ShellWord(const std::string &word)
{
    if (ShellSafe(word)) {
        return word;
    }
    const std::string visible = TreskCli::Visible(word);
    // Equal when doubled backslashes are all that Visible changed, so the word itself can stand in
    // single quotes.
    if (visible == Replaced(word, '\\', "\\\\")) {
        // A quote cannot be escaped inside single quotes, so it closes them, adds \' and reopens
        // them: it's becomes 'it'\''s'.
        return "'" + Replaced(word, '\'', "'\\''") + "'";
    }
    return "$'" + Replaced(visible, '\'', "\\'") + "'"; /* bash reads Visible's escapes back inside $'...' */
}

std::string CommandLineText(int argc, const char *const *argv)
{
    std::string out;
    for (int i = 0; i < argc; ++i) {
        // A null argument is shown as an empty word, ''.
        out += (i == 0 ? "" : " ") + ShellWord(argv[i] != nullptr ? argv[i] : "");
    }
    return out;
}

} // namespace TreskTools
