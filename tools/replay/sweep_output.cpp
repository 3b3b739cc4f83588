// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The sweep's summaries, sweep.json, sweep.csv and sweep.html.
 */
#include "tools/replay/sweep_output.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "tools/formats/atomic_file.h"
#include "tools/formats/csv_records.h"
#include "tools/output/output_dir.h"
#include "tools/replay/assumed_options.h"
#include "tools/replay/replay_differences.h"
#include "tools/report/html_sweep.h"
#include "tools/report/html_text.h"
#include "tools/summary/summary_figures.h"
#include "tuning/setting_text.h"

namespace TreskTools {
namespace {

constexpr long long SWEEP_FORMAT = 1; /* sweep.json's layout; a reader checks it before it relies on a field */
constexpr size_t SHOWN_REFUSALS = 3;  /* the most frequent refusals a point's row names */

/* Options of the sweep's command line that its points' commands leave out: with a value, and without. */
const char *const SWEEP_ONLY_WITH_VALUE[] = {"--sweep", "--sweep-point", "--out"};
const char *const SWEEP_ONLY_FLAGS[] = {"--summary-only"};

bool Named(const std::string &word, const char *const *begin, const char *const *end)
{
    for (const char *const *n = begin; n != end; ++n) {
        if (word == *n) {
            return true;
        }
    }
    return false;
}

// The first point's summary answers for the whole sweep, and the choice of figures and of the
// trade-off's cost rests on it. No points means no truth.
bool TruthOf(const std::vector<SweepPoint> &points)
{
    return !points.empty() && points[0].summary.truth.present;
}

/* The figures that apply: those of a truth only when the rows have one. */
std::vector<const SummaryFigure *> FiguresOf(bool truth)
{
    std::vector<const SummaryFigure *> figures;
    for (const SummaryFigure &f : SummaryFigures()) {
        if (truth || !f.truth) {
            figures.push_back(&f);
        }
    }
    return figures;
}

// The position also fits SweepPoint::figures, which SummarisePoints fills in the order of
// SummaryFigures(). The key has to be one of that list, since 0 is the first figure's own
// position.
size_t FigureIndex(const char *key)
{
    const std::vector<SummaryFigure> &all = SummaryFigures();
    for (size_t i = 0; i < all.size(); ++i) {
        if (std::strcmp(all[i].key, key) == 0) {
            return i;
        }
    }
    return 0;
}

// Takes the refusals in the order the summary holds them, without sorting. With four of them the
// text reads like "a (x) 12; b 7; c 3; ...", the check in brackets only where there is one.
std::string RefusalsText(const TraceSummary &s)
{
    std::string text;
    for (size_t i = 0; i < s.refusals.size() && i < SHOWN_REFUSALS; ++i) {
        const RefusalCount &r = s.refusals[i];
        text += (i == 0 ? "" : "; ") + r.refusal + (r.check.empty() ? "" : " (" + r.check + ")") + " " +
                std::to_string(r.frames);
    }
    return text + (s.refusals.size() > SHOWN_REFUSALS ? "; ..." : "");
}

JsonValue ValuesJson(const std::vector<TuningChange> &settings)
{
    JsonValue values = JsonValue::Object();
    for (const TuningChange &c : settings) {
        values.Set(c.name, JsonValue::Number(std::strtod(c.value.c_str(), nullptr)));
    }
    return values;
}

// `p.point` indexes rows.rows, so the rows must be the ones the points were summarised from.
JsonValue PointJson(const SweepPoint &p, const SweepRows &rows)
{
    JsonValue j = JsonValue::Object();
    j.Set("point", JsonValue::Integer(static_cast<long long>(p.point)));
    j.Set("values", ValuesJson(p.settings));
    j.Set("settings", TuningChangesJson(p.settings));
    // Null for the default tuning, which takes no part in the comparison between points.
    j.Set("non_dominated", p.point == 0 ? JsonValue() : JsonValue::Bool(p.nonDominated));
    j.Set("command", JsonValue::String(p.command));
    j.Set("figures", FiguresJson(rows.rows[p.point], rows.runs));
    return j;
}

/* Each swept name: as given, its unit, its default and every value. */
JsonValue NamesJson(const ReplayOptions &opt)
{
    JsonValue names = JsonValue::Array();
    for (const SweepAxis &a : opt.sweep.axes) {
        JsonValue name = JsonValue::Object();
        name.Set("name", JsonValue::String(a.setting->name));
        name.Set("given", JsonValue::String(a.given));
        name.Set("unit", JsonValue::String(a.setting->unit));
        // The default goes through its setting text and back to a number, as the values below do,
        // so the JSON holds what the printed text says rather than the raw stored value.
        name.Set("default",
                 JsonValue::Number(std::strtod(TreskTuning::SettingText(*a.setting, opt.sweep.base).c_str(), nullptr)));
        JsonValue values = JsonValue::Array();
        for (size_t i = 0; i < a.values.size(); ++i) {
            // A fresh copy of the base for each value: only this axis differs from the base, and
            // the base itself stays unchanged.
            HalCamera::Tuning probe = opt.sweep.base;
            a.setting->set(probe, a.values[i]);
            values.Add(JsonValue::Number(std::strtod(TreskTuning::SettingText(*a.setting, probe).c_str(), nullptr)));
        }
        name.Set("values", values);
        names.Add(name);
    }
    return names;
}

// NaN becomes an empty field, so a figure without a value is a gap in the table and not a number.
std::string CsvNumber(double value)
{
    return std::isnan(value) ? "" : JsonNumberText(value);
}

} // namespace

// Rebuilds the sweep's own command line as a plain replay of point `k`. From "replay --sweep SPEC
// --summary-only --out=o rec", with the output folder "o" and NAME=2 as the point's setting, point
// 2 gives "replay rec --set NAME=2 --out o/point-2". Each word then passes through ShellWord.
std::string PointCommand(const ReplayOptions &opt, size_t k)
{
    const std::vector<std::string> &words = opt.commandLine;
    // The program's name is kept unchecked; the test for an empty list avoids stepping past its
    // end.
    std::vector<std::string> head(words.begin(), words.begin() + (words.empty() ? 0 : 1));
    std::vector<std::string> tail;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string &w = words[i];
        // The words from "--" on are set aside and put back last. Options added after "--" would,
        // by the usual convention, be taken as operands.
        if (w == "--") {
            tail.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
            break;
        }
        // Cuts "--out=dir" down to "--out"; a word without "=" stays whole, as substr then runs to
        // its end.
        const std::string name = w.substr(0, w.find('='));
        if (Named(name, std::begin(SWEEP_ONLY_WITH_VALUE), std::end(SWEEP_ONLY_WITH_VALUE))) {
            // With "--out dir" the value is the next word and is skipped too; "--out=dir" carries
            // its value, so nothing more is skipped.
            i += w.find('=') == std::string::npos ? 1 : 0;
        } else if (!Named(w, std::begin(SWEEP_ONLY_FLAGS), std::end(SWEEP_ONLY_FLAGS))) {
            head.push_back(w);
        }
    }
    // Point 0 is the default tuning and gets no further --set.
    if (k > 0) {
        for (const TuningChange &c : PointSettings(opt.sweep, k)) {
            head.insert(head.end(), {"--set", c.name + "=" + c.value});
        }
    }
    // A folder for each point, so that running several of the commands does not write over one
    // another's output.
    head.insert(head.end(), {"--out", opt.outDir + "/point-" + std::to_string(k)});
    head.insert(head.end(), tail.begin(), tail.end());
    std::string text;
    for (const std::string &w : head) {
        text += (text.empty() ? "" : " ") + ShellWord(w);
    }
    return text;
}

// Works in two passes, because a point can be judged against the others only once all their
// figures are known. The position of a point in the result equals its number, with the default
// tuning at 0; the writers below rely on that.
std::vector<SweepPoint> SummarisePoints(const ReplayOptions &opt, const SweepRows &rows)
{
    std::vector<SweepPoint> points;
    for (size_t t = 0; t < rows.rows.size(); ++t) {
        SweepPoint p;
        p.point = t;
        p.settings = PointSettings(opt.sweep, t);
        p.summary = SummariseTrace(rows.rows[t]);
        // Every figure is stored, those of a truth included, even where the output leaves them
        // out. That keeps the positions equal to those of SummaryFigures(), which FigureIndex and
        // PageOf need.
        for (const SummaryFigure &f : SummaryFigures()) {
            p.figures.push_back(f.of(p.summary));
        }
        p.command = PointCommand(opt, t);
        points.push_back(std::move(p));
    }
    const size_t cost = FigureIndex(TradeOffCost(TruthOf(points)));
    const size_t gain = FigureIndex(TRADE_OFF_GAIN);
    std::vector<double> costs;
    std::vector<double> gains;
    // Starts at 1 to keep the default tuning out of the comparison, which shifts the lists by one:
    // costs[0] belongs to point 1, and so does front[0] below.
    for (size_t t = 1; t < points.size(); ++t) {
        costs.push_back(points[t].figures[cost]);
        gains.push_back(points[t].figures[gain]);
    }
    const std::vector<bool> front = NonDominated(costs, gains);
    for (size_t t = 1; t < points.size(); ++t) {
        points[t].nonDominated = front[t - 1];
    }
    return points;
}

JsonValue SweepJson(const ReplayOptions &opt, const SweepRows &rows, const std::vector<SweepPoint> &points,
                    const std::vector<std::string> &warnings)
{
    JsonValue j = SummaryContextJson(ReplaySummaryContext(opt, rows.assumed, rows.runs, warnings), "sweep");
    j.Set("sweep_format", JsonValue::Integer(SWEEP_FORMAT));
    j.Set("names", NamesJson(opt));
    j.Set("fixed", TuningChangesJson(opt.sweep.fixed));
    j.Set("trade_off", JsonValue::Object()
                           .Set("gain", JsonValue::String(TRADE_OFF_GAIN))
                           .Set("cost", JsonValue::String(TradeOffCost(TruthOf(points)))));
    JsonValue list = JsonValue::Array();
    // The default tuning is written apart, as "default_tuning", so the list starts at point 1.
    for (size_t t = 1; t < points.size(); ++t) {
        list.Add(PointJson(points[t], rows));
    }
    j.Set("default_tuning", points.empty() ? JsonValue() : PointJson(points[0], rows));
    j.Set("points", list);
    JsonValue unreadable = JsonValue::Array();
    for (const std::string &u : rows.unreadable) {
        unreadable.Add(JsonValue::String(u));
    }
    j.Set("unreadable", unreadable);
    return j;
}

// The heading and the rows walk the same figures. The setting columns line up only while each
// point's settings hold one change per axis, in the order of the axes, point 0 included.
std::string SweepCsv(const ReplayOptions &opt, const std::vector<SweepPoint> &points)
{
    const std::vector<const SummaryFigure *> figures = FiguresOf(TruthOf(points));
    std::string text = "point";
    for (const SweepAxis &a : opt.sweep.axes) {
        text += "," + CsvQuoted(a.setting->name);
    }
    for (const SummaryFigure *f : figures) {
        text += std::string(",") + f->key;
    }
    text += ",refusals,non_dominated,command\n";
    for (const SweepPoint &p : points) {
        text += std::to_string(p.point);
        for (const TuningChange &c : p.settings) {
            text += "," + c.value;
        }
        for (const SummaryFigure *f : figures) {
            text += "," + CsvNumber(f->of(p.summary));
        }
        // The mark is empty for point 0, just as it is null in sweep.json. The refusals and the
        // command are quoted because they can hold commas or quotes.
        text += "," + CsvQuoted(RefusalsText(p.summary)) + "," + (p.point == 0 ? "" : (p.nonDominated ? "1" : "0")) +
                "," + CsvQuoted(p.command) + "\n";
    }
    return text;
}

namespace {

constexpr int SHARE_TEXT = 1; /* decimals of a figure in per cent */

/* A figure as the page shows it: decimals by its unit. */
SweepPageFigure PageFigure(const SummaryFigure &f)
{
    SweepPageFigure figure {f.key, f.label, f.unit, false, 2};
    const std::string unit = f.unit;
    figure.share = unit.compare(0, std::strlen("share"), "share") == 0;
    // Counts and microseconds get no decimals, shares one, other units two. The prefix tested ends
    // in a space: "frames per run" gets none, while "frames/s" gets two.
    figure.decimals = (unit == "us" || unit == "frames" || unit == "runs" || unit.empty() ||
                       unit.compare(0, std::strlen("frames "), "frames ") == 0)
                          ? 0
                          : (figure.share ? SHARE_TEXT : 2);
    return figure;
}

// Gives each value both as a number and as the text its setting prints; texts[i] belongs to
// values[i].
SweepPageAxis PageAxis(const SweepPlan &plan, const SweepAxis &a)
{
    SweepPageAxis axis {a.setting->name,
                        a.setting->unit,
                        a.values,
                        {},
                        a.setting->get(plan.base),
                        TreskTuning::SettingText(*a.setting, plan.base)};
    for (double v : a.values) {
        // Copied anew for each value, so the plan's base is never changed.
        HalCamera::Tuning probe = plan.base;
        a.setting->set(probe, v);
        axis.texts.push_back(TreskTuning::SettingText(*a.setting, probe));
    }
    return axis;
}

/* The page's figures (every one but the frame count, the same at every point) and the points. */
SweepPage PageOf(const ReplayOptions &opt, const SweepRows &rows, const std::vector<SweepPoint> &points)
{
    SweepPage page;
    // Positions in SummaryFigures(), needed to pick the matching entries of a point's figures. The
    // page numbers its own figures without gaps: if "frames" is at 0 and left out, the figure at 1
    // becomes the page's 0.
    std::vector<size_t> shown;
    for (size_t i = 0; i < SummaryFigures().size(); ++i) {
        const SummaryFigure &f = SummaryFigures()[i];
        if (std::strcmp(f.key, "frames") != 0 && (TruthOf(points) || !f.truth)) {
            shown.push_back(i);
            page.figures.push_back(PageFigure(f));
            // Cost and gain are positions in the page's list, hence the index of the entry just
            // added and not `i`.
            page.cost = std::strcmp(f.key, TradeOffCost(TruthOf(points))) == 0 ? page.figures.size() - 1 : page.cost;
            page.gain = std::strcmp(f.key, TRADE_OFF_GAIN) == 0 ? page.figures.size() - 1 : page.gain;
        }
    }
    for (const SweepAxis &a : opt.sweep.axes) {
        page.axes.push_back(PageAxis(opt.sweep, a));
    }
    for (const SweepPoint &p : points) {
        SweepPagePoint q;
        q.point = p.point;
        // The default tuning has no place on the grid of swept values, so it gets no indices.
        q.indices = p.point == 0 ? std::vector<size_t>() : PointIndices(opt.sweep, p.point);
        for (size_t i : shown) {
            q.figures.push_back(p.figures[i]);
        }
        q.refusals = RefusalsText(p.summary);
        q.nonDominated = p.nonDominated;
        q.command = p.command;
        // Only the swept points go into the page's list; the default tuning becomes the baseline
        // they are shown against.
        if (p.point == 0) {
            page.baseline = q;
        } else {
            page.points.push_back(q);
        }
    }
    page.unreadable = rows.unreadable;
    return page;
}

/* "Sweep of offset.agree_count over 1 to 6", and what it ran on. */
void Describe(const ReplayOptions &opt, const RecordingTree &tree, const SweepRows &rows, SweepPage &page)
{
    // Reads the axes that PageOf has filled, so it must run after it. Every axis needs at least
    // one value, as front() and back() of an empty list are undefined.
    std::string names;
    for (const SweepPageAxis &a : page.axes) {
        names += (names.empty() ? "" : " and ") + a.name + " over " + a.texts.front() + " to " + a.texts.back();
    }
    page.title = "Sweep of " + names;
    // Counted on the default tuning's rows and given as the number for every point.
    const size_t frames = rows.rows.empty() ? 0 : rows.rows[0].size();
    std::vector<TuningChange> fixed; /* a tuning file lists every value: those it changes */
    // Keeps the settings whose text differs from the default's, so the subtitle names real changes
    // only.
    std::copy_if(opt.sweep.fixed.begin(), opt.sweep.fixed.end(), std::back_inserter(fixed),
                 [](const TuningChange &c) { return c.value != c.defaultValue; });
    page.subtitle = std::to_string(opt.sweep.Points()) + " points and the default tuning, each on " +
                    std::to_string(tree.runs.size()) + " runs (" + std::to_string(frames) + " frames)" +
                    (fixed.empty() ? "" : "; on every point " + ChangesText(fixed)) +
                    (opt.tuningSource.path.empty() ? "" : "; tuning file " + SourceText(opt.tuningSource));
    page.stamp = opt.stamp;
}

/* Each point's two summary lines, unless --quiet; then the time and the points no other beats. */
void PrintPoints(const ReplayOptions &opt, const SweepRows &rows, const std::vector<SweepPoint> &points)
{
    for (const SweepPoint &p : points) {
        // The default tuning is printed even with --quiet; only the swept points are held back.
        if (!opt.quiet || p.point == 0) {
            const std::string name = ChangesText(p.settings);
            std::printf("\n");
            PrintTraceSummary(stdout,
                              p.point == 0 ? "sweep default tuning (" + name + ")"
                                           : "sweep #" + std::to_string(p.point) + " " + name,
                              p.summary);
        }
    }
    std::string front;
    for (const SweepPoint &p : points) {
        // One line for each point on the front, the line break first, so the list can follow the
        // colon of the closing message directly.
        front += p.nonDominated ? "\n  #" + std::to_string(p.point) + " " + ChangesText(p.settings) : "";
    }
    const SummaryFigure *cost = FindSummaryFigure(TradeOffCost(TruthOf(points)));
    // The number of tunings includes the default one: six points make seven tunings. With no time
    // measured the rate is given as 0 instead of dividing by zero.
    std::printf("\nsweep: %zu tunings, %zu frame replays in %.1f s (%.0f frames/s)\n", rows.rows.size(),
                rows.frameReplays, rows.seconds,
                rows.seconds > 0.0 ? static_cast<double>(rows.frameReplays) / rows.seconds : 0.0);
    std::printf("sweep: beaten by no other point in valid rate against %s:%s\n", cost->label,
                front.empty() ? " none" : front.c_str());
}

bool WriteFile(const std::string &path, const std::string &text)
{
    std::string error;
    return NoteWrite(ReplayTool().name, WriteFileAtomically(path, text, error), error);
}

} // namespace

// Summarises the points once and hands the same list to the console and to all three files, so
// their figures agree. The plan's warnings come before those of the runs. Returns true only when
// every file was written.
bool WriteSweepOutput(const ReplayOptions &opt, const RecordingTree &tree, const SweepRows &rows,
                      const std::vector<std::string> &planWarnings)
{
    std::vector<std::string> warnings = planWarnings;
    warnings.insert(warnings.end(), rows.warnings.begin(), rows.warnings.end());
    const std::vector<SweepPoint> points = SummarisePoints(opt, rows);
    PrintPoints(opt, rows, points);
    SweepPage page = PageOf(opt, rows, points);
    Describe(opt, tree, rows, page);
    const std::string dir = opt.outDir + "/";
    bool written = WriteFile(dir + SWEEP_FILES[0], SweepJson(opt, rows, points, warnings).Text() + "\n");
    // The call stands before `written`, since && would otherwise skip this file after an earlier
    // one had failed. Each file is tried whatever happened to the others.
    written = WriteFile(dir + SWEEP_FILES[1], SweepCsv(opt, points)) && written;
    written = WriteFile(dir + SWEEP_FILES[2], SweepPageHtml(page)) && written;
    std::printf("sweep: %s, %s and %s in %s\n", SWEEP_FILES[0], SWEEP_FILES[1], SWEEP_FILES[2], dir.c_str());
    return written;
}

} // namespace TreskTools
