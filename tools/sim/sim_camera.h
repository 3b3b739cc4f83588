// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Simulated cameras and the geometry of one frame.
 *
 * Coordinate spaces: every camera has its own sensor pixels; the crop camera's sensor (the wider camera of the
 * pair) covers the scene photograph, and the reference camera's sensor maps into the crop camera's sensor with a
 * scale of the two fields of view and a displacement of its optical centre, the misalignment (dx, dy) in crop
 * sensor pixels that the library has to find. A matching image pixel (u, v) of a camera shows the sensor point
 * (left + u * width / dmapWidth, top + v * height / dmapHeight) of that camera's match window.
 */
#ifndef TOOLS_SIM_SIM_CAMERA_H
#define TOOLS_SIM_SIM_CAMERA_H

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "interface/fov_param.h"
#include "tools/sim/window_inverse.h"

namespace TreskTools {

struct CameraModel {
    int32_t physicalId; /* 0 main, 1 wide, 2 tele */
    int32_t rawWidth;   /* sensor pixels */
    int32_t rawHeight;
    double zoomFactor; /* field of view: the main camera's width divided by this camera's, in zoom units */
    const char *name;
};

/* One camera combination of a zoom switch, with the misalignment the simulator builds in. */
struct Combination {
    const char *name; /* "main-tele", "main-wide", "wide-tele" */
    CameraModel cropCam;
    CameraModel refCam;
    int32_t cropId; /* calibration item of the pair */
    int32_t macroMode;
    float startZoom; /* switch range of the calibration item, zoom units */
    float endZoom;
    double misalignX; /* reference optical centre minus crop sensor centre, crop sensor pixels */
    double misalignY;
    int32_t cropShiftX; /* the pipeline's shift of the crop camera's crop from its sensor centre, sensor pixels */
    int32_t cropShiftY;
    double tolerance; /* largest error accepted on a settled frame, crop sensor pixels */
};

const std::vector<Combination> &Combinations();
/* The combination with this name, or null. */
const Combination *FindCombination(const std::string &name);

/* Fixed per-frame settings of the simulated host. */
constexpr int32_t PREVIEW_WIDTH = 1920; /* global preview, pixels */
constexpr int32_t PREVIEW_HEIGHT = 1080;
constexpr int32_t OWN_PREVIEW_WIDTH = 1440; /* a camera's own 4:3 preview, on the frames that report one */
constexpr int32_t OWN_PREVIEW_HEIGHT = 1080;
constexpr int32_t DMAP_WIDTH = 640; /* matching images, pixels */
constexpr int32_t DMAP_HEIGHT = 480;
constexpr int32_t DMAP_PADDED_STRIDE = 704; /* bytes per row on frames with row padding */

/* Where one camera's matching image comes from. */
struct CameraView {
    bool ownPreview;             /* the camera reports its own 4:3 preview; its window follows that shape */
    ScalerCropRegion cropRegion; /* sensor pixels of this camera */
    ScalerCropRegion window;     /* match window, sensor pixels */
    cv::Matx23d toCropSensor;    /* matching-image pixel -> crop camera sensor pixel */
};

struct FrameGeometry {
    CameraView crop;
    CameraView ref;
    /* Crop-sensor position of the scene point at the reference window's centre, minus the sensor centre. */
    double truthX;
    double truthY;
};

/*
 * Crop regions following `zoom`, windows from the library's window function, and the truth. A camera with its own
 * preview gets a window of the own preview's shape, as the library derives it when the shapes differ enough.
 */
FrameGeometry ComputeGeometry(const Combination &comb, float zoom, WindowFunction &windows, bool cropOwnPreview,
                              bool refOwnPreview);

/*
 * Crop camera sensor pixel -> scene photograph pixel. The photograph fills the crop camera's field of view at
 * `zoom` (the start of the switch range), centred on the sensor, aspect kept; beyond it the scene continues
 * mirrored. A photograph of a few hundred pixels so keeps its detail at the zoom factors where the switch happens.
 */
cv::Matx23d SensorToScene(const CameraModel &cropCam, cv::Size scene, float zoom);

} // namespace TreskTools

#endif // TOOLS_SIM_SIM_CAMERA_H
