// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A minimal camera-HAL host of libtresk_algo: the loaded library's identity, Start, one Process per preview frame
 * with a matcher callback, the answer read from out.calib.item[cropId], Stop; the match windows the host's matching
 * images must show come from MatchWindowFor (libtresk_host).
 *
 * The scene is a main (physical id 0, 4000 x 3000) to tele (2, 3264 x 2448) switch at zoom 3.0 to 3.4. A real host
 * runs its feature matcher on the two matching images; this one writes synthetic pairs instead: a grid of points in
 * the reference camera's image and the same points shifted by a fixed misalignment in the crop camera's image.
 *
 * Exit status 0 when the last frame reports a valid offset.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "interface/fov_param.h"
#include "interface/match_window.h"
#include "interface/tresk_algo_api.h"
#include "interface/tresk_algo_identity.h"
#include "interface/tresk_algo_version.h"

namespace {

using HalCamera::CamParam;
using HalCamera::FovParamIn;
using HalCamera::FovParamOut;

constexpr int32_t MAIN_ID = 0;
constexpr int32_t TELE_ID = 2;
constexpr int32_t PREVIEW_WIDTH = 1920;
constexpr int32_t PREVIEW_HEIGHT = 1080;
constexpr uint32_t DMAP_WIDTH = 640; /* matching images: 640 x 480, 8-bit luma */
constexpr uint32_t DMAP_HEIGHT = 480;
constexpr float TELE_START_ZOOM = 2.95f; /* calibration item 0: the main-tele switch range */
constexpr float TELE_END_ZOOM = 4.5f;
constexpr float TELE_OPTICAL_ZOOM = 3.0f;
constexpr int FRAMES = 5;
constexpr float ZOOM_STEP = 0.1f;
constexpr uint32_t FIXED_ONE = 128; /* kpPairs coordinates are in 1/128 matching-image pixel */
constexpr double SHIFT_X = 5.0;     /* misalignment of the two images, matching-image pixels */
constexpr double SHIFT_Y = -3.0;
constexpr uint32_t GRID_STEP = 20;   /* matching-image pixels between grid points */
constexpr uint32_t GRID_MARGIN = 30; /* keeps shifted points inside the image */
constexpr uint32_t DESCRIPTOR_DISTANCE = 12;

/* A crop of the sensor centred on it, `zoom` times smaller than the sensor: what the pipeline crops at that zoom. */
ScalerCropRegion CentredCrop(int32_t rawWidth, int32_t rawHeight, float zoom)
{
    const auto width = static_cast<int32_t>(static_cast<float>(rawWidth) / zoom);
    const auto height = static_cast<int32_t>(static_cast<float>(rawHeight) / zoom);
    return {(rawWidth - width) / 2, (rawHeight - height) / 2, width, height};
}

void SetCamera(CamParam &cam, int32_t physicalId, int32_t rawWidth, int32_t rawHeight, uint8_t *image)
{
    cam.physicalId = physicalId;
    cam.logicalId = physicalId;
    cam.rawWidth = rawWidth;
    cam.rawHeight = rawHeight;
    cam.dmapWidth = DMAP_WIDTH;
    cam.dmapHeight = DMAP_HEIGHT;
    cam.dmapStride = DMAP_WIDTH;
    cam.dmapBuf = image;
}

void SetTranslation(double *matrix, double dx, double dy)
{
    const double h[9] = {1.0, 0.0, dx, 0.0, 1.0, dy, 0.0, 0.0, 1.0};
    std::memcpy(matrix, h, sizeof(h));
}

/*
 * The host matcher. The library has marked the crop camera (curIsCrop / targetIsCrop): the first point of every row
 * lies in the reference camera's image, the second in the crop camera's. Returns 0: the match fields are filled.
 */
int SyntheticMatcher(FovParamIn *in)
{
    uint32_t rows = 0;
    for (uint32_t y = GRID_MARGIN; y < DMAP_HEIGHT - GRID_MARGIN; y += GRID_STEP) {
        for (uint32_t x = GRID_MARGIN; x < DMAP_WIDTH - GRID_MARGIN && rows < HalCamera::KP_PAIR_CAPACITY;
             x += GRID_STEP) {
            HalCamera::KpPair &pair = in->kpPairs[rows++];
            pair.firstX = x * FIXED_ONE;
            pair.firstY = y * FIXED_ONE;
            pair.secondX = static_cast<uint32_t>((x + SHIFT_X) * FIXED_ONE);
            pair.secondY = static_cast<uint32_t>((y + SHIFT_Y) * FIXED_ONE);
            pair.distance = DESCRIPTOR_DISTANCE;
        }
    }
    in->matchedKpsNum = rows;
    in->matchedPointsNum = rows;
    SetTranslation(in->homoMatrix, SHIFT_X, SHIFT_Y);
    SetTranslation(in->matCenter, SHIFT_X, SHIFT_Y);
    SetTranslation(in->retMatrix, SHIFT_X, SHIFT_Y);
    return 0;
}

/* The parts of the record that describe the frame: cameras, crops, preview, calibration and switch state. */
void FillFrame(FovParamIn &in, float zoom)
{
    in.zoom = zoom;
    in.curCam.cropRegion = CentredCrop(in.curCam.rawWidth, in.curCam.rawHeight, zoom);
    in.targetCam.cropRegion = CentredCrop(in.targetCam.rawWidth, in.targetCam.rawHeight, zoom / TELE_OPTICAL_ZOOM);
    in.previewWidth = PREVIEW_WIDTH;
    in.previewHeight = PREVIEW_HEIGHT;
    in.calib.count = 2;
    in.calib.item[0].startZoom = TELE_START_ZOOM;
    in.calib.item[0].endZoom = TELE_END_ZOOM;
    in.duringT = 1; /* the switch is in progress */
    in.currentId = MAIN_ID;
    in.targetId = TELE_ID;
    in.softOrbEnable = 1; /* let the library fit its own homography to the rows */
}

/*
 * The sensor window each matching image must show on this frame. A real host scales exactly this window of the
 * camera's frame down to dmapWidth x dmapHeight before it runs its matcher.
 */
void PrintMatchWindows(const FovParamIn &in)
{
    const CamParam *cams[] = {&in.curCam, &in.targetCam};
    for (const CamParam *cam : cams) {
        const ScalerCropRegion window = HalCamera::MatchWindowFor(*cam, in.previewWidth, in.previewHeight);
        std::printf("  camera %d matching image shows sensor window (%d, %d) %d x %d\n", cam->physicalId, window.left,
                    window.top, window.width, window.height);
    }
}

} // namespace

int main()
{
    /* The headers' version, and the identity of the library that was loaded (a device log line would carry it). */
    std::printf("built against tresk_algo %s\n", TRESK_ALGO_VERSION_STRING);
    std::printf("loaded %s\n", TreskAlgoIdentity());
    std::vector<uint8_t> mainImage(DMAP_WIDTH * DMAP_HEIGHT);
    std::vector<uint8_t> teleImage(DMAP_WIDTH * DMAP_HEIGHT);
    auto in = std::make_unique<FovParamIn>(); /* 32 KB: on the heap, zeroed */
    *in = FovParamIn {};
    SetCamera(in->curCam, MAIN_ID, 4000, 3000, mainImage.data());
    SetCamera(in->targetCam, TELE_ID, 3264, 2448, teleImage.data());

    if (!Start()) {
        std::fprintf(stderr, "Start failed\n");
        return 1;
    }
    const int32_t cropId = MAIN_ID; /* main and tele: the main camera is cropped, its calibration item is 0 */
    FovParamOut out {};
    for (int frame = 0; frame < FRAMES; ++frame) {
        FillFrame(*in, TELE_OPTICAL_ZOOM + ZOOM_STEP * static_cast<float>(frame));
        PrintMatchWindows(*in);
        out = FovParamOut {};
        if (!Process(*in, SyntheticMatcher, out)) { /* false only without a Start */
            std::fprintf(stderr, "Process without an algorithm object\n");
            return 1;
        }
        const HalCamera::CalibItem &answer = out.calib.item[cropId];
        std::printf("frame %d zoom %.1f: valid %u, crop offset (%d, %d) sensor pixels\n", frame, in->zoom,
                    static_cast<unsigned>(out.valid), answer.xOffset, answer.yOffset);
    }
    Stop();
    return out.valid == 1 ? 0 : 1;
}
