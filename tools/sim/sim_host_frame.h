// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * One frame of the simulated host: both cameras' matching images rendered from the scene photograph and the record
 * the host hands to Process, pointing into them. tresk-sim builds every frame of its sweeps with it, and the
 * benchmarks their frame on a real photograph, so both feed the library the same frames.
 */
#ifndef TOOLS_SIM_SIM_HOST_FRAME_H
#define TOOLS_SIM_SIM_HOST_FRAME_H

#include <cstdint>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "interface/fov_param.h"
#include "tools/sim/sim_camera.h"
#include "tools/sim/window_inverse.h"

namespace TreskTools {

/* What changes from one frame of a sweep to the next. */
struct SimFrameSettings {
    float zoom = 1.0f;           /* zoom units */
    int frameIndex = 0;          /* fixes the sensor noise of both images */
    int32_t stride = DMAP_WIDTH; /* bytes per matching-image row */
    bool cropIsCur = true;       /* the crop camera is curCam (the first half of a sweep), else targetCam */
    bool cropOwnPreview = false; /* the camera reports its own 4:3 preview */
    bool refOwnPreview = false;
    uint8_t softOrbEnable = 1;
};

/* The record and the two matching images it points into; moving the frame keeps the pointers valid. */
struct SimFrame {
    std::vector<uint8_t> cropBuffer;
    std::vector<uint8_t> refBuffer;
    std::unique_ptr<HalCamera::FovParamIn> in {new HalCamera::FovParamIn()};
    FrameGeometry geometry; /* crop regions, windows and the truth of the frame */
};

/*
 * Renders both matching images of `scene` (8-bit grey) for `comb` and fills the record as the simulated host does:
 * crop regions following the zoom, a 1920 x 1080 preview, 640 x 480 matching images, a calibration block whose crop
 * item carries the pair's switch range, a switch in progress, identity matrices and no rows yet.
 */
void BuildSimFrame(const cv::Mat &scene, const Combination &comb, const SimFrameSettings &settings,
                   WindowFunction &windows, SimFrame &frame);

} // namespace TreskTools

#endif // TOOLS_SIM_SIM_HOST_FRAME_H
