// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The simulator's frame for the benchmarks: the middle of tresk-sim's main-tele sweep on the building photograph,
 * built by the simulator's own frame builder and matched once by its ORB matcher.
 */
#include "sim_frame.h"

#include <string>
#include <utility>

#include <opencv2/imgcodecs.hpp>

#include "tools/sim/host_matcher.h"
#include "tools/sim/sim_camera.h"
#include "tools/sim/sim_host_frame.h"
#include "tools/sim/window_inverse.h"

namespace TreskBench {
namespace {

constexpr const char *SCENE_FILE = "/building.jpg";
constexpr const char *COMBINATION = "main-tele";
constexpr float SWEEP_POINT = 0.5f; /* where in the switch range the frame sits */

} // namespace

bool MakeSimulatorFrame(HostFrame &frame)
{
    const cv::Mat scene = cv::imread(std::string(TRESK_TESTDATA_DIR) + SCENE_FILE, cv::IMREAD_GRAYSCALE);
    const TreskTools::Combination *comb = TreskTools::FindCombination(COMBINATION);
    if (scene.empty() || comb == nullptr) {
        return false;
    }
    TreskTools::SimFrameSettings settings;
    settings.zoom = comb->startZoom + (comb->endZoom - comb->startZoom) * SWEEP_POINT;
    TreskTools::WindowFunction windows;
    TreskTools::SimFrame sim;
    TreskTools::BuildSimFrame(scene, *comb, settings, windows, sim);
    /* The library marks the crop camera before it calls the matcher; the one matching call here does the same. */
    sim.in->curIsCrop = 1;
    sim.in->targetIsCrop = 0;
    TreskTools::OrbHostMatcher matcher;
    if (matcher.Match(sim.in.get()) != 0) {
        return false;
    }
    frame.in = std::move(sim.in);
    frame.cropImage = std::move(sim.cropBuffer);
    frame.refImage = std::move(sim.refBuffer);
    return true;
}

} // namespace TreskBench
