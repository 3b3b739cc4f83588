// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Classification of a camera pair into its scene id and crop id (the physical id of the wider camera).
 */
#ifndef ALGO_CAMERA_COMB_H
#define ALGO_CAMERA_COMB_H

#include <cstdint>

namespace HalCamera {

/* A classified pair; sceneId and cropId carry meaning only when known. */
struct CameraPair {
    bool known;
    int32_t sceneId;
    int32_t cropId;
};

/*
 * Main and tele: MAIN_TELE (MAIN_TELE_MACRO in macro mode), crop id CAM_MAIN. Main and wide: MAIN_WIDE
 * (MAIN_WIDE_MACRO), crop id CAM_WIDE. Wide and tele only in macro mode: WIDE_TELE_MACRO, crop id CAM_WIDE. Either
 * order of the ids. Logs the scene at Debug level, or an unknown pair at Error level.
 */
CameraPair ClassifyCameraPair(int cur, int target, bool macro);

} // namespace HalCamera

#endif // ALGO_CAMERA_COMB_H
