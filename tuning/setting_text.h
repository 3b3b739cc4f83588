/*
 * Tuning values as text: the shortest text of a value in its field's own type, the decimal numbers that the command
 * line and tuning files take, and what a setting accepts. Shared by the tools' --set and --list-settings, the tuning
 * files and the build's generator of a shipped tuning.
 *
 * Standard library and the table of settings only.
 */
#ifndef TUNING_SETTING_TEXT_H
#define TUNING_SETTING_TEXT_H

#include <string>

#include "base/tuning.h"
#include "base/tuning_settings.h"

namespace TreskTuning {

/*
 * The value of `setting` in `tuning` in the fewest significant digits that set the field to the same bits: "0.2" for
 * a float field holding 0.2f (not 0.20000000298023224), "3" for a double holding 3, "-2499" for an integer.
 */
std::string SettingText(const HalCamera::TuningSetting &setting, const HalCamera::Tuning &tuning);

/* The shortest decimal text that reads back to `value` as a double. */
std::string ShortestText(double value);

/*
 * A decimal number that is the whole text: an optional sign, digits with an optional fraction (or a fraction alone,
 * ".5"), an optional exponent ("1e3"). Hexadecimal ("0x10"), infinities, "nan" and surrounding spaces are refused.
 */
bool ParseDecimal(const std::string &text, double &value);

/* What a setting accepts: "a number from 0 to 1000", "an integer from 1 to 6". */
std::string AcceptedRange(const HalCamera::TuningSetting &setting);

/* The same with its unit: "a number from 0 to 1000, matching-image px". */
std::string AcceptedValues(const HalCamera::TuningSetting &setting);

/*
 * Why `text` cannot be the value of `setting`, quoting it: "\"abc\" is not a decimal number", "5000 is out of range",
 * "2.5 is not a whole number". Empty when it can, with `value` set to it.
 */
std::string ValueRefusal(const HalCamera::TuningSetting &setting, const std::string &text, double &value);

/*
 * The names of the group that `name` starts with ("ransac.iteration_budget, ransac.strict_threshold_px, ..."), or
 * the groups ("matching.*, filter.*, ...") when it starts with none.
 */
std::string KnownNames(const std::string &name);

/* The group names, "matching, filter, ransac, validation, offset". */
std::string GroupNames();

/* Is `group` the group of some setting ("ransac")? */
bool IsTuningGroup(const std::string &group);

} // namespace TreskTuning

#endif // TUNING_SETTING_TEXT_H
