/*
 * The what-if replay's command line: --set NAME=VALUE changes one value of the tuning record, --list-settings prints
 * the table of every value (base/tuning_settings.h) with its default, unit and accepted range.
 */
#ifndef TOOLS_REPLAY_TUNING_OPTIONS_H
#define TOOLS_REPLAY_TUNING_OPTIONS_H

#include <string>
#include <vector>

#include "base/tuning.h"
#include "base/tuning_settings.h"

namespace TreskTools {

/* One changed value, as the pages and summary.json show it. */
struct TuningChange {
    std::string name;
    std::string unit;
    std::string value;        /* the value set, in the fewest digits that give the field's bits */
    std::string defaultValue; /* the same for the default */
};

/*
 * Applies "NAME=VALUE" to `tuning`; false, leaving it alone, with `error` saying what is wrong and what is accepted:
 * "ransac.strict_threshold_px=5000: 5000 is out of range (accepted: a number from 0 to 1000, matching-image px)".
 * An unknown name lists the names of its group, or the groups.
 */
bool ApplyTuningText(const std::string &text, HalCamera::Tuning &tuning, TuningChange &change, std::string &error);

/* Applies every text in order (a name given twice keeps its last value); false at the first that is refused. */
bool ApplyTuningTexts(const std::vector<std::string> &texts, HalCamera::Tuning &tuning,
                      std::vector<TuningChange> &changes, std::string &error);

/* The value of `setting` in `tuning` in the fewest digits that set the field to the same bits. */
std::string SettingValueText(const HalCamera::TuningSetting &setting, const HalCamera::Tuning &tuning);

/* What a setting accepts: "a number from 0 to 1000", "an integer from 0 to 10000"; with its unit after a comma. */
std::string AcceptedRange(const HalCamera::TuningSetting &setting);
std::string AcceptedValues(const HalCamera::TuningSetting &setting);

/* The table --list-settings prints: name, default, unit and accepted range, one line per setting. */
std::string SettingsListText();

/* "ransac.strict_threshold_px=1.5, offset.agree_count=3", for headings. */
std::string ChangesText(const std::vector<TuningChange> &changes);

} // namespace TreskTools

#endif // TOOLS_REPLAY_TUNING_OPTIONS_H
