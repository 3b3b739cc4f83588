// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Host records for tests and benchmarks: the identity and translation matrices, a camera with a centred crop, and a
 * camera-switch frame as the host passes it to Process.
 */
#ifndef TESTKIT_FRAME_BUILDER_H
#define TESTKIT_FRAME_BUILDER_H

#include <cstddef>
#include <cstdint>

#include "interface/fov_param.h"

namespace TreskTest {

/* Writes the 3 x 3 identity into the row-major matrix `m`. */
void SetIdentity(double *m);
/* Writes the translation by (tx, ty) matching-image pixels, reference to crop image, into the row-major `m`. */
void SetTranslation(double *m, double tx, double ty);

/* Size of a camera's matching image: pixels, and bytes per row. */
struct MatchingImage {
    uint32_t width;
    uint32_t height;
    uint32_t stride;
};
constexpr MatchingImage VGA_IMAGE = {640, 480, 640};

/*
 * Camera `id` with its ids (physical and logical) equal to `id`, the tele sensor (3264 x 2448 pixels) for the tele
 * id and the main sensor (4000 x 3000) otherwise, a centred crop of half the sensor, and `image`'s size (no buffer).
 */
void SetCamera(HalCamera::CamParam &cam, int32_t id, const MatchingImage &image);

/*
 * Clears the record and fills a switch from camera `curId` to `targetId`: both cameras by SetCamera, zoom 3,
 * preview 1920 x 1080, calibration count 2 (item 0 for zoom 2.95 to 4.5, item 1 with id 1 for 0.61 to 0.8),
 * switch in progress, identity matrices, no rows.
 */
void FillSwitchFrame(HalCamera::FovParamIn &in, int32_t curId, int32_t targetId, const MatchingImage &image);

/*
 * A main (0, crop camera) to tele (2) frame by FillSwitchFrame, 640 x 480 matching images (pointers left null).
 */
HalCamera::FovParamIn MakeMainTeleFrame();

/* Copies `count` rows into the record and sets its row count. */
void SetRows(HalCamera::FovParamIn &in, const HalCamera::KpPair *rows, uint32_t count);

/* Fills every byte of the record with `pattern`. */
void FillPattern(void *record, size_t size, uint8_t pattern);

} // namespace TreskTest

#endif // TESTKIT_FRAME_BUILDER_H
