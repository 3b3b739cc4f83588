/*
 * The inline styles, scripts and the drill-down markup of the HTML report pages.
 *
 * The page marks what it checked on its root elements, so a headless browser can test it: data-errors on <html>
 * counts the script errors, console errors and blocked loads the page met; data-check on <body> is "ok" when a run's
 * frame table has one row per frame of the embedded data, or when the index has one linked row per run. Opened as
 * report.html#selftest, a run's page also opens the drill-down of every frame and records the result in
 * data-selftest.
 */
#ifndef TOOLS_HTML_PAGE_ASSETS_H
#define TOOLS_HTML_PAGE_ASSETS_H

namespace TreskTools {

extern const char *const PAGE_STYLE;
extern const char *const PAGE_ERROR_TRAP; /* first script of a page: counts errors into data-errors */
extern const char *const PAGE_DRILL_DOWN; /* the drill-down section, filled by PAGE_SCRIPT */
extern const char *const PAGE_SCRIPT;     /* the run page: plots, table and drill-down */
extern const char *const INDEX_SCRIPT;    /* the index page: its table check */

} // namespace TreskTools

#endif // TOOLS_HTML_PAGE_ASSETS_H
