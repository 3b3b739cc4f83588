/*
 * Styles and scripts of the HTML report, kept inline so that a page opens from disk without any network access.
 * The drill-down draws in matching-image pixels: the reference image at x 0, the crop image right of it after a
 * gap; each pair is [firstX, firstY, secondX, secondY] with the first point on the reference image.
 */
#include "html_page_assets.h"

namespace TreskTools {

// The class names are shared with PAGE_DRILL_DOWN and PAGE_SCRIPT. A layer box puts hide-<layer>
// on #drill-view, which hides the whole group of that name, its lines included, even while
// show-links is set; without show-links the lines are hidden. The points are path segments of zero
// length, so the round line cap is what makes them visible, as discs 4 units wide. Each layer
// colour appears again as a swatch in PAGE_DRILL_DOWN and has to be changed in both places. The
// crosses get a wide dark stroke below a thin white one.
const char *const PAGE_STYLE = R"CSS(
body { font: 14px/1.4 system-ui, sans-serif; margin: 16px 24px; color: #1d1f21; background: #fafafa; }
h1 { font-size: 20px; margin: 0 0 4px; }
h2 { font-size: 16px; margin: 18px 0 6px; }
.subtitle { color: #555; margin: 0 0 6px; }
.summary { font-weight: 600; }
#page-errors { background: #fdd; color: #900; padding: 6px; }
svg.plot { width: 100%; max-width: 1100px; display: block; background: #fff; border: 1px solid #ddd; margin: 6px 0; }
svg.plot text { font-size: 11px; fill: #333; }
svg.plot .frame { fill: none; stroke: #999; }
svg.plot .grid { stroke: #eee; }
svg.plot .band { fill: #2a9d8f; fill-opacity: 0.15; stroke: none; }
svg.plot .truth { fill: none; stroke: #555; stroke-dasharray: 6 4; }
svg.plot .offset { fill: none; stroke: #1f6fd1; stroke-width: 1.5; }
svg.plot .mark { fill: #1f6fd1; cursor: pointer; }
svg.plot .miss { stroke: #d62828; stroke-width: 3; cursor: pointer; }
svg.plot .cursor { stroke: #e76f51; stroke-width: 1.5; }
.legend span { display: inline-block; margin-right: 14px; }
.swatch { display: inline-block; width: 12px; height: 12px; vertical-align: -1px; margin-right: 4px;
          border: 1px solid #888; }
#drill-view svg { width: 100%; max-width: 1300px; display: block; background: #222; }
#drill-view .dot { fill: none; stroke-width: 4; stroke-linecap: round; }
#drill-view .link { fill: none; stroke-width: 0.8; display: none; }
#drill-view.show-links .link { display: inline; }
#drill-view.hide-rows .rows, #drill-view.hide-filtered .filtered, #drill-view.hide-inliers .inliers,
#drill-view.hide-geometry .geometry { display: none; }
.rows .dot, .rows .link { stroke: #e63946; }
.filtered .dot, .filtered .link { stroke: #ffd60a; }
.inliers .dot, .inliers .link { stroke: #38d94a; }
.geometry .outline { fill: none; stroke: #00e5ff; stroke-width: 1.5; }
.geometry .centre { stroke: #fff; stroke-width: 1.5; }
.geometry .centre-under { stroke: #000; stroke-width: 4; }
.geometry .shift { stroke: #ff4dff; stroke-width: 2; fill: none; }
.geometry .label { fill: #fff; font-size: 14px; }
#drill-facts { font-family: ui-monospace, monospace; font-size: 12px; white-space: pre-wrap; }
table { border-collapse: collapse; background: #fff; }
th, td { border: 1px solid #ddd; padding: 2px 6px; vertical-align: top; }
th { background: #eee; position: sticky; top: 0; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.reason { font-family: ui-monospace, monospace; font-size: 12px; max-width: 360px; }
td.fail { color: #b00; font-weight: 600; }
td a { white-space: nowrap; }
td.log pre { font-size: 11px; margin: 2px 0; max-width: 640px; overflow-x: auto; }
#frames tbody tr { cursor: pointer; }
#frames tbody tr:hover { background: #f1f6ff; }
#frames tbody tr.invalid { color: #a00; }
#frames tbody tr.selected { background: #ffe8c2; }
)CSS";

// Has to run before the scripts it watches, since it hears only what happens after its listeners
// are in place. The error listener uses the capture phase because a failed load of an element does
// not bubble up to the window; such an event has no message, so the tag name is noted instead. The
// count goes to data-errors on the root element, starting at "0", where a test can read it. Notes
// are kept in a list, so those made before #page-errors exists appear with the next one.
// console.error still reaches the original function, and other scripts can add notes through
// reportNote.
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

// PAGE_SCRIPT finds these elements by id and must run after them. Each data-layer value is also
// the class of a drawn group and the end of a hide-<layer> class, so the three must match. The
// initial states agree with PAGE_STYLE: the layers start checked and visible, the lines unchecked
// and hidden. The image centres and the centre shift have no box of their own because they are
// drawn inside the geometry group and go with it. The title is a hint that show() replaces with
// "Frame" and the number; it stays when the report has no frames.
const char *const PAGE_DRILL_DOWN = R"HTML(<section id="drill">
<h2 id="drill-title">Frame: click a frame in the plots or in the table (arrow keys step)</h2>
<div class="legend">
<label><input type="checkbox" data-layer="rows" checked><span class="swatch" style="background:#e63946"></span>host rows</label>
<label><input type="checkbox" data-layer="filtered" checked><span class="swatch" style="background:#ffd60a"></span>filter-kept pairs</label>
<label><input type="checkbox" data-layer="inliers" checked><span class="swatch" style="background:#38d94a"></span>RANSAC inliers</label>
<label><input type="checkbox" data-layer="geometry" checked><span class="swatch" style="background:#00e5ff"></span>reference image outline through the homography</label>
<span><span class="swatch" style="background:#fff"></span>image centres</span>
<span><span class="swatch" style="background:#ff4dff"></span>centre shift</span>
<label><input type="checkbox" id="show-links">lines from first to second point</label>
</div>
<div id="drill-view"></div>
<div id="drill-facts"></div>
</section>
)HTML";

const char *const PAGE_SCRIPT = R"JS(
(function () {
    'use strict';
    var SVG = 'http://www.w3.org/2000/svg';
    var GAP = 16;
    var SETS = ['rows', 'filtered', 'inliers'];
    var data = JSON.parse(document.getElementById('report-data').textContent);
    var view = document.getElementById('drill-view');
    var tableRows = document.querySelectorAll('#frames tbody tr');
    var current = -1;

    function node(name, attrs, parent) {
        var e = document.createElementNS(SVG, name);
        Object.keys(attrs).forEach(function (k) { e.setAttribute(k, attrs[k]); });
        if (parent) {
            parent.appendChild(e);
        }
        return e;
    }
    function dots(p, dx, second) {
        var d = [];
        var o = second ? 2 : 0;
        for (var i = 0; i + 3 < p.length; i += 4) {
            d.push('M' + (p[i + o] + dx) + ' ' + p[i + o + 1] + 'h0');
        }
        return d.join('');
    }
    function links(p, dx) {
        var d = [];
        for (var i = 0; i + 3 < p.length; i += 4) {
            d.push('M' + p[i] + ' ' + p[i + 1] + 'L' + (p[i + 2] + dx) + ' ' + p[i + 3]);
        }
        return d.join('');
    }
    function cross(g, x, y) {
        var arm = 10;
        var d = 'M' + (x - arm) + ' ' + y + 'h' + 2 * arm + 'M' + x + ' ' + (y - arm) + 'v' + 2 * arm;
        node('path', {'class': 'centre-under', d: d}, g); /* dark edge: the cross stays visible on white */
        node('path', {'class': 'centre', d: d}, g);
    }
    function panel(svg, uri, x, v, caption) {
        if (uri) {
            node('image', {href: uri, x: x, y: 0, width: v.size[0], height: v.size[1], preserveAspectRatio: 'none'},
                 svg);
        }
        var t = node('text', {'class': 'label', x: x + 6, y: 18}, svg);
        t.textContent = caption;
    }
    function geometry(svg, v, dx) {
        var g = node('g', {'class': 'geometry'}, svg);
        cross(g, v.centre[0], v.centre[1]);
        cross(g, v.centre[0] + dx, v.centre[1]);
        if (v.outline) {
            var pts = [];
            for (var i = 0; i + 1 < v.outline.length; i += 2) {
                pts.push((v.outline[i] + dx) + ',' + v.outline[i + 1]);
            }
            node('polygon', {'class': 'outline', points: pts.join(' ')}, g);
        }
        if (v.moved) {
            node('line', {'class': 'shift', x1: v.centre[0] + dx, y1: v.centre[1], x2: v.moved[0] + dx,
                          y2: v.moved[1]}, g);
            node('circle', {'class': 'shift', cx: v.moved[0] + dx, cy: v.moved[1], r: 5}, g);
        }
    }
    function drawing(v) {
        var dx = v.size[0] + GAP;
        var svg = node('svg', {viewBox: '0 0 ' + (2 * v.size[0] + GAP) + ' ' + v.size[1]});
        panel(svg, v.ref, 0, v, 'reference camera');
        panel(svg, v.crop, dx, v, 'crop camera');
        SETS.forEach(function (name) {
            var g = node('g', {'class': name}, svg);
            node('path', {'class': 'link', d: links(v[name], dx)}, g);
            node('path', {'class': 'dot', d: dots(v[name], 0, false) + dots(v[name], dx, true)}, g);
        });
        geometry(svg, v, dx);
        return svg;
    }
    function count(n) {
        return n < 0 ? '- (the stage did not run)' : String(n);
    }
    function pair(p) {
        return p ? '(' + p[0] + ', ' + p[1] + ')' : '-';
    }
    function facts(f) {
        var v = f.view;
        var lines = ['zoom ' + f.zoom + '   matrix ' + f.matrix + '   valid ' + (f.valid ? 1 : 0) +
                     '   offset ' + pair(f.offset) + '   truth ' + pair(f.truth) + '   error ' +
                     (f.error === null ? '-' : f.error) + ' (crop sensor px)',
                     'outcome ' + f.outcome + (f.reason ? ': ' + f.reason : '')];
        if (v) {
            lines.push('host rows ' + v.rows.length / 4 + '   filter-kept ' + count(f.filtered) +
                       '   RANSAC inliers ' + count(f.ransaced) + '   host inliers ' + f.hostInliers);
            lines.push('centre ' + pair(v.centre) + ' moves to ' + pair(v.moved) + ' (matching-image px)' +
                       (v.moved ? '   shift (' + (v.moved[0] - v.centre[0]).toFixed(1) + ', ' +
                        (v.moved[1] - v.centre[1]).toFixed(1) + ')' : ''));
            lines.push('match windows (sensor px): reference [' + v.refWindow + ']   crop [' + v.cropWindow + ']');
        }
        return lines.join('\n');
    }
    function moveCursors(index) {
        document.querySelectorAll('svg.plot').forEach(function (plot) {
            var mark = plot.querySelector('[data-index="' + index + '"]');
            var cursor = plot.querySelector('.cursor');
            var x = mark ? (mark.getAttribute('cx') || mark.getAttribute('x1')) : null;
            cursor.setAttribute('visibility', x === null ? 'hidden' : 'visible');
            cursor.setAttribute('x1', x || 0);
            cursor.setAttribute('x2', x || 0);
        });
    }
    function show(index) {
        var f = data.frames[index];
        if (!f) {
            return;
        }
        current = index;
        document.getElementById('drill-title').textContent = 'Frame ' + f.frame;
        view.textContent = '';
        if (f.view) {
            view.appendChild(drawing(f.view));
        } else {
            view.textContent = 'no images of this frame';
        }
        document.getElementById('drill-facts').textContent = facts(f);
        tableRows.forEach(function (tr, i) { tr.classList.toggle('selected', i === index); });
        moveCursors(index);
    }
    function indexOf(target) {
        var e = target.closest ? target.closest('[data-index]') : null;
        return e ? Number(e.getAttribute('data-index')) : -1;
    }

    document.addEventListener('click', function (e) {
        if (e.target.closest && e.target.closest('details')) {
            return;
        }
        var i = indexOf(e.target);
        if (i >= 0) {
            show(i);
            if (e.target.closest('#frames')) {
                document.getElementById('drill').scrollIntoView({behavior: 'smooth'});
            }
        }
    });
    document.addEventListener('keydown', function (e) {
        if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
            show(Math.max(0, Math.min(data.frames.length - 1, current + (e.key === 'ArrowRight' ? 1 : -1))));
        }
    });
    document.querySelectorAll('[data-layer]').forEach(function (box) {
        box.addEventListener('change', function () {
            view.classList.toggle('hide-' + box.getAttribute('data-layer'), !box.checked);
        });
    });
    document.getElementById('show-links').addEventListener('change', function (e) {
        view.classList.toggle('show-links', e.target.checked);
    });

    var body = document.body;
    var declared = Number(body.getAttribute('data-frames'));
    body.setAttribute('data-table-rows', String(tableRows.length));
    body.setAttribute('data-check', tableRows.length === data.frames.length && declared === data.frames.length ?
                      'ok' : 'table has ' + tableRows.length + ' rows for ' + data.frames.length + ' frames');
    if (location.hash === '#selftest') {
        var failed = [];
        data.frames.forEach(function (f, i) {
            show(i);
            var images = view.querySelectorAll('image').length;
            if (document.getElementById('drill-title').textContent !== 'Frame ' + f.frame ||
                images !== (f.view ? 2 : 0)) {
                failed.push(f.frame);
            }
        });
        body.setAttribute('data-selftest', failed.length ? 'failed frames ' + failed.join(' ') : 'ok');
    }
    show(Math.floor(data.frames.length / 2));
})();
)JS";

// Checks the index page against itself and leaves the result on the body, where a test can read it
// without looking at the layout. data-runs holds the number of runs the page was written for; the
// table must have that many rows, and as many links ending in "/report.html" as rows. With three
// runs, three rows and two links, data-check becomes "index has 3 rows and 2 links for 3" instead
// of "ok". The links are counted over the whole table, not row by row, so a row should hold
// exactly one. It runs once, so the table must come before it in the page.
const char *const INDEX_SCRIPT = R"JS(
(function () {
    'use strict';
    var body = document.body;
    var rows = document.querySelectorAll('#frames tbody tr').length;
    var links = document.querySelectorAll('#frames tbody a[href$="/report.html"]').length;
    body.setAttribute('data-table-rows', String(rows));
    body.setAttribute('data-check', rows === Number(body.getAttribute('data-runs')) && links === rows ? 'ok' :
                      'index has ' + rows + ' rows and ' + links + ' links for ' + body.getAttribute('data-runs'));
})();
)JS";

} // namespace TreskTools
