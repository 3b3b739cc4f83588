// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Styles, the error trap, the drill-down markup and the index script of the HTML report, kept inline so that a page
 * opens from disk without any network access. The run page's script is in html_page_script.cpp.
 */
#include "tools/report/html_page_assets.h"

#include "tools/report/report_palette.h"

namespace TreskTools {
namespace {

// Supplies the text that pages are built from: a style sheet, a script that collects errors, and
// the markup of the drill-down. PageStyle writes palette colours as CSS custom properties and
// appends constant rules that read them through var(), so a colour reaches both the drawings and
// the table from one place. The error script publishes window.reportNote, through which the run
// page's script reports load failures. The strings are tied together only by ids, class names and
// attribute values, which the compiler cannot check; renaming one means searching the style rules,
// the markup and the page script.
constexpr double FAILED_TINT = 0.16;   /* opacity of the failure colour behind a failed row or verdict */
// Kept translucent so the row's text stays readable. The same tint also fills changed cells of the
// diff table, so a new value shows there too.
constexpr double SELECTED_TINT = 0.28; /* opacity of the cursor colour behind the row shown in the drill-down */

std::string Variable(const char *name, const PaletteColour &c)
{
    // The explicit std::string makes the first + a string concatenation; two plain char pointers
    // cannot be added.
    return std::string("--") + name + ": " + c.css + "; ";
}

// Builds the colour from its separate red, green and blue channels, because the ready-made css
// text has no place for an opacity. The opacity runs from 0 (invisible) to 1 (solid).
std::string Tint(const char *name, const PaletteColour &c, double opacity)
{
    // std::to_string writes a double with six decimals, so an opacity of 0.16 comes out as
    // 0.160000, which CSS accepts as the same number.
    return std::string("--") + name + ": rgba(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ", " + std::to_string(opacity) + "); ";
}

// Rule order matters where selectors weigh the same: the selected row comes after the hover rule
// and so keeps its tint under the mouse, and the failed triangle comes after the k- shapes and
// resets their background, radius and transform. Drill-down strokes do not scale, so their widths
// are screen pixels. Dot widths of 9, 6 and 3.5 px nest, leaving a pair that is in all three sets
// visible as rings; a halo is 2 px wider than its dot, 1 px on each side. Sticky cells stack by
// z-index: frame column 1, header 2, their shared corner 3.
const char *const STYLE_RULES = R"CSS(
body { font: 14px/1.4 system-ui, sans-serif; margin: 16px 24px; color: #1d1f21; background: #fafafa; }
@media (max-width: 900px) { body { margin: 12px; } }
h1 { font-size: 20px; margin: 0 0 4px; overflow-wrap: anywhere; }
h2 { font-size: 16px; margin: 18px 0 6px; }
.subtitle, .stamp, .note { color: #444; margin: 0 0 6px; }
.stamp code { font-size: 12px; overflow-wrap: anywhere; }
.summary { font-weight: 600; }
.summary.fail { background: var(--failed-tint); border-left: 4px solid var(--failed); padding: 2px 6px; }
#page-errors { background: var(--failed-tint); padding: 6px; white-space: pre-wrap; }
.legend, .controls { display: flex; flex-wrap: wrap; gap: 4px 16px; margin: 4px 0 8px; }
.legend > span, .controls > label, .controls > span { white-space: nowrap; }
.legend .absent { color: #555; font-style: italic; }
svg.icon { width: 14px; height: 14px; vertical-align: -2px; margin-right: 4px; overflow: visible; }
.plot-grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(540px, 1fr)); gap: 8px 16px; }
svg.plot { width: 100%; max-width: 860px; display: block; background: #fff; border: 1px solid #ccc; }
svg.plot text { font-size: 13px; fill: #1d1f21; }
.plot .frame { fill: none; stroke: #888; }
.plot .grid { stroke: #e4e4e4; }
.band { fill: var(--measured); fill-opacity: 0.12; stroke: none; }
.truth { fill: none; stroke: #000; stroke-width: 1.2; stroke-dasharray: 6 4; }
.plot .offset { fill: none; stroke: var(--measured); stroke-width: 1.2; stroke-opacity: 0.6; }
.measured { fill: var(--measured); stroke: none; }
.held { fill: #fff; stroke: var(--held); stroke-width: 1.8; }
.other { fill: #fff; stroke: var(--measured); stroke-width: 1.5; }
.miss { fill: var(--failed); stroke: none; }
.raw { fill: none; stroke: var(--raw); stroke-width: 1.5; }
.plot .mark, .plot .raw { cursor: pointer; }
.ring { fill: none; stroke: var(--cursor); stroke-width: 2.5; }
.plot .cursor { stroke: var(--cursor); stroke-width: 1.5; }
.swatch { display: inline-block; width: 12px; height: 12px; border-radius: 50%; border: 1px solid #000;
          vertical-align: -1px; margin-right: 4px; }
.swatch.rows { background: var(--rows); } .swatch.filtered { background: var(--filtered); }
.swatch.inliers { background: var(--inliers); } .swatch.outline { background: var(--outline); }
.swatch.centre { background: #fff; } .swatch.shift { background: var(--shift); }
#drill-view { background: #222; color: #eee; min-height: 40px; }
#drill-view > p { margin: 0; padding: 10px; }
#drill-view svg { width: 100%; display: block; }
#drill-view svg * { vector-effect: non-scaling-stroke; }
#drill-view .halo { fill: none; stroke: #000; stroke-linecap: round; }
#drill-view .dot { fill: none; stroke-linecap: round; }
#drill-view .link { fill: none; stroke-width: 1px; }
#drill-view .rows .halo { stroke-width: 11px; } #drill-view .rows .dot { stroke-width: 9px; }
#drill-view .filtered .halo { stroke-width: 8px; } #drill-view .filtered .dot { stroke-width: 6px; }
#drill-view .inliers .halo { stroke-width: 5.5px; } #drill-view .inliers .dot { stroke-width: 3.5px; }
#drill-view:not(.hide-rows) .filtered .halo, #drill-view:not(.hide-rows) .inliers .halo,
#drill-view:not(.hide-filtered) .inliers .halo { display: none; } /* only the widest dot shown has the dark edge */
.rows .dot, .rows .link { stroke: var(--rows); }
.filtered .dot, .filtered .link { stroke: var(--filtered); }
.inliers .dot, .inliers .link { stroke: var(--inliers); }
#drill-view.hide-rows .rows, #drill-view.hide-filtered .filtered, #drill-view.hide-inliers .inliers,
#drill-view.hide-geometry .geometry { display: none; }
.geometry .under { fill: none; stroke: #000; stroke-width: 4.5px; }
.geometry .outline { fill: none; stroke: var(--outline); stroke-width: 2px; }
.geometry .centre { stroke: #fff; stroke-width: 1.5px; }
.geometry .shift { fill: none; stroke: var(--shift); stroke-width: 2.5px; }
#drill-view .caption-box { fill: #222; }
#drill-view .caption { fill: #fff; }
#drill-facts { font: 12px/1.5 ui-monospace, monospace; white-space: pre-wrap; overflow-wrap: anywhere; margin: 6px 0; }
#drill-log pre { font-size: 12px; max-height: 320px; overflow: auto; white-space: pre-wrap; overflow-wrap: anywhere; }
.table-box { position: relative; width: fit-content; max-width: 100%; max-height: 75vh; overflow: auto;
             border: 1px solid #ccc; background: #fff; }
table { border-collapse: separate; border-spacing: 0; }
th, td { border-right: 1px solid #e0e0e0; border-bottom: 1px solid #e0e0e0; padding: 2px 6px; vertical-align: top;
         background: #fff; line-height: 20px; } /* whole pixels: the sticky column stays in step with its rows */
th { background: #eee; position: sticky; top: 0; z-index: 2; white-space: nowrap; }
#frames .frame { position: sticky; left: 0; z-index: 1; }
#frames th.frame { z-index: 3; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.outcome { white-space: nowrap; }
td.outcome::before { content: ""; display: inline-block; box-sizing: border-box; width: 9px; height: 9px;
                     margin: 0 6px 0 1px; }
tr.k-measured td.outcome::before { background: var(--measured); border-radius: 50%; }
tr.k-held td.outcome::before { border: 2px solid var(--held); background: #fff; }
tr.k-other td.outcome::before { border: 1.5px solid var(--measured); transform: rotate(45deg) scale(0.85); }
tr.failed td.outcome::before { width: 0; height: 0; border: solid transparent; border-width: 0 5px 9px;
                               border-bottom-color: var(--failed); background: none; border-radius: 0;
                               transform: none; }
td.reason { font: 12px/16px ui-monospace, monospace; min-width: 18em; max-width: 34em; overflow-wrap: anywhere; }
td a { white-space: nowrap; }
td.title { min-width: 16em; } /* the index's "what ran" wraps rather than pushing the verdict away */
#frames tbody tr { cursor: pointer; }
#frames tbody tr:hover td { background: #eef4fb; }
tr.failed td, td.verdict.fail { background: var(--failed-tint); }
tr.failed td:first-child, td.verdict.fail { box-shadow: inset 4px 0 var(--failed); }
td.verdict.fail { font-weight: 700; }
#frames tbody tr.selected td { background: var(--selected-tint); }
.diff-box { width: fit-content; max-width: 100%; max-height: 75vh; overflow: auto; border: 1px solid #ccc;
            background: #fff; }
table.diff .frame { position: sticky; left: 0; z-index: 1; }
table.diff th.frame { z-index: 3; }
table.diff td { white-space: nowrap; }
table.diff td.check { font: 12px/16px ui-monospace, monospace; white-space: normal; min-width: 14em; max-width: 26em;
                      overflow-wrap: anywhere; }
table.diff tr.changed td.frame { box-shadow: inset 4px 0 var(--held); font-weight: 700; }
table.diff td.changed { background: var(--selected-tint); font-weight: 700; }
#unreadable code, #warnings code { overflow-wrap: anywhere; }
#unreadable summary h2, #warnings summary h2 { display: inline; }
.index-box { max-width: 100%; overflow: auto; max-height: 80vh; border: 1px solid #ccc; background: #fff; }
#runs { width: 100%; font-size: 13px; }
#runs th, #runs td { padding: 2px 3px; }
#runs th { white-space: normal; cursor: pointer; vertical-align: bottom; }
#runs th[aria-sort="ascending"]::after { content: " \25B2"; }
#runs th[aria-sort="descending"]::after { content: " \25BC"; }
#runs td { overflow-wrap: anywhere; }
#runs td a { white-space: normal; }
#runs td.run { min-width: 7em; }
#runs td.title, #runs td.diff { min-width: 6em; }
#runs td.refusals { text-align: left; white-space: normal; min-width: 7em; }
#runs td.refusals, #runs td.title { font-size: 12px; line-height: 16px; }
#runs .default { display: block; color: #555; font-size: 11px; line-height: 14px; white-space: normal; }
#filters select, #filters input { font: inherit; max-width: 14em; }
#filters input { width: 4em; }
@media (max-width: 900px) { #runs { font-size: 12px; } #runs td.refusals, #runs td.title { font-size: 11px; } }
#runs tbody tr:hover td { background: #eef4fb; }
)CSS";

} // namespace

// Assembles the sheet anew on each call and returns bare CSS without a style element around it.
// The properties sit on :root, so every element of the page inherits them, including the SVG
// shapes of the plots and of the drill-down.
std::string PageStyle()
{
    // Each name here must match the var() references in STYLE_RULES. A misspelt one still
    // compiles, but the declarations that use it lose their colour in the browser. The names need
    // not match the constants: COLOUR_HOST_ROWS becomes rows, the name that the drill-down layer
    // and its swatch use. The closing brace must come before STYLE_RULES, or the rules would land
    // inside the :root block.
    return ":root { " + Variable("measured", COLOUR_MEASURED) + Variable("held", COLOUR_HELD) +
           Variable("raw", COLOUR_RAW) + Variable("failed", COLOUR_FAILED) + Variable("cursor", COLOUR_CURSOR) +
           Variable("rows", COLOUR_HOST_ROWS) + Variable("filtered", COLOUR_FILTERED) +
           Variable("inliers", COLOUR_INLIERS) + Variable("outline", COLOUR_OUTLINE) + Variable("shift", COLOUR_SHIFT) +
           Tint("failed-tint", COLOUR_FAILED, FAILED_TINT) + Tint("selected-tint", COLOUR_CURSOR, SELECTED_TINT) + "}" +
           STYLE_RULES;
}

// Must run before other scripts, as it only sees errors raised after its listeners are in place.
// Setting data-errors to 0 at once lets a test tell a page without errors from one where the trap
// never ran. The error listener captures because failed loads of elements do not bubble up to
// window; such events carry no message, so the tag name is noted instead. All notes are kept and
// rewritten together, so one taken before the page-errors box exists appears with the next one
// after it. console.error is wrapped, and still prints.
const char *const PAGE_ERROR_TRAP = R"JS(
(function () {
    'use strict';
    var notes = [];
    var root = document.documentElement;
    function note(text) {
        notes.push(String(text));
        root.setAttribute('data-errors', String(notes.length));
        var box = document.getElementById('page-errors');
        if (box) {
            box.hidden = false;
            box.textContent = notes.join('\n');
        }
    }
    root.setAttribute('data-errors', '0');
    window.addEventListener('error', function (e) {
        note(e.message ? 'script error: ' + e.message : 'failed to load ' + (e.target && e.target.tagName));
    }, true);
    window.addEventListener('unhandledrejection', function (e) { note('unhandled rejection: ' + e.reason); });
    document.addEventListener('securitypolicyviolation', function (e) { note('blocked: ' + e.blockedURI); });
    var consoleError = console.error;
    console.error = function () {
        note('console error: ' + Array.prototype.join.call(arguments, ' '));
        return consoleError.apply(console, arguments);
    };
    window.reportNote = note;
})();
)JS";

// Has to be in the document before the run page's script starts, which looks these ids up once.
// Each data-layer value is used twice: the script toggles the class hide- plus that value on
// drill-view, and a style rule hides the group of that name, so switching a layer needs no redraw.
// The boxes are checked in the markup because the view starts without any hide- class. The centre
// and shift entries have no box of their own, since both are drawn in the geometry layer. The
// option values none, sample and all are compared literally by the script.
const char *const PAGE_DRILL_DOWN = R"HTML(<section id="drill">
<h2 id="drill-title">Frame: click a mark in the plots or a row of the table (the arrow keys step)</h2>
<div class="controls">
<label><input type="checkbox" data-layer="rows" checked><span class="swatch rows"></span>host rows</label>
<label><input type="checkbox" data-layer="filtered" checked><span class="swatch filtered"></span>filter-kept pairs</label>
<label><input type="checkbox" data-layer="inliers" checked><span class="swatch inliers"></span>RANSAC inliers</label>
<label><input type="checkbox" data-layer="geometry" checked><span class="swatch outline"></span>reference image outline through the homography</label>
<span><span class="swatch centre"></span>image centres</span>
<span><span class="swatch shift"></span>centre shift</span>
<label>lines from first to second point <select id="pair-lines"><option value="none">none</option><option value="sample" selected>a sample of each set</option><option value="all">all</option></select></label>
</div>
<div id="drill-view"></div>
<div id="drill-facts"></div>
<details id="drill-log"><summary>log lines of the frame</summary><pre></pre></details>
</section>
)HTML";

} // namespace TreskTools
