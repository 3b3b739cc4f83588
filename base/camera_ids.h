// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Physical camera ids and the scene ids of the camera pairs, shared by the library, its tests and its tools.
 *
 * A scene is one camera pair in one mode; each scene keeps its own offset history. The crop id of a pair is the
 * physical id of its wider camera: CAM_MAIN for main-tele, CAM_WIDE whenever the wide camera takes part.
 */
#ifndef BASE_CAMERA_IDS_H
#define BASE_CAMERA_IDS_H

#include <cstdint>

namespace HalCamera {

/* Physical camera ids. */
constexpr int32_t CAM_MAIN = 0;
constexpr int32_t CAM_WIDE = 1;
constexpr int32_t CAM_TELE = 2;

enum SceneId : int32_t {
    MAIN_TELE = 0,
    MAIN_WIDE = 1,
    WIDE_TELE_MACRO = 2,
    MAIN_WIDE_MACRO = 3,
    MAIN_TELE_MACRO = 4,
};

constexpr int32_t SCENE_COUNT = 5;

} // namespace HalCamera

#endif // BASE_CAMERA_IDS_H
