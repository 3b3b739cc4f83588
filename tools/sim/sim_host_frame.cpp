// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Rendering and filling of one simulated host frame.
 */
#include "tools/sim/sim_host_frame.h"

#include "testkit/frame_builder.h"
#include "tools/runner/record_views.h"
#include "tools/sim/sim_render.h"

namespace TreskTools {
namespace {

// Builds one host frame from a sweep setting in a fixed order: geometry first, then both images
// rendered from that geometry, and the record last, because it stores raw pointers into the
// finished image buffers. Both images go through the same crop-sensor-to-scene mapping, so what
// sets them apart geometrically is each view's own toCropSensor transform.
constexpr uint64_t NOISE_SEED = 0x7E5C0DE;
constexpr uint64_t SEEDS_PER_FRAME = 2; /* one per camera */
constexpr uint8_t SWITCH_IN_PROGRESS = 1;
constexpr int32_t CALIB_ITEMS = 2; /* items 0 (main-tele) and 1 (pairs with the wide camera) */
/* Switch ranges of the calibration items a pair does not use, zoom units. */
constexpr float DEFAULT_ITEM_START[CALIB_ITEMS] = {2.95f, 0.61f};
constexpr float DEFAULT_ITEM_END[CALIB_ITEMS] = {4.5f, 0.8f};

void FillCamera(HalCamera::CamParam &cam, const CameraModel &model, const CameraView &view,
                std::vector<uint8_t> &buffer, int32_t stride)
{
    cam.physicalId = model.physicalId;
    cam.logicalId = model.physicalId;
    cam.rawWidth = model.rawWidth;
    cam.rawHeight = model.rawHeight;
    cam.cropRegion = view.cropRegion;
    cam.hasOwnPreview = view.ownPreview ? 1 : 0;
    cam.ownPreviewWidth = OWN_PREVIEW_WIDTH;
    cam.ownPreviewHeight = OWN_PREVIEW_HEIGHT;
    cam.dmapWidth = DMAP_WIDTH;
    cam.dmapHeight = DMAP_HEIGHT;
    cam.dmapStride = static_cast<uint32_t>(stride);
    // The record borrows the pixels: resizing or reassigning the buffer after this line would
    // leave dmapBuf dangling.
    cam.dmapBuf = buffer.data();
}

void FillCalibration(HalCamera::CalibInfo &calib, const Combination &comb)
{
    calib.count = CALIB_ITEMS;
    for (int32_t i = 0; i < CALIB_ITEMS; ++i) {
        HalCamera::CalibItem &item = calib.item[i];
        item.id = static_cast<uint8_t>(i);
        // Only the item whose index equals cropId carries the pair's range. With cropId 1, item 1
        // gets comb's start and end while item 0 keeps 2.95 to 4.5.
        item.startZoom = i == comb.cropId ? comb.startZoom : DEFAULT_ITEM_START[i];
        item.endZoom = i == comb.cropId ? comb.endZoom : DEFAULT_ITEM_END[i];
        item.startZoom2 = item.startZoom;
        item.endZoom2 = item.endZoom;
    }
}

void FillRecord(SimFrame &f, const Combination &comb, const SimFrameSettings &s)
{
    HalCamera::FovParamIn &in = *f.in;
    const FrameGeometry &g = f.geometry;
    // Both calls test the same flag with opposite arms, so each block is filled once, and a buffer
    // stays tied to its camera's role whichever block that camera lands in.
    FillCamera(s.cropIsCur ? in.curCam : in.targetCam, comb.cropCam, g.crop, f.cropBuffer, s.stride);
    FillCamera(s.cropIsCur ? in.targetCam : in.curCam, comb.refCam, g.ref, f.refBuffer, s.stride);
    in.zoom = s.zoom;
    in.previewWidth = PREVIEW_WIDTH;
    in.previewHeight = PREVIEW_HEIGHT;
    FillCalibration(in.calib, comb);
    in.duringT = SWITCH_IN_PROGRESS;
    // Read back from the filled blocks, so the ids follow the cropIsCur swap; this has to stay
    // after both FillCamera calls.
    in.currentId = in.curCam.physicalId;
    in.targetId = in.targetCam.physicalId;
    TreskTest::SetIdentity(in.homoMatrix);
    TreskTest::SetIdentity(in.retMatrix);
    TreskTest::SetIdentity(in.matCenter);
    in.macroMode = comb.macroMode;
    in.softOrbEnable = s.softOrbEnable;
}

// Adds the row (0, 0, 1) so that 2x3 transforms can be chained by multiplication.
cv::Matx33d Affine(const cv::Matx23d &m)
{
    return cv::Matx33d(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), 0, 0, 1);
}

/* One camera's matching image: its pixels through the crop sensor into the scene, rendered with its look. */
std::vector<uint8_t> Render(const cv::Mat &scene, const cv::Matx33d &sensorToScene, const CameraView &view,
                            const CameraLook &look, uint64_t seed, int32_t stride)
{
    // Applied right to left: image pixel to crop sensor, then crop sensor to scene. The product of
    // two affine matrices keeps (0, 0, 1) as its last row, so dropping that row below loses
    // nothing.
    const cv::Matx33d full = sensorToScene * Affine(view.toCropSensor);
    const cv::Matx23d imageToScene(full(0, 0), full(0, 1), full(0, 2), full(1, 0), full(1, 1), full(1, 2));
    const cv::Mat image = RenderMatchingImage(scene, imageToScene, cv::Size(DMAP_WIDTH, DMAP_HEIGHT), look, seed);
    return ToStridedBuffer(image, stride);
}

} // namespace

void BuildSimFrame(const cv::Mat &scene, const Combination &comb, const SimFrameSettings &settings,
                   WindowFunction &windows, SimFrame &frame)
{
    frame.geometry = ComputeGeometry(comb, settings.zoom, windows, settings.cropOwnPreview, settings.refOwnPreview);
    // Taken at startZoom, not at settings.zoom: the scene stays fixed on the sensor for the whole
    // sweep, and the zoom acts through the geometry alone.
    const cv::Matx33d toScene = Affine(SensorToScene(comb.cropCam, scene.size(), comb.startZoom));
    // Frame 3 gets base + 6 for the crop image and base + 7 for the reference, so no two images of
    // a sweep share a seed. Runs that differ only in softOrbEnable see identical noise.
    const uint64_t seed = NOISE_SEED + static_cast<uint64_t>(settings.frameIndex) * SEEDS_PER_FRAME;
    frame.cropBuffer = Render(scene, toScene, frame.geometry.crop, CROP_LOOK, seed, settings.stride);
    frame.refBuffer = Render(scene, toScene, frame.geometry.ref, REF_LOOK, seed + 1, settings.stride);
    FillRecord(frame, comb, settings);
}

} // namespace TreskTools
