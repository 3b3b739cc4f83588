// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Rules of the per-frame control that the algorithm object applies: the item of the answer that the frame does not
 * measure.
 */
#ifndef ALGO_FRAME_CONTROL_H
#define ALGO_FRAME_CONTROL_H

#include <cstdint>

namespace HalCamera {

/* The other one of the calibration items 0 and 1, and the scene whose stored offset it reports. */
struct OtherCrop {
    int32_t cropId;
    int32_t sceneId;
};

/* Crop id 0 (main-tele): item 1 with MAIN_WIDE; any other crop id: item 0 with MAIN_TELE. */
OtherCrop OtherCropOf(int32_t cropId);

} // namespace HalCamera

#endif // ALGO_FRAME_CONTROL_H
