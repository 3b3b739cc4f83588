/*
 * The replay's tuning on the command line: --tuning FILE loads a tuning file (tuning/tuning_file.h), --set
 * NAME=VALUE changes one value on top of it, --list-settings prints the table of every value (base/tuning_settings.h)
 * with its default, unit, accepted range and meaning.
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

/* The tuning file a replay ran with; `path` empty: none. */
struct TuningSource {
    std::string path; /* as given */
    std::string name; /* the file's short name; empty: none */
    std::string hash; /* of the file's values (tuning/tuning_identity.h), as a build shipping it names it */
};

/* The tuning of a replay: DEFAULT_TUNING, the tuning file's values, then the --set values. */
struct ReplayTuning {
    HalCamera::Tuning tuning = HalCamera::DEFAULT_TUNING;
    std::vector<TuningChange> changes; /* the file's names in its order, then each --set not in it; empty: none */
    TuningSource source;
};

/*
 * Applies "NAME=VALUE" to `tuning`; false, leaving it alone, with `error` saying what is wrong and what is accepted:
 * "ransac.strict_threshold_px=5000: 5000 is out of range (accepted: a number from 0 to 1000, matching-image px)".
 * A value is a decimal number (tuning/setting_text.h: no hexadecimal). An unknown name lists the names of its group,
 * or the groups.
 */
bool ApplyTuningText(const std::string &text, HalCamera::Tuning &tuning, TuningChange &change, std::string &error);

/*
 * Applies every text in order on top of `tuning`, replacing the change of a name already in `changes` (a tuning
 * file's); false at the first that is refused, and when two texts name the same setting.
 */
bool ApplyTuningTexts(const std::vector<std::string> &texts, HalCamera::Tuning &tuning,
                      std::vector<TuningChange> &changes, std::string &error);

/*
 * The replay's tuning from --tuning FILE (empty: none) and the --set texts. The exit code: EXIT_OK, EXIT_USAGE for a
 * refused file or --set (`error` names the file and line, or the text), EXIT_UNREADABLE for a file that cannot be
 * read.
 */
int ReadReplayTuning(const std::string &file, const std::vector<std::string> &sets, ReplayTuning &replay,
                     std::string &error);

/*
 * The tuning this build's library ships (SHIPPED_TUNING: the build's TRESK_TUNING_FILE, or the defaults), as
 * --shipped-tuning replays it: each value that differs from the default is a change, named by the build's tuning
 * name and hash.
 */
ReplayTuning ShippedReplayTuning();

/* The table --list-settings prints: name, default, unit and accepted range, and the meaning on the next line. */
std::string SettingsListText();

/* "ransac.strict_threshold_px=1.5, offset.agree_count=3", for headings. */
std::string ChangesText(const std::vector<TuningChange> &changes);

/* "tele.yaml (tele-tight, 0123456789abcdef)", or empty without a tuning file. */
std::string SourceText(const TuningSource &source);

} // namespace TreskTools

#endif // TOOLS_REPLAY_TUNING_OPTIONS_H
