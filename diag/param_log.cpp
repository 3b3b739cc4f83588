// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Parameter log: three Info lines describing the frame's input record while the dump switch is on.
 */
#include "base/tresk_log.h"
#include "diag/dump.h"

namespace HalCamera {
namespace {

// Prints the input record as three Info lines, reading it without changing it. DumpParamIn is the
// gate: with the switch off nothing is logged, otherwise LogCameras writes two lines and LogCalib
// the third. Camera values are printed as (current, target) pairs, whichever of the two is
// cropped, and each crop region as left, top, width, height.
void LogCameras(const FovParamIn &in)
{
    const CamParam &cur = in.curCam;
    const CamParam &target = in.targetCam;
    TRESK_LOGI("zoom=%f,physicalid(%d, %d),logicalid(%d, %d),rawWidth(%d,%d),rawHeight(%d,%d),"
               "cropregion([%d,%d,%d,%d],[%d,%d,%d,%d])",
               static_cast<double>(in.zoom), cur.physicalId, target.physicalId, cur.logicalId, target.logicalId,
               cur.rawWidth, target.rawWidth, cur.rawHeight, target.rawHeight, cur.cropRegion.left, cur.cropRegion.top,
               cur.cropRegion.width, cur.cropRegion.height, target.cropRegion.left, target.cropRegion.top,
               target.cropRegion.width, target.cropRegion.height);
    // The matching-image sizes are unsigned in the record and are cast to match %d, so a value
    // above 2147483647 would show as negative.
    TRESK_LOGI("dmapWidth(%d,%d), dmapHeight(%d,%d),dmapStride(%d,%d),duringT=%d,currentId=%d,targetId=%d",
               static_cast<int32_t>(cur.dmapWidth), static_cast<int32_t>(target.dmapWidth),
               static_cast<int32_t>(cur.dmapHeight), static_cast<int32_t>(target.dmapHeight),
               static_cast<int32_t>(cur.dmapStride), static_cast<int32_t>(target.dmapStride), in.duringT, in.currentId,
               in.targetId);
}

/* Items 0 to 2 of the calibration block, whatever its count says. */
void LogCalib(const CalibInfo &calib)
{
    const CalibItem &a = calib.item[0];
    const CalibItem &b = calib.item[1];
    const CalibItem &c = calib.item[2];
    // Values are grouped by field, not by item: bfx(a,b,c) holds the bfx of items 0, 1 and 2. With
    // a count of 2, the third value in each group is just what the record holds in item 2.
    // Arguments must stay in the order of the format string, since they are matched by position
    // only.
    TRESK_LOGI("CALIB: count(%d), bfx(%d,%d,%d),bfy(%d,%d,%d),xOffset(%d,%d,%d),yOffset(%d,%d,%d),"
               "startZoom(%f,%f,%f),endZoom(%f,%f,%f),id(%d,%d,%d)",
               calib.count, a.bfx, b.bfx, c.bfx, a.bfy, b.bfy, c.bfy, a.xOffset, b.xOffset, c.xOffset, a.yOffset,
               b.yOffset, c.yOffset, static_cast<double>(a.startZoom), static_cast<double>(b.startZoom),
               static_cast<double>(c.startZoom), static_cast<double>(a.endZoom), static_cast<double>(b.endZoom),
               static_cast<double>(c.endZoom), a.id, b.id, c.id);
}

} // namespace

void DumpParamIn(uint32_t isDump, const FovParamIn &in)
{
    // Any nonzero value turns the log on.
    if (isDump == 0) {
        return;
    }
    LogCameras(in);
    LogCalib(in.calib);
}

} // namespace HalCamera
