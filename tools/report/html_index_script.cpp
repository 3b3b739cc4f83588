// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The index page's script: its filters and sorting, the view kept in the address, and the page's checks of itself
 * (html_page_assets.h): data-check, data-layout (no column cut: the table fits its box, which fits the window),
 * data-shown (the rows in view) and data-open-ms (milliseconds from the start of loading until the table was ready).
 */
#include "tools/report/html_page_assets.h"

namespace TreskTools {

// Ties the index table's filters and headings to one view: the filter values, a sort column (-1
// for none) and a direction. Changes to it end in apply, which reorders the rows, hides those
// filtered out and refreshes the count and layout check. A user's change is written to the
// address; on loading and on hashchange, viewOfHash reads the address first and apply(false)
// leaves it alone. Equal keys fall back on data-order, the order at loading, and cells with an
// empty data-sort stay last in both directions. Filter names and column keys must match the
// attributes the index page writes.
const char *const INDEX_SCRIPT = R"JS(
(function () {
    'use strict';
    var body = document.body;
    var root = document.documentElement;
    var table = document.getElementById('runs');
    var tbody = table.tBodies[0];
    var rows = Array.prototype.slice.call(tbody.rows);
    var heads = Array.prototype.slice.call(table.tHead.rows[0].cells);
    var controls = Array.prototype.slice.call(document.querySelectorAll('[data-filter]'));
    var shownBox = document.getElementById('shown');
    var box = document.querySelector('.index-box');
    var view = {sort: -1, desc: false};

    rows.forEach(function (tr, i) { tr.setAttribute('data-order', String(i)); });

    function filter(name) {
        var control = document.querySelector('[data-filter="' + name + '"]');
        return control ? control.value : '';
    }
    function keeps(tr) {
        var held = filter('held');
        var refusal = filter('refusal');
        return ['pair', 'folder', 'verdict'].every(function (name) {
            return filter(name) === '' || tr.getAttribute('data-' + name) === filter(name);
        }) && (held === '' || Number(tr.getAttribute('data-held')) * 100 >= Number(held) - 1e-9) &&
            (refusal === '' || JSON.parse(tr.getAttribute('data-refusals')).indexOf(refusal) >= 0);
    }
    /* A cell's sort key: its number (null when it has none, sorted last), else its text. */
    function key(tr, column) {
        var cell = tr.cells[column];
        var sort = cell.getAttribute('data-sort');
        if (sort === null) {
            return cell.textContent.trim().toLowerCase();
        }
        return sort === '' ? null : Number(sort);
    }
    function compare(a, b) {
        var ka = key(a, view.sort);
        var kb = key(b, view.sort);
        if (ka === null || kb === null) {
            return ka === kb ? 0 : (ka === null ? 1 : -1);
        }
        var order = typeof ka === 'number' ? ka - kb : ka.localeCompare(kb);
        return view.desc ? -order : order;
    }
    function hashOfView() {
        var parts = [];
        controls.forEach(function (c) {
            if (c.value !== '') {
                parts.push(c.getAttribute('data-filter') + '=' + encodeURIComponent(c.value));
            }
        });
        if (view.sort >= 0) {
            parts.push('sort=' + heads[view.sort].getAttribute('data-key'));
            parts.push('order=' + (view.desc ? 'desc' : 'asc'));
        }
        return parts.length ? '#' + parts.join('&') : ' ';
    }
    function viewOfHash() {
        var given = {};
        location.hash.replace(/^#/, '').split('&').forEach(function (part) {
            var at = part.indexOf('=');
            if (at > 0) {
                given[part.slice(0, at)] = decodeURIComponent(part.slice(at + 1));
            }
        });
        controls.forEach(function (c) { c.value = given[c.getAttribute('data-filter')] || ''; });
        view.sort = heads.findIndex(function (th) { return th.getAttribute('data-key') === given.sort; });
        view.desc = given.order === 'desc';
    }
    function checkLayout() {
        var problems = [];
        if (root.scrollWidth > root.clientWidth) {
            problems.push('the page scrolls sideways: ' + root.scrollWidth + ' px in ' + root.clientWidth);
        }
        if (box.scrollWidth > box.clientWidth + 1) {
            problems.push('the table is cut: ' + box.scrollWidth + ' px in a box of ' + box.clientWidth);
        }
        var right = box.getBoundingClientRect().right;
        heads.forEach(function (th) {
            if (th.getBoundingClientRect().right > right + 1) {
                problems.push('the column "' + th.textContent + '" is cut');
            }
        });
        body.setAttribute('data-layout', problems.length ? problems.slice(0, 4).join('; ') : 'ok');
    }
    function apply(keepAddress) {
        var order = rows.slice();
        if (view.sort >= 0) {
            order.sort(function (a, b) {
                return compare(a, b) || Number(a.getAttribute('data-order')) - Number(b.getAttribute('data-order'));
            });
        }
        var shown = 0;
        order.forEach(function (tr) {
            tbody.appendChild(tr);
            tr.hidden = !keeps(tr);
            shown += tr.hidden ? 0 : 1;
        });
        heads.forEach(function (th, i) {
            th.setAttribute('aria-sort', i === view.sort ? (view.desc ? 'descending' : 'ascending') : 'none');
        });
        body.setAttribute('data-shown', String(shown));
        shownBox.textContent = shown + ' of ' + rows.length + ' runs';
        if (keepAddress && history.replaceState) {
            history.replaceState(null, '', hashOfView());
        }
        checkLayout();
    }
    function sortBy(i) {
        view.desc = view.sort === i ? !view.desc : false;
        view.sort = i;
        apply(true);
    }

    controls.forEach(function (c) {
        c.addEventListener(c.tagName === 'INPUT' ? 'input' : 'change', function () { apply(true); });
    });
    heads.forEach(function (th, i) {
        th.addEventListener('click', function () { sortBy(i); });
        th.addEventListener('keydown', function (e) {
            if (e.key === 'Enter' || e.key === ' ') {
                e.preventDefault();
                sortBy(i);
            }
        });
    });
    document.getElementById('filters').addEventListener('submit', function (e) { e.preventDefault(); });
    window.addEventListener('hashchange', function () {
        viewOfHash();
        apply(false);
    });
    window.addEventListener('resize', checkLayout);

    var links = tbody.querySelectorAll('td.run a[href]').length;
    body.setAttribute('data-table-rows', String(rows.length));
    body.setAttribute('data-check', rows.length === Number(body.getAttribute('data-runs')) && links === rows.length ?
                      'ok' : 'index has ' + rows.length + ' rows and ' + links + ' links for ' +
                      body.getAttribute('data-runs'));
    viewOfHash();
    apply(false);
    body.setAttribute('data-open-ms', String(Math.round(performance.now())));
})();
)JS";

} // namespace TreskTools
