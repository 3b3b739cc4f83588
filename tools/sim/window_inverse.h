// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The host's window function (MatchWindowFor, the library's own source), and its inverse for the replay.
 *
 * A match window is the part of a camera's crop region, in sensor pixels, that its matching image shows. The
 * simulator renders each matching image from the window this function returns, so that the host side of the
 * contract holds by construction; the replay finds a crop region that the same function maps onto the window a
 * dump recorded.
 */
#ifndef TOOLS_SIM_WINDOW_INVERSE_H
#define TOOLS_SIM_WINDOW_INVERSE_H

#include "interface/fov_param.h"

namespace TreskTools {

class WindowFunction {
public:
    /* Match window of `crop` on a sensor of the given size following a preview of the given size. */
    ScalerCropRegion Window(const ScalerCropRegion &crop, HalCamera::Point2D sensor, HalCamera::Point2D preview);

    /* Match window of the camera record on a frame with this global preview size (own preview decided as Process). */
    ScalerCropRegion Window(const HalCamera::CamParam &cam, HalCamera::Point2D globalPreview);

    /*
     * A crop region whose window on this sensor and preview is exactly `window`; false when none is found.
     * The search starts from the preview-shaped inverse and tries nearby sizes and centres.
     */
    bool FindCropRegion(const ScalerCropRegion &window, HalCamera::Point2D sensor, HalCamera::Point2D preview,
                        ScalerCropRegion &crop);
};

bool SameRegion(const ScalerCropRegion &a, const ScalerCropRegion &b);

} // namespace TreskTools

#endif // TOOLS_SIM_WINDOW_INVERSE_H
