/*
 * The header a build with a tuning file compiles into the library (base/tuning_from_file.h): the file's values as a
 * constexpr record, its short name and its hash. Written at build time by tresk-tuning-header; no file is read and
 * no parser runs on the device.
 */
#ifndef TUNING_TUNING_HEADER_H
#define TUNING_TUNING_HEADER_H

#include <string>

#include "tuning/tuning_file.h"

namespace TreskTuning {

/*
 * The name a build gives the tuning of `file`: the file's name, else the file name without its folder and
 * extension when that is a short name, else "unnamed".
 */
std::string BuildTuningName(const TuningFile &file);

/*
 * The header's text: TuningFromFile() sets each value the file lists on a copy of DEFAULT_TUNING, converting the
 * double the reader read (written exactly, in hexadecimal) to the field's type as the table's setter does, so the
 * record holds the bits a replay with the same file runs with. TRESK_TUNING_FROM_FILE_NAME and _HASH name it.
 */
std::string TuningHeaderText(const TuningFile &file);

/* A CMake script setting TRESK_TUNING_NAME and TRESK_TUNING_HASH, for the build's packages. */
std::string TuningIdentityScript(const TuningFile &file);

} // namespace TreskTuning

#endif // TUNING_TUNING_HEADER_H
