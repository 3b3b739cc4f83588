// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
#include "testkit/frame_builder.h"

#include <cstring>

#include "base/camera_ids.h"

namespace TreskTest {
namespace {

// Builds host input records with fixed contents. FillSwitchFrame clears the whole record, then
// lets SetCamera describe both cameras and SetIdentity fill the matrices; MakeMainTeleFrame wraps
// it for one camera pair. Match rows go in last through SetRows, because another fill would erase
// them.
constexpr int32_t MATRIX_SIZE = 9;
constexpr int32_t DIAGONAL_STEP = 4; /* row-major 3 x 3: entries 0, 4 and 8 */
constexpr int32_t MAIN_WIDTH = 4000; /* sensor pixels */
constexpr int32_t MAIN_HEIGHT = 3000;
constexpr int32_t TELE_WIDTH = 3264;
constexpr int32_t TELE_HEIGHT = 2448;
constexpr int32_t CROP_INSET_DIVISOR = 4; /* a centred crop of half the sensor: inset by a quarter */
constexpr float ZOOM = 3.0f;
constexpr int32_t PREVIEW_WIDTH = 1920; /* pixels */
constexpr int32_t PREVIEW_HEIGHT = 1080;
constexpr int32_t CALIB_ITEMS = 2;
constexpr float TELE_START_ZOOM = 2.95f; /* calibration item 0, zoom units */
constexpr float TELE_END_ZOOM = 4.5f;
constexpr float WIDE_START_ZOOM = 0.61f; /* calibration item 1 */
constexpr float WIDE_END_ZOOM = 0.8f;
constexpr int32_t WIDE_ITEM_ID = 1;
constexpr uint8_t SWITCH_IN_PROGRESS = 1;

} // namespace

void SetIdentity(double *m)
{
    for (int32_t i = 0; i < MATRIX_SIZE; ++i) {
        // Row r, column r lies at index 3r + r = 4r, so a multiple of 4 is a diagonal entry.
        m[i] = (i % DIAGONAL_STEP == 0) ? 1.0 : 0.0;
    }
}

void SetTranslation(double *m, double tx, double ty)
{
    SetIdentity(m);
    // Entries 2 and 5 end the first two rows, so (x, y, 1) maps to (x + tx, y + ty, 1).
    // SetIdentity has to run first, or it would reset them to 0.
    m[2] = tx;
    m[5] = ty;
}

void SetCamera(HalCamera::CamParam &cam, int32_t id, const MatchingImage &image)
{
    const bool tele = (id == HalCamera::CAM_TELE);
    cam.physicalId = id;
    cam.logicalId = id;
    cam.rawWidth = tele ? TELE_WIDTH : MAIN_WIDTH;
    cam.rawHeight = tele ? TELE_HEIGHT : MAIN_HEIGHT;
    // For the 4000 x 3000 sensor this gives 1000, 750, 2000, 1500, which leaves a quarter of the
    // sensor free on each side.
    cam.cropRegion = {cam.rawWidth / CROP_INSET_DIVISOR, cam.rawHeight / CROP_INSET_DIVISOR, cam.rawWidth / 2,
                      cam.rawHeight / 2};
    cam.dmapWidth = image.width;
    cam.dmapHeight = image.height;
    cam.dmapStride = image.stride;
}

void FillSwitchFrame(HalCamera::FovParamIn &in, int32_t curId, int32_t targetId, const MatchingImage &image)
{
    // Must come before the other writes. What is not assigned below, such as the row count and the
    // id of calibration item 0, stays zero.
    std::memset(&in, 0, sizeof(in));
    SetCamera(in.curCam, curId, image);
    SetCamera(in.targetCam, targetId, image);
    in.zoom = ZOOM;
    in.previewWidth = PREVIEW_WIDTH;
    in.previewHeight = PREVIEW_HEIGHT;
    in.calib.count = CALIB_ITEMS;
    in.calib.item[0].startZoom = TELE_START_ZOOM;
    in.calib.item[0].endZoom = TELE_END_ZOOM;
    in.calib.item[1].startZoom = WIDE_START_ZOOM;
    in.calib.item[1].endZoom = WIDE_END_ZOOM;
    in.calib.item[1].id = WIDE_ITEM_ID;
    in.duringT = SWITCH_IN_PROGRESS;
    in.currentId = curId;
    in.targetId = targetId;
    SetIdentity(in.homoMatrix);
    SetIdentity(in.retMatrix);
    SetIdentity(in.matCenter);
}

HalCamera::FovParamIn MakeMainTeleFrame()
{
    // Needs no initialiser, since FillSwitchFrame zeroes the record before setting its fields.
    HalCamera::FovParamIn in;
    FillSwitchFrame(in, HalCamera::CAM_MAIN, HalCamera::CAM_TELE, VGA_IMAGE);
    return in;
}

void SetRows(HalCamera::FovParamIn &in, const HalCamera::KpPair *rows, uint32_t count)
{
    // `count` must fit the capacity of kpPairs. Rows beyond it keep their earlier contents, and
    // matchedKpsNum marks where the valid ones end.
    std::memcpy(in.kpPairs, rows, count * sizeof(HalCamera::KpPair));
    in.matchedKpsNum = count;
}

void FillPattern(void *record, size_t size, uint8_t pattern)
{
    // Padding is overwritten too, and no constructor runs, so the record must be trivially
    // copyable. Pattern 0xAB makes a uint32_t field read 0xABABABAB.
    std::memset(record, pattern, size);
}

} // namespace TreskTest
