// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The inline styles, scripts and the drill-down markup of the HTML report pages.
 *
 * The page marks what it checked on its root elements, so a headless browser can test it: data-errors on <html>
 * counts the script errors, console errors and failed or blocked loads the page met; on <body>, data-check is "ok"
 * when a run's frame table has one row per frame of the embedded data, or when the index has one linked row per
 * run; data-layout is "ok" when the page does not scroll sideways, the frame table's outcome and reason columns are
 * in view and no plot or caption text is smaller than 11 px (else it says what is wrong); data-shown is the number of
 * the frame whose drill-down is drawn, and data-open-ms the milliseconds from the start of loading until it was.
 * Opened as report.html#selftest, a run's page also opens the drill-down of every frame and records the result in
 * data-selftest; opened as report.html#frame-N, it opens frame N's.
 */
#ifndef TOOLS_REPORT_HTML_PAGE_ASSETS_H
#define TOOLS_REPORT_HTML_PAGE_ASSETS_H

#include <string>

namespace TreskTools {

std::string PageStyle();                  /* the report palette's colours, then the rules that use them */
extern const char *const PAGE_ERROR_TRAP; /* first script of a page: counts errors into data-errors */
extern const char *const PAGE_DRILL_DOWN; /* the drill-down section, filled by PAGE_SCRIPT */
extern const char *const PAGE_SCRIPT;     /* the run page: plots, table and drill-down */
extern const char *const INDEX_SCRIPT;    /* the index page: its table and layout checks */

} // namespace TreskTools

#endif // TOOLS_REPORT_HTML_PAGE_ASSETS_H
