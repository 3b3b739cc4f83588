// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The simulated cameras, the three combinations and the geometry of one frame.
 */
#include "tools/sim/sim_camera.h"

#include <algorithm>

namespace TreskTools {
namespace {

constexpr CameraModel MAIN_CAMERA = {0, 4000, 3000, 1.0, "main"};
constexpr CameraModel WIDE_CAMERA = {1, 4608, 3456, 0.6, "wide"};
constexpr CameraModel TELE_CAMERA = {2, 3264, 2448, 3.0, "tele"};

/* Sizes of crop regions are kept even, so that their centre is a whole sensor pixel. */
int32_t EvenBelow(double value)
{
    return static_cast<int32_t>(value) / 2 * 2;
}

/* The crop a camera's pipeline applies at `zoom`: the field of view of the zoom, or the whole sensor. */
ScalerCropRegion CropRegionFor(const CameraModel &cam, float zoom, int32_t shiftX, int32_t shiftY)
{
    const double fraction = std::min(1.0, cam.zoomFactor / static_cast<double>(zoom));
    const int32_t width = EvenBelow(cam.rawWidth * fraction);
    const int32_t height = EvenBelow(cam.rawHeight * fraction);
    const int32_t left = std::clamp((cam.rawWidth - width) / 2 + shiftX, 0, cam.rawWidth - width);
    const int32_t top = std::clamp((cam.rawHeight - height) / 2 + shiftY, 0, cam.rawHeight - height);
    return {left, top, width, height};
}

/* The fields of a camera record that its match window depends on; the own preview is the simulator's 4:3 one. */
HalCamera::CamParam CameraRecord(const CameraModel &model, const ScalerCropRegion &crop, bool ownPreview)
{
    HalCamera::CamParam cam {};
    cam.rawWidth = model.rawWidth;
    cam.rawHeight = model.rawHeight;
    cam.cropRegion = crop;
    cam.hasOwnPreview = ownPreview ? 1 : 0;
    cam.ownPreviewWidth = OWN_PREVIEW_WIDTH;
    cam.ownPreviewHeight = OWN_PREVIEW_HEIGHT;
    return cam;
}

/* Matching-image pixel -> sensor pixel of the window's own camera. */
cv::Matx23d ImageToSensor(const ScalerCropRegion &window)
{
    const double sx = static_cast<double>(window.width) / DMAP_WIDTH;
    const double sy = static_cast<double>(window.height) / DMAP_HEIGHT;
    return cv::Matx23d(sx, 0.0, window.left, 0.0, sy, window.top);
}

/* Reference sensor pixel -> crop sensor pixel: scale of the fields of view about the displaced optical centre. */
cv::Matx23d RefToCropSensor(const Combination &comb)
{
    const CameraModel &c = comb.cropCam;
    const CameraModel &r = comb.refCam;
    const double k = (c.rawWidth * c.zoomFactor) / (r.rawWidth * r.zoomFactor);
    const double ox = c.rawWidth / 2 + comb.misalignX - k * (r.rawWidth / 2);
    const double oy = c.rawHeight / 2 + comb.misalignY - k * (r.rawHeight / 2);
    return cv::Matx23d(k, 0.0, ox, 0.0, k, oy);
}

cv::Matx23d Compose(const cv::Matx23d &outer, const cv::Matx23d &inner)
{
    const cv::Matx33d a(outer(0, 0), outer(0, 1), outer(0, 2), outer(1, 0), outer(1, 1), outer(1, 2), 0, 0, 1);
    const cv::Matx33d b(inner(0, 0), inner(0, 1), inner(0, 2), inner(1, 0), inner(1, 1), inner(1, 2), 0, 0, 1);
    const cv::Matx33d m = a * b;
    return cv::Matx23d(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2));
}

} // namespace

/*
 * Tolerances: two matching-image pixels at the start of the switch range, converted to crop sensor pixels (about
 * 2.1, 4.3 and 1.5 sensor pixels per matching pixel for the three pairs), plus one pixel for the truncation of
 * the offset toward zero.
 */
const std::vector<Combination> &Combinations()
{
    static const std::vector<Combination> combinations = {
        {"main-tele", MAIN_CAMERA, TELE_CAMERA, 0, 0, 2.95f, 4.5f, 37.0, -22.0, 24, -16, 6.0},
        {"main-wide", WIDE_CAMERA, MAIN_CAMERA, 1, 0, 0.95f, 1.5f, -45.0, 28.0, -30, 12, 10.0},
        {"wide-tele", WIDE_CAMERA, TELE_CAMERA, 1, 1, 2.95f, 4.0f, 52.0, 31.0, 18, 20, 5.0},
    };
    return combinations;
}

const Combination *FindCombination(const std::string &name)
{
    for (const Combination &comb : Combinations()) {
        if (name == comb.name) {
            return &comb;
        }
    }
    return nullptr;
}

FrameGeometry ComputeGeometry(const Combination &comb, float zoom, WindowFunction &windows, bool cropOwnPreview,
                              bool refOwnPreview)
{
    const HalCamera::Point2D preview = {PREVIEW_WIDTH, PREVIEW_HEIGHT};
    FrameGeometry g {};
    g.crop.ownPreview = cropOwnPreview;
    g.crop.cropRegion = CropRegionFor(comb.cropCam, zoom, comb.cropShiftX, comb.cropShiftY);
    g.crop.window = windows.Window(CameraRecord(comb.cropCam, g.crop.cropRegion, cropOwnPreview), preview);
    g.crop.toCropSensor = ImageToSensor(g.crop.window);
    g.ref.ownPreview = refOwnPreview;
    g.ref.cropRegion = CropRegionFor(comb.refCam, zoom, 0, 0);
    g.ref.window = windows.Window(CameraRecord(comb.refCam, g.ref.cropRegion, refOwnPreview), preview);
    const cv::Matx23d refToCrop = RefToCropSensor(comb);
    g.ref.toCropSensor = Compose(refToCrop, ImageToSensor(g.ref.window));
    const cv::Vec3d centre(g.ref.window.left + g.ref.window.width / 2.0, g.ref.window.top + g.ref.window.height / 2.0,
                           1.0);
    const cv::Vec2d atCrop = refToCrop * centre;
    g.truthX = atCrop[0] - comb.cropCam.rawWidth / 2;
    g.truthY = atCrop[1] - comb.cropCam.rawHeight / 2;
    return g;
}

cv::Matx23d SensorToScene(const CameraModel &cropCam, cv::Size scene, float zoom)
{
    const double fraction = std::min(1.0, cropCam.zoomFactor / static_cast<double>(zoom));
    const double viewW = cropCam.rawWidth * fraction; /* sensor pixels the photograph spans */
    const double viewH = cropCam.rawHeight * fraction;
    const double s = std::min(static_cast<double>(scene.width) / viewW, static_cast<double>(scene.height) / viewH);
    const double ox = scene.width / 2.0 - s * (cropCam.rawWidth / 2);
    const double oy = scene.height / 2.0 - s * (cropCam.rawHeight / 2);
    return cv::Matx23d(s, 0.0, ox, 0.0, s, oy);
}

} // namespace TreskTools
