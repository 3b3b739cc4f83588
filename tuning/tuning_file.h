/*
 * Tuning files: a set of tuning values to review, version, diff, replay (tresk-replay --tuning) and ship (the build's
 * TRESK_TUNING_FILE), in YAML, read and written with yaml-cpp.
 *
 *   # comments anywhere: the reader skips them
 *   version: 1                    # the format's version: required, 1
 *   name: tele-tight              # optional short name: letters, digits, '.', '_', '-'
 *   settings:                     # optional; the groups and fields of the table of settings
 *     ransac:
 *       strict_threshold_px: 2.5  # default 3
 *     offset:
 *       agree_count: 3
 *
 * A setting the file does not list keeps DEFAULT_TUNING's value, in every build. A value is a plain decimal number
 * (setting_text.h: no quotes, no hexadecimal); a whole-number setting takes only whole values.
 *
 * The reader refuses, naming the file and the line: a file that is not YAML or not a tuning file (no version, a
 * version other than 1, another top-level key, more than one document), an unknown group or name, a key given twice,
 * a value that is not a number (a quoted text, a list, a map, nothing, an alias), a value out of range or a fraction
 * for a whole-number setting (with the accepted range), a name that is not a short name.
 */
#ifndef TUNING_TUNING_FILE_H
#define TUNING_TUNING_FILE_H

#include <string>
#include <vector>

#include "base/tuning.h"

namespace TreskTuning {

constexpr int TUNING_FILE_VERSION = 1;

/* What a tuning file holds. */
struct TuningFile {
    std::string path;                                     /* as it was given; names the file in messages */
    std::string name;                                     /* empty when the file names none */
    HalCamera::Tuning tuning = HalCamera::DEFAULT_TUNING; /* DEFAULT_TUNING with the file's values */
    std::vector<std::string> names;                       /* the settings the file lists, in its order */
};

enum class TuningFileStatus {
    READ,
    UNREADABLE, /* `error`: "PATH: cannot be read" */
    REFUSED,    /* `error`: "PATH:LINE: what is wrong (accepted: ...)" */
};

/* Reads the tuning file at `path` into `file`; unless READ, `file` is unspecified and `error` says why. */
TuningFileStatus ReadTuningFile(const std::string &path, TuningFile &file, std::string &error);

/* The same for a file's text already in memory; `path` names it in messages. */
bool ParseTuningFile(const std::string &text, const std::string &path, TuningFile &file, std::string &error);

/* A comment the writer puts after one value. */
struct ValueComment {
    std::string name; /* the setting, "ransac.strict_threshold_px" */
    std::string text;
};

/* What to write. */
struct TuningToWrite {
    std::string heading;                                  /* the first comment line(s); empty: none */
    std::string name;                                     /* the file's short name; empty: none */
    HalCamera::Tuning tuning = HalCamera::DEFAULT_TUNING; /* the values */
    bool changedOnly = false;                             /* only the values that differ from DEFAULT_TUNING */
    std::vector<ValueComment> comments;                   /* after "default D" on a changed value */
};

/*
 * The file's text: version, name, and every setting (or every changed one) in the table's order, grouped, each in its
 * shortest text (SettingText). A value that differs from DEFAULT_TUNING carries the comment "default D".
 */
std::string TuningFileText(const TuningToWrite &what);

/* Writes TuningFileText to `path`; false with `error` naming the file when it cannot be written. */
bool WriteTuningFile(const std::string &path, const TuningToWrite &what, std::string &error);

} // namespace TreskTuning

#endif // TUNING_TUNING_FILE_H
