// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The host's window function of the library, and a search for a crop region that produces a given window.
 */
#include "tools/sim/window_inverse.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "interface/match_window.h"

namespace TreskTools {
namespace {

constexpr int32_t BLOCK = 8;         /* windows are whole blocks of 8 x 8 sensor pixels */
constexpr int32_t SEARCH_SLACK = 16; /* sensor pixels searched beyond one block around the first guess */
constexpr int32_t CENTRE_STEP_X = 4; /* the window centre is aligned to 4 pixels horizontally */
constexpr int32_t CENTRE_STEP_Y = 2; /* and to 2 pixels vertically */

/* Sizes to try, nearest to the guess first, within [1, limit]. */
std::vector<int32_t> SizeCandidates(int32_t guess, int32_t reach, int32_t limit)
{
    std::vector<int32_t> sizes;
    for (int32_t d = 0; d <= reach; ++d) {
        for (int32_t size : {guess - d, guess + d}) {
            if (size >= 1 && size <= limit && std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
                sizes.push_back(size);
            }
        }
    }
    return sizes;
}

/* Window centres to try on one axis: the recorded window's centre, and below it when its edge was clamped at 0. */
std::vector<int32_t> CentreCandidates(int32_t edge, int32_t size, int32_t step)
{
    std::vector<int32_t> centres = {edge + size / 2};
    if (edge == 0) {
        for (int32_t c = size / 2 - step; c >= 0; c -= step) {
            centres.push_back(c);
        }
    }
    return centres;
}

} // namespace

ScalerCropRegion WindowFunction::Window(const ScalerCropRegion &crop, HalCamera::Point2D sensor,
                                        HalCamera::Point2D preview)
{
    HalCamera::CamParam cam {};
    cam.rawWidth = sensor.width;
    cam.rawHeight = sensor.height;
    cam.cropRegion = crop;
    return HalCamera::MatchWindowFor(cam, preview.width, preview.height);
}

ScalerCropRegion WindowFunction::Window(const HalCamera::CamParam &cam, HalCamera::Point2D globalPreview)
{
    return HalCamera::MatchWindowFor(cam, globalPreview.width, globalPreview.height);
}

bool SameRegion(const ScalerCropRegion &a, const ScalerCropRegion &b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

bool WindowFunction::FindCropRegion(const ScalerCropRegion &window, HalCamera::Point2D sensor,
                                    HalCamera::Point2D preview, ScalerCropRegion &crop)
{
    const ScalerCropRegion full = Window({0, 0, sensor.width, sensor.height}, sensor, preview);
    if (full.width < 1 || full.height < 1) {
        return false;
    }
    /* Sensor pixels of crop per sensor pixel of window, measured on the whole sensor. */
    const double rx = static_cast<double>(sensor.width) / full.width;
    const double ry = static_cast<double>(sensor.height) / full.height;
    const int32_t reachX = static_cast<int32_t>(std::ceil(BLOCK * rx)) + SEARCH_SLACK;
    const int32_t reachY = static_cast<int32_t>(std::ceil(BLOCK * ry)) + SEARCH_SLACK;
    const std::vector<int32_t> widths =
        SizeCandidates(static_cast<int32_t>(std::lround(window.width * rx)), reachX, sensor.width);
    const std::vector<int32_t> heights =
        SizeCandidates(static_cast<int32_t>(std::lround(window.height * ry)), reachY, sensor.height);
    for (int32_t cx : CentreCandidates(window.left, window.width, CENTRE_STEP_X)) {
        for (int32_t cy : CentreCandidates(window.top, window.height, CENTRE_STEP_Y)) {
            for (int32_t w : widths) {
                ScalerCropRegion probe = {cx - w / 2, cy - window.height / 2, w, window.height};
                ScalerCropRegion got = Window(probe, sensor, preview);
                if (got.left != window.left || got.width != window.width) {
                    continue;
                }
                for (int32_t h : heights) {
                    probe.top = cy - h / 2;
                    probe.height = h;
                    if (SameRegion(Window(probe, sensor, preview), window)) {
                        crop = probe;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

} // namespace TreskTools
