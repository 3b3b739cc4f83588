// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The pieces the pages share.
 */
#include "tools/report/html_parts.h"

#include <cmath>
#include <cstdio>

#include "tools/report/html_page_assets.h"
#include "tools/report/html_report.h"
#include "tools/report/html_text.h"

namespace TreskTools {
namespace {

/*
 * The page reaches no network: inline styles and scripts, and images and scripts only from files (its drill-down
 * files beside it) or data URIs.
 */
const char *const CONTENT_POLICY = "default-src 'none'; img-src 'self' file: data:; style-src 'unsafe-inline'; "
                                   "script-src 'unsafe-inline' 'self' file:";

} // namespace

// The content policy comes ahead of the style and the scripts because a policy given in a meta
// element governs only what follows it. The error trap sits in the head so that it runs before any
// script of the body.
std::string PageHead(const std::string &title)
{
    return std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"") +
           CONTENT_POLICY + "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           EscapeHtml(title) + "</title>\n<style>" + PageStyle() + "</style>\n<script>" + PAGE_ERROR_TRAP +
           "</script>\n</head>\n";
}

std::string Fixed(double value, int decimals)
{
    // NaN fails the comparison with 0 and so gives "-", as does negative infinity; only positive
    // infinity reads "inf".
    if (!std::isfinite(value)) {
        return value > 0 ? "inf" : "-";
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

std::string Cell(const std::string &text, const char *cls)
{
    // Only the text is escaped: `cls` goes into the attribute as it is, so pass a plain class
    // name, and never pass markup as `text`.
    return std::string("<td") + (cls != nullptr ? std::string(" class=\"") + cls + "\"" : "") + ">" + EscapeHtml(text) +
           "</td>";
}

std::string Verdict(const RunSummary &s, double tolerance)
{
    if (!std::isfinite(tolerance)) {
        return "";
    }
    // A run without settled frames fails rather than passing on an empty maximum, and a NaN
    // maximum fails too, since its comparison is false.
    return s.settled > 0 && s.max <= tolerance ? "PASS" : "FAIL";
}

std::string StampHtml(const ToolStamp &stamp)
{
    if (stamp.version.empty() && stamp.commandLine.empty()) {
        return "";
    }
    return "<p class=\"stamp\">" + EscapeHtml(stamp.version) +
           (stamp.commandLine.empty() ? "" : ", command line: <code>" + EscapeHtml(stamp.commandLine) + "</code>") +
           "</p>\n";
}

std::string Share(int part, int whole)
{
    // Starting with 100.0 keeps the division in floating point: 197 of 200 gives "98.5 %".
    return whole > 0 ? Fixed(100.0 * part / whole, 1) + " %" : "-";
}

} // namespace TreskTools
