/*
 * Bounded formatting of the dump file names.
 */
#include "diag/dump_names.h"

#include "diag/dump_format.h"
#include "securec.h"

namespace HalCamera {
namespace {

// Builds the path of each dump file by one bounded sprintf_s call. MakeDumpStamp fixes the time
// and counter fields first, and the three Format functions then print that same stamp, so names
// made from one stamp agree in those fields. The left and result names share FormatNameOf, while
// the right name has its own format with two more fields.
constexpr long MICROS_PER_MILLI = 1000;

/* The fields the left and the result name share: prefix, stamp, counter, the camera's image size and id, a rectangle.
 */
bool FormatNameOf(char *name, size_t size, const char *dir, const char *prefix, const DumpStamp &stamp,
                  const CamParam &cam, const ScalerCropRegion &rect)
{
    // sprintf_s returns a negative value when the text and its terminator do not fit. Image height
    // comes before width: 09:05:07.042, count 3, 640 x 480 and camera 2 give
    // 090507042_0003_480x640x2. The widths are minimums, so count 10000 prints five digits.
    return sprintf_s(name, size, "%s/%s%02d%02d%02d%03ld_%04d_%ux%ux%d_%04dx%04dx%04dx%04d%s", dir, prefix, stamp.hour,
                     stamp.minute, stamp.second, stamp.millis, stamp.count, cam.dmapHeight, cam.dmapWidth,
                     cam.physicalId, rect.left, rect.top, rect.width, rect.height, DUMP_FILE_EXTENSION) >= 0;
}

} // namespace

DumpStamp MakeDumpStamp(const struct tm &local, long micros, int32_t count)
{
    DumpStamp stamp {};
    stamp.hour = local.tm_hour;
    stamp.minute = local.tm_min;
    stamp.second = local.tm_sec;
    // Integer division drops the rest: 42917 becomes 42, and 999999 gives 999, still three digits.
    stamp.millis = micros / MICROS_PER_MILLI;
    stamp.count = count;
    return stamp;
}

bool FormatLeftName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &refCam)
{
    return FormatNameOf(name, size, dir, DUMP_LEFT_PREFIX, stamp, refCam, refCam.cropRegion);
}

bool FormatRightName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &cropCam,
                     const ScalerCropRegion &cropRect)
{
    return sprintf_s(name, size, "%s/%s%02d%02d%02d%03ld_%04d_%ux%ux%d_%04dx%04dx%04dx%04dx%ux%u%s", dir,
                     DUMP_RIGHT_PREFIX, stamp.hour, stamp.minute, stamp.second, stamp.millis, stamp.count,
                     cropCam.dmapHeight, cropCam.dmapWidth, cropCam.physicalId, cropRect.left, cropRect.top,
                     cropRect.width, cropRect.height, static_cast<unsigned int>(cropCam.rawHeight),
                     static_cast<unsigned int>(cropCam.rawWidth), DUMP_FILE_EXTENSION) >= 0;
}

bool FormatResultName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &cropCam,
                      const ScalerCropRegion &refRect)
{
    // The image size and id are the crop camera's, but the rectangle belongs to the reference
    // camera.
    return FormatNameOf(name, size, dir, DUMP_RESULT_PREFIX, stamp, cropCam, refRect);
}

} // namespace HalCamera
