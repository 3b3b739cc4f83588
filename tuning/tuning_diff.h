/*
 * The difference of two tuning files: which settings hold different values, each beside its default.
 */
#ifndef TUNING_TUNING_DIFF_H
#define TUNING_TUNING_DIFF_H

#include <string>
#include <vector>

#include "base/tuning_settings.h"
#include "tuning/tuning_file.h"

namespace TreskTuning {

/* One setting whose value differs. */
struct TuningDifference {
    const HalCamera::TuningSetting *setting;
    std::string first;        /* the value in the first file, shortest text */
    std::string second;       /* the same in the second */
    std::string defaultValue; /* the same in DEFAULT_TUNING */
    bool firstLists;          /* the first file lists the setting (else it holds the default) */
    bool secondLists;
};

/* The settings whose values differ, in the table's order. A setting listed with its default value differs from none. */
std::vector<TuningDifference> DiffTunings(const TuningFile &first, const TuningFile &second);

/*
 * The differences as a table for a terminal: a heading naming both files (and their names and hashes), one line per
 * setting (name, first value, second value, default, unit); a value a file does not list is marked "*". Two equal
 * tunings give one line saying so.
 */
std::string DiffText(const TuningFile &first, const TuningFile &second, const std::vector<TuningDifference> &diff);

} // namespace TreskTuning

#endif // TUNING_TUNING_DIFF_H
