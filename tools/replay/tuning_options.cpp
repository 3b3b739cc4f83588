/*
 * --set and --list-settings over the table of tuning settings.
 */
#include "tools/replay/tuning_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/visible_text.h"

namespace TreskTools {
namespace {

using HalCamera::SettingKind;
using HalCamera::TuningSetting;

constexpr int MAX_DOUBLE_DIGITS = 17; /* enough for any double to read back exactly */
constexpr int NAME_COLUMN = 40;       /* width of the name column of the list */
constexpr int VALUE_COLUMN = 22;
constexpr int UNIT_COLUMN = 20;

constexpr double PLAIN_MIN = 1e-4; /* magnitudes written without an exponent: as a tuning engineer types them */
constexpr double PLAIN_MAX = 1e15;

/* "%.*g" of `value`; false when it needs an exponent that plain digits can do without. */
bool Format(double value, int digits, char (&text)[40])
{
    std::snprintf(text, sizeof(text), "%.*g", digits, value);
    const double size = std::fabs(value);
    return std::strchr(text, 'e') == nullptr || size < PLAIN_MIN || size >= PLAIN_MAX;
}

/* The shortest decimal text for `value`. */
std::string Shortest(double value)
{
    char text[40];
    for (int digits = 1; digits <= MAX_DOUBLE_DIGITS; ++digits) {
        if (Format(value, digits, text) && std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

/* A finite decimal number, the whole text. */
bool ParseValue(const std::string &text, double &value)
{
    if (text.empty() || text[0] == ' ' || text[0] == '\t') {
        return false;
    }
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

std::string GroupOf(const std::string &name)
{
    return name.substr(0, name.find('.'));
}

/* The names of the group `name` starts with, or the group names when it names none. */
std::string KnownNames(const std::string &name)
{
    size_t count = 0;
    const TuningSetting *settings = HalCamera::TuningSettings(count);
    std::string group;
    std::string groups;
    for (size_t i = 0; i < count; ++i) {
        const std::string g = GroupOf(settings[i].name);
        if (g == GroupOf(name)) {
            group += (group.empty() ? "" : ", ") + std::string(settings[i].name);
        }
        if (groups.find(g + ".") == std::string::npos) {
            groups += (groups.empty() ? "" : ", ") + g + ".*";
        }
    }
    return "accepted: " + (group.empty() ? groups : group) + "; --list-settings prints every name";
}

/* Why `value` is refused for `setting`, or empty. */
std::string Refusal(const TuningSetting &setting, const std::string &text, double &value)
{
    if (!ParseValue(text, value)) {
        return "\"" + TreskCli::Visible(text) + "\" is not a number";
    }
    HalCamera::Tuning probe = HalCamera::DEFAULT_TUNING;
    switch (HalCamera::SetTuningValue(probe, setting.name, value)) {
        case HalCamera::SettingResult::SET:
            return "";
        case HalCamera::SettingResult::NOT_WHOLE:
            return text + " is not a whole number";
        case HalCamera::SettingResult::OUT_OF_RANGE:
        case HalCamera::SettingResult::UNKNOWN_NAME:
            break;
    }
    return text + " is out of range";
}

std::string Padded(const std::string &text, int width)
{
    const size_t w = static_cast<size_t>(width);
    return text.size() + 1 < w ? text + std::string(w - text.size(), ' ') : text + "  ";
}

} // namespace

std::string SettingValueText(const TuningSetting &setting, const HalCamera::Tuning &tuning)
{
    const double value = setting.get(tuning);
    char text[40];
    for (int digits = 1; digits <= MAX_DOUBLE_DIGITS; ++digits) {
        if (!Format(value, digits, text)) {
            continue;
        }
        HalCamera::Tuning probe = tuning;
        setting.set(probe, std::strtod(text, nullptr));
        if (setting.get(probe) == value) {
            return text;
        }
    }
    return Shortest(value);
}

std::string AcceptedRange(const TuningSetting &setting)
{
    const bool whole = setting.kind == SettingKind::WHOLE;
    return std::string(whole ? "an integer" : "a number") + " from " + Shortest(setting.minimum) + " to " +
           Shortest(setting.maximum);
}

std::string AcceptedValues(const TuningSetting &setting)
{
    return AcceptedRange(setting) + ", " + setting.unit;
}

bool ApplyTuningText(const std::string &text, HalCamera::Tuning &tuning, TuningChange &change, std::string &error)
{
    const size_t eq = text.find('=');
    const std::string shown = TreskCli::Visible(text);
    if (eq == std::string::npos || eq == 0) {
        error = shown + ": expected NAME=VALUE (" + KnownNames("") + ")";
        return false;
    }
    const std::string name = text.substr(0, eq);
    const TuningSetting *setting = HalCamera::FindTuningSetting(name.c_str());
    if (setting == nullptr) {
        error = shown + ": no tuning value is named " + TreskCli::Visible(name) + " (" + KnownNames(name) + ")";
        return false;
    }
    double value = 0.0;
    const std::string refusal = Refusal(*setting, text.substr(eq + 1), value);
    if (!refusal.empty()) {
        error = shown + ": " + TreskCli::Visible(refusal) + " (accepted: " + AcceptedValues(*setting) + ")";
        return false;
    }
    (void)HalCamera::SetTuningValue(tuning, setting->name, value);
    change = {setting->name, setting->unit, SettingValueText(*setting, tuning),
              SettingValueText(*setting, HalCamera::DEFAULT_TUNING)};
    return true;
}

bool ApplyTuningTexts(const std::vector<std::string> &texts, HalCamera::Tuning &tuning,
                      std::vector<TuningChange> &changes, std::string &error)
{
    for (const std::string &text : texts) {
        TuningChange change;
        if (!ApplyTuningText(text, tuning, change, error)) {
            return false;
        }
        bool replaced = false;
        for (TuningChange &earlier : changes) {
            if (earlier.name == change.name) {
                earlier = change;
                replaced = true;
            }
        }
        if (!replaced) {
            changes.push_back(change);
        }
    }
    return true;
}

std::string SettingsListText()
{
    size_t count = 0;
    const TuningSetting *settings = HalCamera::TuningSettings(count);
    std::string text =
        Padded("name", NAME_COLUMN) + Padded("default", VALUE_COLUMN) + Padded("unit", UNIT_COLUMN) + "accepted\n";
    for (size_t i = 0; i < count; ++i) {
        text += Padded(settings[i].name, NAME_COLUMN) +
                Padded(SettingValueText(settings[i], HalCamera::DEFAULT_TUNING), VALUE_COLUMN) +
                Padded(settings[i].unit, UNIT_COLUMN) + AcceptedRange(settings[i]) + "\n";
    }
    return text;
}

std::string ChangesText(const std::vector<TuningChange> &changes)
{
    std::string text;
    for (const TuningChange &c : changes) {
        text += (text.empty() ? "" : ", ") + c.name + "=" + c.value;
    }
    return text;
}

} // namespace TreskTools
