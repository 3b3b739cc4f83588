// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The pieces a run's page and the index share: the head with the styles, the error trap and the content policy,
 * table cells, figures as text, the stamp naming version and command line, and a run's verdict.
 */
#ifndef TOOLS_REPORT_HTML_PARTS_H
#define TOOLS_REPORT_HTML_PARTS_H

#include <string>

#include "tools/formats/frame_table.h"

namespace TreskTools {

struct ToolStamp;

/* <!DOCTYPE html> to </head>: the page loads nothing from the network. */
std::string PageHead(const std::string &title);
/* A table cell holding `text`, escaped, with the class `cls` (none when null). */
std::string Cell(const std::string &text, const char *cls = nullptr);
/* `value` with `decimals` decimals; "inf" for an infinite one, "-" for NaN. */
std::string Fixed(double value, int decimals);
/* "98.5 %", "-" without a whole. */
std::string Share(int part, int whole);
/* "PASS", "FAIL", or empty without a tolerance. */
std::string Verdict(const RunSummary &s, double tolerance);
/* The line naming the library version and the command line; empty when neither is known. */
std::string StampHtml(const ToolStamp &stamp);

} // namespace TreskTools

#endif // TOOLS_REPORT_HTML_PARTS_H
