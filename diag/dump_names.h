// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Names of the three dump files of one frame: the two matching images and the match-result text.
 *
 * Every name carries the local time of the dump, the process-wide dump counter, the named camera's matching-image
 * size and id and a rectangle in sensor pixels, so that files of one frame sort together and tell their frame apart.
 */
#ifndef DIAG_DUMP_NAMES_H
#define DIAG_DUMP_NAMES_H

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "interface/fov_param.h"

namespace HalCamera {

/* Size of a file-name buffer, bytes: names of at most 254 characters fit. */
constexpr size_t DUMP_NAME_SIZE = 255;

/* Local time of one dump and the counter value shared by its three files. */
struct DumpStamp {
    int32_t hour;   /* 0 to 23 */
    int32_t minute; /* 0 to 59 */
    int32_t second; /* 0 to 60 */
    long millis;    /* milliseconds within the second */
    int32_t count;
};

/* The stamp of a dump at local time `local` and `micros` microseconds into its second, with counter value `count`. */
DumpStamp MakeDumpStamp(const struct tm &local, long micros, int32_t count);

/* Each returns false when the name does not fit `size` bytes; `name` is then the empty string. */

/* Reference camera's image, named with its own crop region. */
bool FormatLeftName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &refCam);

/* Crop camera's image, named with its match window and sensor size (height before width). */
bool FormatRightName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &cropCam,
                     const ScalerCropRegion &cropRect);

/* Match-result text, named with the crop camera and the reference camera's match window. */
bool FormatResultName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &cropCam,
                      const ScalerCropRegion &refRect);

} // namespace HalCamera

#endif // DIAG_DUMP_NAMES_H
