/*
 * The table of every tuning value by name, for code that runs the library with a changed tuning record (the tools'
 * what-if replay, tuning files, the build's generator of a shipped tuning): the dotted name a command line and a
 * tuning file take, the unit, a one-line meaning, the default and the values a setting may take. The table is not
 * part of the shipped library: the device reads no setting by name.
 *
 * A name is "group.field" with the record's group and field in lower snake case: "ransac.strict_threshold_px" is
 * Tuning::ransac.strictThresholdPx (the build's generator writes the member from the name).
 *
 * The range of each setting keeps the library inside safe behaviour: no read outside a record, no arithmetic
 * overflow, no history longer than the frame trace holds. A value outside it is refused, and so is a fraction for
 * a whole-number setting.
 */
#ifndef BASE_TUNING_SETTINGS_H
#define BASE_TUNING_SETTINGS_H

#include <cstddef>

#include "base/tuning.h"

namespace HalCamera {

enum class SettingKind {
    WHOLE, /* an integer field: only whole values */
    REAL,  /* a float or double field */
};

struct TuningSetting {
    const char *name;    /* "group.field_unit", e.g. "ransac.strict_threshold_px" */
    const char *unit;    /* "sensor px", "matching-image px", "pairs", ... */
    const char *meaning; /* what the value decides, one line without its value: the list of settings shows it */
    SettingKind kind;
    double minimum; /* inclusive */
    double maximum; /* inclusive */
    double (*get)(const Tuning &tuning);
    void (*set)(Tuning &tuning, double value); /* value already checked against the range */
};

/* The settings in the order of the record's groups and fields; `count` receives their number. */
const TuningSetting *TuningSettings(size_t &count);

/* The setting of that name; null when there is none. */
const TuningSetting *FindTuningSetting(const char *name);

/* Its value in DEFAULT_TUNING. */
double DefaultValue(const TuningSetting &setting);

enum class SettingResult {
    SET,
    UNKNOWN_NAME,
    OUT_OF_RANGE, /* below minimum, above maximum, or not a number */
    NOT_WHOLE,    /* a fraction for a whole-number setting */
};

/* Sets the named value in `tuning` when the name is known and the value lies in its range; otherwise `tuning` stays. */
SettingResult SetTuningValue(Tuning &tuning, const char *name, double value);

} // namespace HalCamera

#endif // BASE_TUNING_SETTINGS_H
