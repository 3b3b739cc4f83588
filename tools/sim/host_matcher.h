// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A host feature matcher on OpenCV, as a camera HAL would hand it to the library.
 *
 * Host side of the contract, which the library's arithmetic relies on:
 *  (a) the first point of each row lies in the reference camera's matching image and the second in the crop
 *      camera's (the crop camera is the block the library marked with curIsCrop / targetIsCrop);
 *  (b) each matching image shows exactly its camera's match window, scaled to dmapWidth x dmapHeight (the renderer
 *      guarantees it; the matcher only reads the images);
 *  (c) both matching images have the same size; the matcher refuses a pair that does not.
 * It fills kpPairs (ORB keypoints, Hamming brute force with cross-check, best rows first, at most 1600, coordinates
 * in 1/128 matching-image pixels), homoMatrix from cv::findHomography over all rows, matCenter from the rows whose
 * first point lies in the central half of the image, matchedPointsNum with the inlier count of homoMatrix, and
 * retMatrix with a copy of homoMatrix, so that the dump, which holds no homoMatrix, records the host's matrix.
 */
#ifndef TOOLS_SIM_HOST_MATCHER_H
#define TOOLS_SIM_HOST_MATCHER_H

#include <functional>

#include <opencv2/features2d.hpp>

#include "interface/fov_param.h"

namespace TreskTools {

class OrbHostMatcher {
public:
    OrbHostMatcher();

    /* The matcher body: 0 on success, -1 when the images do not allow a homography. */
    int Match(HalCamera::FovParamIn *in);

    /* A callable for Process; it refers to this object, which must outlive the frame. */
    std::function<int(HalCamera::FovParamIn *)> Callback();

    /* Calls of Match since construction. */
    int Calls() const { return calls_; }

private:
    cv::Ptr<cv::ORB> orb_;
    int calls_ = 0;
};

} // namespace TreskTools

#endif // TOOLS_SIM_HOST_MATCHER_H
