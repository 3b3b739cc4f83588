// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The run page's script: the plots' and the table's links to the drill-down, the loading of a frame's drill-down
 * files, and its drawing.
 *
 * The drill-down draws in matching-image pixels: the reference image above or left of the crop image, after a
 * caption band; each pair is [firstX, firstY, secondX, secondY] with the first point on the reference image. Strokes
 * and captions keep their size on screen whatever the drawing's scale, so that dots and text stay readable on a
 * narrow window.
 */
#include "tools/report/html_page_assets.h"

namespace TreskTools {

// Connects the plots, the frame table and the drill-down around the data parsed from the
// report-data element. Clicks, arrow keys, the address, the self test and the opening default all
// end in show(), which marks the frame at once, loads its files and then draws it. Two variables
// carry the state: current is the frame asked for last, drawn the one on screen, from which a
// resize or a new line mode redraws. Elements are looked up once at the start, so the data, the
// table and the drill-down section must precede the script. Outcomes are left as attributes on
// body.
const char *const PAGE_SCRIPT = R"JS(
(function () {
    'use strict';
    var SVG = 'http://www.w3.org/2000/svg';
    var GAP = 16;               /* matching-image px between the two panels */
    var SIDE_BY_SIDE_PX = 1000; /* a narrower view stacks the panels */
    var CAPTION_PX = 13;        /* caption text, screen px */
    var CAPTION_BAND_PX = 22;   /* band above each panel that holds its caption, screen px */
    var CAPTION_INDENT_PX = 6;
    var CROSS_PX = 10;          /* arm of an image centre's cross, screen px */
    var SHIFT_MARK_PX = 5;
    var LINE_SAMPLE = 20;       /* pair lines per set in a sample */
    var MIN_TEXT_PX = 11;
    var RESIZE_DELAY_MS = 150;
    var SETS = ['rows', 'filtered', 'inliers'];
    var data = JSON.parse(document.getElementById('report-data').textContent);
    var body = document.body;
    var view = document.getElementById('drill-view');
    var title = document.getElementById('drill-title');
    var facts = document.getElementById('drill-facts');
    var logBox = document.querySelector('#drill-log pre');
    var lineMode = document.getElementById('pair-lines');
    var tableBox = document.querySelector('.table-box');
    var tableRows = document.querySelectorAll('#frames tbody tr');
    var plots = document.querySelectorAll('svg.plot');
    var loaded = {};   /* stem -> the frame's drill-down data */
    var requests = {}; /* stem -> its loading */
    var current = -1;
    var drawn = null;  /* {index, side}: the drill-down on screen */

    function note(text) {
        if (window.reportNote) {
            window.reportNote(text);
        }
    }
    function node(name, attrs, parent) {
        var e = document.createElementNS(SVG, name);
        Object.keys(attrs).forEach(function (k) { e.setAttribute(k, attrs[k]); });
        if (parent) {
            parent.appendChild(e);
        }
        return e;
    }
    function message(text) {
        view.textContent = '';
        var p = document.createElement('p');
        p.textContent = text;
        view.appendChild(p);
    }

    /* Loading: a frame's data is a script calling treskFrame, its images are files beside it. */
    window.treskFrame = function (stem, side) { loaded[stem] = side; };
    function fileUrl(name) {
        return data.filesDir + '/' + encodeURIComponent(name);
    }
    function loadImage(url) {
        return new Promise(function (resolve, reject) {
            var image = new Image();
            image.onload = function () { resolve(url); };
            image.onerror = function () { reject(new Error('cannot load ' + url)); };
            image.src = url;
        });
    }
    function loadData(stem) {
        if (!requests[stem]) {
            requests[stem] = new Promise(function (resolve, reject) {
                var script = document.createElement('script');
                script.src = fileUrl(stem + '.js');
                script.onload = function () {
                    script.remove();
                    if (loaded[stem]) {
                        resolve(loaded[stem]);
                    } else {
                        reject(new Error(script.src + ' holds no drill-down of ' + stem));
                    }
                };
                script.onerror = function () {
                    script.remove();
                    reject(new Error('cannot load ' + script.src));
                };
                document.head.appendChild(script);
            });
            requests[stem].catch(function () { delete requests[stem]; });
        }
        return requests[stem];
    }
    function loadFrame(f) {
        return loadData(f.file).then(function (side) {
            var images = [];
            if (side.images[0]) {
                images.push(loadImage(fileUrl(f.file + '-ref.jpg')));
            }
            if (side.images[1]) {
                images.push(loadImage(fileUrl(f.file + '-crop.jpg')));
            }
            return Promise.all(images).then(function () { return side; });
        });
    }

    /* Drawing. */
    function layout(side) {
        var w = side.size[0];
        var h = side.size[1];
        var across = view.clientWidth >= SIDE_BY_SIDE_PX;
        var width = across ? 2 * w + GAP : w;
        var scale = Math.max(view.clientWidth, 1) / width; /* screen px per matching-image px */
        var band = CAPTION_BAND_PX / scale;
        return {
            w: w, h: h, scale: scale, band: band, width: width,
            height: across ? band + h : 2 * (band + h) + GAP,
            ref: {x: 0, y: band},
            crop: across ? {x: w + GAP, y: band} : {x: 0, y: 2 * band + h + GAP}
        };
    }
    function dots(p, at, second) {
        var d = [];
        var o = second ? 2 : 0;
        for (var i = 0; i + 3 < p.length; i += 4) {
            d.push('M' + (p[i + o] + at.x) + ' ' + (p[i + o + 1] + at.y) + 'h0');
        }
        return d.join('');
    }
    function links(p, g) {
        var mode = lineMode.value;
        var every = mode === 'all' ? 1 : Math.max(1, Math.ceil(p.length / 4 / LINE_SAMPLE));
        var d = [];
        for (var i = 0; mode !== 'none' && i + 3 < p.length; i += 4 * every) {
            d.push('M' + (p[i] + g.ref.x) + ' ' + (p[i + 1] + g.ref.y) + 'L' + (p[i + 2] + g.crop.x) + ' ' +
                   (p[i + 3] + g.crop.y));
        }
        return d.join('');
    }
    function image(svg, g, at, url) {
        if (url) {
            node('image', {href: url, x: at.x, y: at.y, width: g.w, height: g.h, preserveAspectRatio: 'none'}, svg);
        }
    }
    /* Drawn last, on its own band: no pair, outline or image covers it. */
    function caption(svg, g, at, text) {
        node('rect', {'class': 'caption-box', x: at.x, y: at.y - g.band, width: g.w, height: g.band}, svg);
        var t = node('text', {'class': 'caption', x: at.x + CAPTION_INDENT_PX / g.scale,
                              y: at.y - g.band * 0.3, 'font-size': CAPTION_PX / g.scale}, svg);
        t.textContent = text;
    }
    function cross(parent, g, at, c) {
        var arm = CROSS_PX / g.scale;
        var x = c[0] + at.x;
        var y = c[1] + at.y;
        var d = 'M' + (x - arm) + ' ' + y + 'h' + 2 * arm + 'M' + x + ' ' + (y - arm) + 'v' + 2 * arm;
        node('path', {'class': 'under', d: d}, parent); /* the dark edge keeps the cross visible on white */
        node('path', {'class': 'centre', d: d}, parent);
    }
    function geometry(svg, g, side) {
        var parent = node('g', {'class': 'geometry'}, svg);
        cross(parent, g, g.ref, side.centre);
        cross(parent, g, g.crop, side.centre);
        if (side.outline) {
            var pts = [];
            for (var i = 0; i + 1 < side.outline.length; i += 2) {
                pts.push((side.outline[i] + g.crop.x) + ',' + (side.outline[i + 1] + g.crop.y));
            }
            node('polygon', {'class': 'under', points: pts.join(' ')}, parent);
            node('polygon', {'class': 'outline', points: pts.join(' ')}, parent);
        }
        if (side.moved) {
            var line = {x1: side.centre[0] + g.crop.x, y1: side.centre[1] + g.crop.y, x2: side.moved[0] + g.crop.x,
                        y2: side.moved[1] + g.crop.y};
            var ring = {cx: line.x2, cy: line.y2, r: SHIFT_MARK_PX / g.scale};
            ['under', 'shift'].forEach(function (cls) {
                node('line', Object.assign({'class': cls}, line), parent);
                node('circle', Object.assign({'class': cls}, ring), parent);
            });
        }
    }
    function drawing(f, side) {
        var g = layout(side);
        var svg = node('svg', {viewBox: '0 0 ' + g.width + ' ' + g.height});
        image(svg, g, g.ref, side.images[0] ? fileUrl(f.file + '-ref.jpg') : '');
        image(svg, g, g.crop, side.images[1] ? fileUrl(f.file + '-crop.jpg') : '');
        SETS.forEach(function (name) {
            var layer = node('g', {'class': name}, svg);
            var d = dots(side[name], g.ref, false) + dots(side[name], g.crop, true);
            node('path', {'class': 'link', d: links(side[name], g)}, layer);
            node('path', {'class': 'halo', d: d}, layer);
            node('path', {'class': 'dot', d: d}, layer);
        });
        geometry(svg, g, side);
        caption(svg, g, g.ref, 'reference camera');
        caption(svg, g, g.crop, 'crop camera');
        return svg;
    }
    function draw() {
        if (!drawn) {
            return;
        }
        view.textContent = '';
        view.appendChild(drawing(data.frames[drawn.index], drawn.side));
        checkLayout();
    }

    /* The facts under the drawing, crop sensor px unless said. */
    function count(n) {
        return n < 0 ? '- (the stage did not run)' : String(n);
    }
    function pair(p) {
        return p ? '(' + p[0] + ', ' + p[1] + ')' : '-';
    }
    function factsText(f, side) {
        var lines = ['zoom ' + (f.zoom === null ? '- (not recorded)' : f.zoom) + '   matrix ' + f.matrix + '   valid ' + (f.valid ? 1 : 0) +
                     '   offset ' + (f.valid ? pair(f.offset) : '-') + '   truth ' + pair(f.truth) + '   error ' +
                     (f.error === null ? '-' : f.error) + ' (crop sensor px)',
                     'outcome ' + f.outcome + ' (' + f.kind + ')' + (f.reason ? ': ' + f.reason : ''),
                     'raw candidate before smoothing ' + (f.raw ? pair(f.raw) : 'not recorded'),
                     'host rows ' + f.rows + '   filter-kept ' + count(f.filtered) + '   RANSAC inliers ' +
                     count(f.ransaced) + '   host inliers ' + f.hostInliers];
        if (side) {
            lines.push('centre ' + pair(side.centre) + ' moves to ' + pair(side.moved) + ' (matching-image px)' +
                       (side.moved ? '   shift (' + (side.moved[0] - side.centre[0]).toFixed(1) + ', ' +
                        (side.moved[1] - side.centre[1]).toFixed(1) + ')' : ''));
            lines.push('match windows (sensor px): reference [' + side.refWindow + ']   crop [' + side.cropWindow +
                       ']');
        }
        return lines.join('\n');
    }

    /* Pointers to the frame shown: rings in the plots, the table row, the address. */
    function markCentre(mark) {
        var m = /^M(-?[\d.]+) (-?[\d.]+)/.exec(mark.getAttribute('d'));
        return m ? [m[1], m[2]] : null;
    }
    function moveRings(index) {
        plots.forEach(function (plot) {
            var mark = plot.querySelector('.mark[data-index="' + index + '"]');
            var at = mark ? markCentre(mark) : null;
            var ring = plot.querySelector('.ring');
            var cursor = plot.querySelector('.cursor');
            ring.setAttribute('visibility', at ? 'visible' : 'hidden');
            ring.setAttribute('cx', at ? at[0] : 0);
            ring.setAttribute('cy', at ? at[1] : 0);
            if (cursor) {
                cursor.setAttribute('visibility', at ? 'visible' : 'hidden');
                cursor.setAttribute('x1', at ? at[0] : 0);
                cursor.setAttribute('x2', at ? at[0] : 0);
            }
        });
    }
    function revealRow(tr) {
        var top = tr.offsetTop;
        var head = tableBox.querySelector('thead').offsetHeight;
        if (top - head < tableBox.scrollTop) {
            tableBox.scrollTop = top - head;
        } else if (top + tr.offsetHeight > tableBox.scrollTop + tableBox.clientHeight) {
            tableBox.scrollTop = top + tr.offsetHeight - tableBox.clientHeight;
        }
    }
    function point(index, f) {
        tableRows.forEach(function (tr, i) { tr.classList.toggle('selected', i === index); });
        if (tableRows[index]) {
            revealRow(tableRows[index]);
        }
        moveRings(index);
        title.textContent = 'Frame ' + f.frame;
    }
    function shown(f) {
        body.setAttribute('data-shown', String(f.frame));
        if (!body.hasAttribute('data-open-ms')) {
            body.setAttribute('data-open-ms', String(Math.round(performance.now())));
        }
    }

    /* Opens frame `index`; resolves to false when its drill-down files could not be loaded. */
    function show(index, setHash) {
        var f = data.frames[index];
        if (!f) {
            return Promise.resolve(false);
        }
        current = index;
        point(index, f);
        if (setHash && history.replaceState) {
            history.replaceState(null, '', '#frame-' + f.frame);
        }
        facts.textContent = factsText(f, null);
        logBox.textContent = '';
        body.removeAttribute('data-shown');
        drawn = null;
        if (!f.file) {
            message('no images or pairs of this frame');
            shown(f);
            return Promise.resolve(true);
        }
        message('loading frame ' + f.frame + ' ...');
        return loadFrame(f).then(function (side) {
            if (current === index) {
                drawn = {index: index, side: side};
                draw();
                facts.textContent = factsText(f, side);
                logBox.textContent = side.log.join('\n');
                shown(f);
            }
            return true;
        }, function (error) {
            if (current === index) {
                message(error.message + ' (the page expects its folder ' + data.filesDir + '/ beside it)');
            }
            note(error.message);
            return false;
        });
    }

    /* Layout: no sideways scrolling of the page, outcome and reason in view, no text below MIN_TEXT_PX. */
    function checkLayout() {
        var problems = [];
        var root = document.documentElement;
        if (root.scrollWidth > root.clientWidth) {
            problems.push('the page scrolls sideways: ' + root.scrollWidth + ' px in ' + root.clientWidth);
        }
        var box = tableBox.getBoundingClientRect();
        ['outcome', 'reason'].forEach(function (name) {
            var r = document.querySelector('#frames th.' + name).getBoundingClientRect();
            if (r.left < box.left || r.right > Math.min(box.right, root.clientWidth)) {
                problems.push('the ' + name + ' column is out of view: ' + Math.round(r.left) + ' to ' +
                              Math.round(r.right) + ' px');
            }
        });
        document.querySelectorAll('svg.plot text, #drill-view text').forEach(function (t) {
            var px = parseFloat(getComputedStyle(t).fontSize) * t.ownerSVGElement.getScreenCTM().a;
            if (px < MIN_TEXT_PX - 0.05) {
                problems.push('text of ' + px.toFixed(1) + ' px: "' + t.textContent + '"');
            }
        });
        body.setAttribute('data-layout', problems.length ? problems.slice(0, 4).join('; ') : 'ok');
    }

    function frameOfHash() {
        var m = /^#frame-(-?\d+)$/.exec(location.hash);
        if (!m) {
            return -1;
        }
        for (var i = 0; i < data.frames.length; ++i) {
            if (data.frames[i].frame === Number(m[1])) {
                return i;
            }
        }
        title.textContent = 'Frame ' + m[1] + ': not in this run';
        return -2;
    }
    function followHash() {
        var index = frameOfHash();
        if (index >= 0) {
            show(index, false);
            document.getElementById('drill').scrollIntoView();
        }
        return index;
    }
    function indexOf(target) {
        var e = target.closest ? target.closest('[data-index]') : null;
        return e ? Number(e.getAttribute('data-index')) : -1;
    }
    function selfTest() {
        var failed = [];
        var chain = Promise.resolve();
        data.frames.forEach(function (f, i) {
            chain = chain.then(function () { return show(i, false); }).then(function (ok) {
                var side = f.file ? loaded[f.file] : null;
                var images = side ? side.images.filter(Boolean).length : 0;
                if (!ok || title.textContent !== 'Frame ' + f.frame || !tableRows[i].classList.contains('selected') ||
                    view.querySelectorAll('image').length !== images) {
                    failed.push(f.frame);
                }
            });
        });
        return chain.then(function () {
            body.setAttribute('data-selftest', failed.length ? 'failed frames ' + failed.join(' ') : 'ok');
        });
    }

    document.addEventListener('click', function (e) {
        if (!e.target.closest || e.target.closest('details, a, input, select, label')) {
            return; /* a link to a frame opens it through the address */
        }
        var i = indexOf(e.target);
        if (i >= 0) {
            show(i, true);
            if (e.target.closest('#frames')) {
                document.getElementById('drill').scrollIntoView({behavior: 'smooth'}); /* it is above the table */
            }
        }
    });
    document.addEventListener('keydown', function (e) {
        if ((e.key === 'ArrowRight' || e.key === 'ArrowLeft') && !e.target.closest('input, select, textarea')) {
            show(Math.max(0, Math.min(data.frames.length - 1, current + (e.key === 'ArrowRight' ? 1 : -1))), true);
        }
    });
    window.addEventListener('hashchange', followHash);
    var resizeTimer = 0;
    window.addEventListener('resize', function () {
        clearTimeout(resizeTimer);
        resizeTimer = setTimeout(function () { draw(); checkLayout(); }, RESIZE_DELAY_MS);
    });
    document.querySelectorAll('[data-layer]').forEach(function (box) {
        box.addEventListener('change', function () {
            view.classList.toggle('hide-' + box.getAttribute('data-layer'), !box.checked);
        });
    });
    lineMode.addEventListener('change', draw);

    var declared = Number(body.getAttribute('data-frames'));
    body.setAttribute('data-table-rows', String(tableRows.length));
    body.setAttribute('data-check', tableRows.length === data.frames.length && declared === data.frames.length ?
                      'ok' : 'table has ' + tableRows.length + ' rows for ' + data.frames.length + ' frames');
    checkLayout();
    if (location.hash === '#selftest') {
        selfTest();
    } else if (followHash() === -1) {
        show(Math.floor(data.frames.length / 2), false);
    }
})();
)JS";

} // namespace TreskTools
