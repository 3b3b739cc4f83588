/*
 * What names a tuning: its short name, and a hash of its values that stays the same however a file writes them
 * (order, comments, digits). The build's packages and a tool's pages name a tuning by the two.
 *
 * Standard library and the table of settings only.
 */
#ifndef TUNING_TUNING_IDENTITY_H
#define TUNING_TUNING_IDENTITY_H

#include <cstddef>
#include <string>

#include "base/tuning.h"

namespace TreskTuning {

constexpr size_t MAX_TUNING_NAME = 40; /* characters of a tuning's short name */

/* Every setting as "name=value" (SettingText), one line each, in the order of the table of settings. */
std::string TuningValuesText(const HalCamera::Tuning &tuning);

/* FNV-1a 64-bit of TuningValuesText, as 16 lowercase hexadecimal digits. */
std::string TuningHash(const HalCamera::Tuning &tuning);

/*
 * A short name fit for a file name, a C string and a package variable alike: 1 to MAX_TUNING_NAME letters, digits,
 * '.', '_' or '-'.
 */
bool IsTuningName(const std::string &name);

} // namespace TreskTuning

#endif // TUNING_TUNING_IDENTITY_H
