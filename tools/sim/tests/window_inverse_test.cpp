// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The replay's inverse of the window function: for crops that follow the zoom on each simulated sensor, with and
 * without the pipeline's shift and for two preview shapes, the crop region found gives back the same window.
 */
#include <gtest/gtest.h>

#include "tools/runner/log_collector.h"
#include "tools/sim/sim_camera.h"
#include "tools/sim/window_inverse.h"

using namespace TreskTools;

namespace {

TEST(WindowInverseTest, FoundCropRegionGivesTheRecordedWindow)
{
    LogCollector log;
    WindowFunction windows;
    const HalCamera::Point2D previews[] = {{1920, 1080}, {1440, 1080}};
    int checked = 0;
    for (const Combination &comb : Combinations()) {
        const CameraModel &cam = comb.cropCam;
        const HalCamera::Point2D sensor = {cam.rawWidth, cam.rawHeight};
        for (const HalCamera::Point2D &preview : previews) {
            for (int step = 0; step <= 40; ++step) {
                const int32_t width = cam.rawWidth - step * cam.rawWidth / 50 - (step % 3);
                const int32_t height = cam.rawHeight - step * cam.rawHeight / 50 - (step % 5);
                const int32_t shiftX = (step % 2 == 0) ? comb.cropShiftX : -3 * step;
                const int32_t shiftY = (step % 2 == 0) ? comb.cropShiftY : step;
                const ScalerCropRegion crop = {(cam.rawWidth - width) / 2 + shiftX,
                                               (cam.rawHeight - height) / 2 + shiftY, width, height};
                const ScalerCropRegion window = windows.Window(crop, sensor, preview);
                ScalerCropRegion found {};
                ASSERT_TRUE(windows.FindCropRegion(window, sensor, preview, found))
                    << comb.name << " step " << step << " preview " << preview.width;
                EXPECT_TRUE(SameRegion(windows.Window(found, sensor, preview), window));
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 3 * 2 * 41);
}

/* A window clamped at the sensor's left and top edge (its centre lies nearer the edge than half its size). */
TEST(WindowInverseTest, WindowClampedAtTheEdge)
{
    LogCollector log;
    WindowFunction windows;
    const HalCamera::Point2D sensor = {4000, 3000};
    const HalCamera::Point2D preview = {1920, 1080};
    const ScalerCropRegion window = windows.Window({0, 0, 1200, 900}, sensor, preview);
    ScalerCropRegion found {};
    ASSERT_TRUE(windows.FindCropRegion(window, sensor, preview, found));
    EXPECT_TRUE(SameRegion(windows.Window(found, sensor, preview), window));
}

} // namespace
