/*
 * Tuning values as text over the table of settings.
 */
#include "tuning/setting_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/visible_text.h"

namespace TreskTuning {
namespace {

using HalCamera::SettingKind;
using HalCamera::TuningSetting;

constexpr int MAX_DOUBLE_DIGITS = 17; /* enough for any double to read back exactly */
constexpr size_t NUMBER_TEXT = 40;    /* "%.17g" of any double fits */

constexpr double PLAIN_MIN = 1e-4; /* magnitudes written without an exponent: as a tuning engineer types them */
constexpr double PLAIN_MAX = 1e15;

/* "%.*g" of `value`; false when it needs an exponent that plain digits can do without. */
bool Format(double value, int digits, char (&text)[NUMBER_TEXT])
{
    std::snprintf(text, sizeof(text), "%.*g", digits, value);
    const double size = std::fabs(value);
    // With one digit 400 prints as "4e+02", which is refused because 400 lies within the plain
    // range; three digits give "400". 1e20 keeps its exponent.
    return std::strchr(text, 'e') == nullptr || size < PLAIN_MIN || size >= PLAIN_MAX;
}

/* Skips the decimal digits from `i`; true when there was at least one. */
bool Digits(const std::string &text, size_t &i)
{
    const size_t start = i;
    // The cast is needed because isdigit is undefined for a negative char, which a non-ASCII byte
    // can be.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    return i > start;
}

std::string GroupOf(const std::string &name)
{
    // Without a dot, find returns npos and the whole name is the group, so "ransac" and
    // "ransac.iteration_budget" give the same group.
    return name.substr(0, name.find('.'));
}

} // namespace

std::string ShortestText(double value)
{
    char text[NUMBER_TEXT];
    // Counting up from one digit makes the first match the shortest: 0.1 stops at "0.1", 1000 only
    // at four digits, as fewer print "1e+03". If nothing matches, as for NaN, which equals
    // nothing, the 17-digit text remains.
    for (int digits = 1; digits <= MAX_DOUBLE_DIGITS; ++digits) {
        if (Format(value, digits, text) && std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

std::string SettingText(const TuningSetting &setting, const HalCamera::Tuning &tuning)
{
    const double value = setting.get(tuning);
    char text[NUMBER_TEXT];
    for (int digits = 1; digits <= MAX_DOUBLE_DIGITS; ++digits) {
        if (!Format(value, digits, text)) {
            continue;
        }
        /* Read back through the setter, so that the field's own type decides how many digits it needs. */
        HalCamera::Tuning probe = tuning;
        setting.set(probe, std::strtod(text, nullptr));
        if (setting.get(probe) == value) {
            return text;
        }
    }
    // Reached only when no text brings the field back to an equal value through the setter.
    return ShortestText(value);
}

bool ParseDecimal(const std::string &text, double &value)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = Digits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Digits must run first. With the operands swapped, the digit before the point in "2.5"
        // would short-circuit the call, leave i at the 5 and have the number refused below.
        digits = Digits(text, i) || digits;
    }
    if (!digits) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        // An exponent mark needs digits of its own, so "1e" and "1e+" fail here.
        if (!Digits(text, i)) {
            return false;
        }
    }
    // Anything left over refuses the text: "0x10" stops at the x, "3 " at the space.
    if (i != text.size()) {
        return false;
    }
    // Written only on success, so a refused text leaves the caller's value alone. An overflowing
    // "1e999" still counts as a number and becomes infinity; the range check is left to the
    // caller.
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

std::string AcceptedRange(const TuningSetting &setting)
{
    const bool whole = setting.kind == SettingKind::WHOLE;
    return std::string(whole ? "an integer" : "a number") + " from " + ShortestText(setting.minimum) + " to " +
           ShortestText(setting.maximum);
}

std::string AcceptedValues(const TuningSetting &setting)
{
    return AcceptedRange(setting) + ", " + setting.unit;
}

// Syntax is checked first, then wholeness and range. Once the text parses, `value` is overwritten
// even if the number is then refused, so callers must look at the returned text before using it.
std::string ValueRefusal(const TuningSetting &setting, const std::string &text, double &value)
{
    const std::string shown = TreskCli::Visible(text);
    if (!ParseDecimal(text, value)) {
        return "\"" + shown + "\" is not a decimal number";
    }
    // The setter runs on a scratch copy, so checking a value changes no tuning of the caller's.
    HalCamera::Tuning probe = HalCamera::DEFAULT_TUNING;
    switch (HalCamera::SetTuningValue(probe, setting.name, value)) {
        case HalCamera::SettingResult::SET:
            return "";
        case HalCamera::SettingResult::NOT_WHOLE:
            return shown + " is not a whole number";
        case HalCamera::SettingResult::OUT_OF_RANGE:
        case HalCamera::SettingResult::UNKNOWN_NAME:
            break;
    }
    return shown + " is out of range";
}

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
    // "ransac.strict" lists the ransac names, while "rnsac.strict" matches no group and gets the
    // list of groups.
    return group.empty() ? groups : group;
}

std::string GroupNames()
{
    size_t count = 0;
    const TuningSetting *settings = HalCamera::TuningSettings(count);
    std::string groups;
    for (size_t i = 0; i < count; ++i) {
        const std::string g = GroupOf(settings[i].name);
        // The separators on both sides make this a whole-name match: "set" is not found in ",
        // offset,".
        if ((", " + groups + ",").find(", " + g + ",") == std::string::npos) {
            groups += (groups.empty() ? "" : ", ") + g;
        }
    }
    return groups;
}

bool IsTuningGroup(const std::string &group)
{
    size_t count = 0;
    const TuningSetting *settings = HalCamera::TuningSettings(count);
    for (size_t i = 0; i < count; ++i) {
        // The comparison is with the whole argument, so a full name such as
        // "ransac.iteration_budget" is not a group.
        if (GroupOf(settings[i].name) == group) {
            return true;
        }
    }
    return false;
}

} // namespace TreskTuning
