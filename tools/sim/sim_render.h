// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Rendering of a camera's matching image from the scene photograph.
 *
 * The image is the camera's match window resampled from the scene, then given the look of that camera (gain,
 * gamma, blur, sensor noise) so that the two images of a pair never match trivially; the host frame then lays it
 * into a luma buffer of dmapHeight rows of dmapStride bytes (ToStridedBuffer, record_views.h), as the host hands it
 * to the library.
 */
#ifndef TOOLS_SIM_SIM_RENDER_H
#define TOOLS_SIM_SIM_RENDER_H

#include <cstdint>

#include <opencv2/core.hpp>

namespace TreskTools {

struct CameraLook {
    double gain;       /* multiplies the linear signal */
    double gamma;      /* output = 255 * (input / 255)^gamma */
    double blurSigma;  /* Gaussian blur, matching-image pixels */
    double noiseSigma; /* additive Gaussian noise, grey levels */
};

/* The crop camera and the reference camera render with these looks. */
constexpr CameraLook CROP_LOOK = {1.0, 1.0, 0.6, 1.5};
constexpr CameraLook REF_LOOK = {1.12, 0.85, 1.0, 2.5};

/*
 * Matching image of `size` whose pixel (u, v) shows the scene at imageToScene * (u, v, 1); `seed` fixes the noise.
 * `scene` is 8-bit grey.
 */
cv::Mat RenderMatchingImage(const cv::Mat &scene, const cv::Matx23d &imageToScene, cv::Size size,
                            const CameraLook &look, uint64_t seed);

} // namespace TreskTools

#endif // TOOLS_SIM_SIM_RENDER_H
