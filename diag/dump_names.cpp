/*
 * Bounded formatting of the dump file names.
 */
#include "diag/dump_names.h"

#include "securec.h"

namespace HalCamera {
namespace {

// Builds the names under which one frame's dump is stored. MakeDumpStamp reduces the clock reading
// to the fields a name needs, and the three formatters print that same stamp behind different
// prefixes, followed by the image size, camera id and a rectangle. They keep no state and touch no
// files.
constexpr long MICROS_PER_MILLI = 1000;

} // namespace

DumpStamp MakeDumpStamp(const struct tm &local, long micros, int32_t count)
{
    DumpStamp stamp {};
    stamp.hour = local.tm_hour;
    stamp.minute = local.tm_min;
    stamp.second = local.tm_sec;
    // Integer division drops the remainder: 42900 microseconds give 42, printed as 042.
    stamp.millis = micros / MICROS_PER_MILLI;
    stamp.count = count;
    return stamp;
}

bool FormatLeftName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &refCam)
{
    const ScalerCropRegion &rect = refCam.cropRegion;
    // Height comes before width. At 09:05:07.042 with counter 3, a 640 x 480 image of camera 0
    // gives ORB_left090507042_0003_480x640x0_ and then the rectangle. A negative return from
    // sprintf_s means failure.
    return sprintf_s(name, size, "%s/ORB_left%02d%02d%02d%03ld_%04d_%ux%ux%d_%04dx%04dx%04dx%04d.yuv", dir, stamp.hour,
                     stamp.minute, stamp.second, stamp.millis, stamp.count, refCam.dmapHeight, refCam.dmapWidth,
                     refCam.physicalId, rect.left, rect.top, rect.width, rect.height) >= 0;
}

bool FormatRightName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &cropCam,
                     const ScalerCropRegion &cropRect)
{
    // The two extra fields at the end are the raw sensor height and width.
    return sprintf_s(name, size, "%s/ORB_right%02d%02d%02d%03ld_%04d_%ux%ux%d_%04dx%04dx%04dx%04dx%ux%u.yuv", dir,
                     stamp.hour, stamp.minute, stamp.second, stamp.millis, stamp.count, cropCam.dmapHeight,
                     cropCam.dmapWidth, cropCam.physicalId, cropRect.left, cropRect.top, cropRect.width,
                     cropRect.height, static_cast<unsigned int>(cropCam.rawHeight),
                     static_cast<unsigned int>(cropCam.rawWidth)) >= 0;
}

bool FormatResultName(char *name, size_t size, const char *dir, const DumpStamp &stamp, const CamParam &cropCam,
                      const ScalerCropRegion &refRect)
{
    return sprintf_s(name, size, "%s/ORB_res%02d%02d%02d%03ld_%04d_%ux%ux%d_%04dx%04dx%04dx%04d.yuv", dir, stamp.hour,
                     stamp.minute, stamp.second, stamp.millis, stamp.count, cropCam.dmapHeight, cropCam.dmapWidth,
                     cropCam.physicalId, refRect.left, refRect.top, refRect.width, refRect.height) >= 0;
}

} // namespace HalCamera
