// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * --sweep read into a plan of points, every refusal before any work.
 */
#include "tools/replay/sweep_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/visible_text.h"
#include "tuning/setting_text.h"

namespace TreskTools {
namespace {

constexpr int BOUNDS = 3;                /* FROM, TO, STEP */
constexpr int MAX_ROUNDED_DECIMALS = 12; /* beyond this a value is kept as the arithmetic gives it */
constexpr long MAX_EXPONENT = 1000;      /* of a bound's text; any larger overflows a double anyway */
constexpr double COUNT_SLACK = 1e-9;     /* (TO - FROM) / STEP that misses a whole number by this much is one */
constexpr double DECIMAL_BASE = 10.0;
constexpr int DECIMAL_RADIX = 10;
const char *const BOUND_NAMES[BOUNDS] = {"FROM", "TO", "STEP"};

/* The decimals a number was written with: "0.25" 2, "3" 0, "1e-3" 3, "2.5e1" 0. */
int DecimalsOf(const std::string &text)
{
    const size_t point = text.find('.');
    const size_t exponent = text.find_first_of("eE");
    const long fraction =
        point == std::string::npos ? 0 : static_cast<long>(std::min(exponent, text.size()) - point - 1);
    const long shift =
        exponent == std::string::npos
            ? 0
            : std::clamp(std::strtol(text.c_str() + exponent + 1, nullptr, DECIMAL_RADIX), -MAX_EXPONENT, MAX_EXPONENT);
    return static_cast<int>(std::max(0L, fraction - shift));
}

/* FROM + i STEP, rounded to the decimals the bounds were written with, so that 0.1 + 2 x 0.1 is 0.3. */
double StepValue(double from, double step, size_t i, int decimals)
{
    const double value = from + static_cast<double>(i) * step;
    if (decimals > MAX_ROUNDED_DECIMALS) {
        return value;
    }
    const double scale = std::pow(DECIMAL_BASE, decimals);
    return std::round(value * scale) / scale;
}

/* The value the field holds for `value` (a float field rounds it), through the setting's own accessors. */
double FieldValue(const HalCamera::TuningSetting &setting, double value)
{
    HalCamera::Tuning probe = HalCamera::DEFAULT_TUNING;
    setting.set(probe, value);
    return setting.get(probe);
}

/* The message --set gives for an unknown name, without its echo of the text. */
std::string UnknownName(const std::string &name)
{
    HalCamera::Tuning probe = HalCamera::DEFAULT_TUNING;
    TuningChange ignored;
    std::string error;
    (void)ApplyTuningText(name + "=0", probe, ignored, error);
    const std::string echo = TreskCli::Visible(name + "=0") + ": ";
    return error.compare(0, echo.size(), echo) == 0 ? error.substr(echo.size()) : error;
}

std::string CountText(double count)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", count);
    return text;
}

/* The number of values FROM:TO:STEP gives, in `count`; empty when the step is fine, else why not. */
std::string StepRefusal(const HalCamera::TuningSetting &setting, const double (&bounds)[BOUNDS],
                        const std::string (&texts)[BOUNDS], size_t &count)
{
    const double step = bounds[2];
    const std::string stepText = "STEP " + TreskCli::Visible(texts[2]);
    if (step == 0.0) {
        return stepText + " never reaches TO";
    }
    if (setting.kind == HalCamera::SettingKind::WHOLE && step != std::floor(step)) {
        return stepText + " is not a whole number";
    }
    const double span = (bounds[1] - bounds[0]) / step;
    if (span < -COUNT_SLACK) {
        return stepText + " leads away from TO: from " + TreskCli::Visible(texts[0]) + " to " +
               TreskCli::Visible(texts[1]) + " it must be " + (step > 0.0 ? "negative" : "positive");
    }
    const double values = std::floor(std::max(span, 0.0) + COUNT_SLACK) + 1.0;
    if (!(values <= static_cast<double>(MAX_SWEEP_POINTS))) {
        return "gives " + CountText(values) + " points, more than the " + std::to_string(MAX_SWEEP_POINTS) +
               " a sweep allows";
    }
    count = static_cast<size_t>(values);
    return "";
}

/* FROM:TO:STEP of a setting into its values; false with `error` saying why not. */
bool ReadBounds(const HalCamera::TuningSetting &setting, const std::string &range, SweepAxis &axis, std::string &error)
{
    std::string texts[BOUNDS];
    size_t from = 0;
    for (int i = 0; i < BOUNDS; ++i) {
        const size_t colon = i + 1 < BOUNDS ? range.find(':', from) : std::string::npos;
        texts[i] = range.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        from = colon == std::string::npos ? range.size() + 1 : colon + 1;
        if (i + 1 < BOUNDS && colon == std::string::npos) {
            error = "expected NAME=FROM:TO:STEP";
            return false;
        }
    }
    double bounds[BOUNDS] = {};
    int decimals = 0;
    for (int i = 0; i < BOUNDS; ++i) {
        /* FROM and TO are values of the setting; STEP is any decimal number (checked with the count below). */
        const std::string refusal = i + 1 < BOUNDS ? TreskTuning::ValueRefusal(setting, texts[i], bounds[i])
                                    : TreskTuning::ParseDecimal(texts[i], bounds[i])
                                        ? ""
                                        : "\"" + TreskCli::Visible(texts[i]) + "\" is not a decimal number";
        if (!refusal.empty()) {
            error = std::string(BOUND_NAMES[i]) + " " + refusal;
            return false;
        }
        decimals = std::max(decimals, DecimalsOf(texts[i]));
    }
    size_t count = 0;
    error = StepRefusal(setting, bounds, texts, count);
    if (!error.empty()) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        axis.values.push_back(FieldValue(setting, StepValue(bounds[0], bounds[2], i, decimals)));
    }
    return true;
}

/* One --sweep text into an axis; false with `error` naming the text. */
bool ReadAxis(const std::string &text, const std::vector<TuningChange> &fixed, const std::vector<SweepAxis> &axes,
              SweepAxis &axis, std::string &error)
{
    const std::string shown = TreskCli::Visible(text);
    const size_t eq = text.find('=');
    const std::string name = eq == std::string::npos ? "" : text.substr(0, eq);
    axis.setting = HalCamera::FindTuningSetting(name.c_str());
    axis.given = text;
    std::string why;
    if (eq == std::string::npos || eq == 0) {
        why = "expected NAME=FROM:TO:STEP";
    } else if (axis.setting == nullptr) {
        why = UnknownName(name);
    } else if (std::any_of(axes.begin(), axes.end(), [&](const SweepAxis &a) { return a.setting == axis.setting; })) {
        why = "it names " + name + " a second time; two names make a grid";
    } else if (std::any_of(fixed.begin(), fixed.end(), [&](const TuningChange &c) { return c.name == name; })) {
        why = name + " is also fixed with --set: a name is either swept or set";
    } else if (!ReadBounds(*axis.setting, text.substr(eq + 1), axis, why)) {
        why += " (accepted: " + TreskTuning::AcceptedValues(*axis.setting) + ")";
    }
    error = why.empty() ? "" : shown + ": " + why;
    return why.empty();
}

} // namespace

size_t SweepPlan::Points() const
{
    size_t points = axes.empty() ? 0 : 1;
    for (const SweepAxis &a : axes) {
        points *= a.values.size();
    }
    return points;
}

bool ReadSweep(const std::vector<std::string> &texts, const HalCamera::Tuning &base,
               const std::vector<TuningChange> &fixed, SweepPlan &plan, std::string &error)
{
    plan = SweepPlan();
    plan.base = base;
    plan.fixed = fixed;
    if (texts.size() > MAX_SWEEP_NAMES) {
        error = std::to_string(texts.size()) + " names: a sweep takes one (a curve) or two (a grid)";
        return false;
    }
    double points = texts.empty() ? 0.0 : 1.0;
    for (const std::string &text : texts) {
        SweepAxis axis;
        if (!ReadAxis(text, fixed, plan.axes, axis, error)) {
            return false;
        }
        points *= static_cast<double>(axis.values.size());
        plan.axes.push_back(axis);
    }
    if (points > static_cast<double>(MAX_SWEEP_POINTS)) {
        error = "the grid " + TreskCli::Visible(texts[0]) + " by " + TreskCli::Visible(texts[1]) + " has " +
                std::to_string(plan.axes[0].values.size()) + " x " + std::to_string(plan.axes[1].values.size()) +
                " = " + CountText(points) + " points, more than the " + std::to_string(MAX_SWEEP_POINTS) +
                " a sweep allows";
        return false;
    }
    return true;
}

std::vector<size_t> PointIndices(const SweepPlan &plan, size_t k)
{
    std::vector<size_t> indices(plan.axes.size(), 0);
    size_t rest = k - 1;
    for (size_t a = plan.axes.size(); a-- > 0;) {
        indices[a] = rest % plan.axes[a].values.size();
        rest /= plan.axes[a].values.size();
    }
    return indices;
}

HalCamera::Tuning PointTuning(const SweepPlan &plan, size_t k)
{
    HalCamera::Tuning tuning = plan.base;
    if (k == 0) {
        return tuning;
    }
    const std::vector<size_t> indices = PointIndices(plan, k);
    for (size_t a = 0; a < plan.axes.size(); ++a) {
        plan.axes[a].setting->set(tuning, plan.axes[a].values[indices[a]]);
    }
    return tuning;
}

std::vector<TuningChange> PointSettings(const SweepPlan &plan, size_t k)
{
    const HalCamera::Tuning tuning = PointTuning(plan, k);
    std::vector<TuningChange> settings;
    for (const SweepAxis &a : plan.axes) {
        settings.push_back({a.setting->name, a.setting->unit, TreskTuning::SettingText(*a.setting, tuning),
                            TreskTuning::SettingText(*a.setting, HalCamera::DEFAULT_TUNING)});
    }
    return settings;
}

} // namespace TreskTools
