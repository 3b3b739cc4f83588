// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * tresk-sim's command line: its options and their defaults, and the scenes it names read as photographs.
 */
#ifndef TOOLS_SIM_SIM_OPTIONS_H
#define TOOLS_SIM_SIM_OPTIONS_H

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tools/sim/sim_camera.h"
#include "tools/summary/run_summary.h"

namespace TreskTools {

constexpr int DEFAULT_SWEEP_FRAMES = 24; /* frames per sweep without --frames */

/* A scene photograph: its name in the run names, and its pixels as 8-bit grey. */
struct Scene {
    std::string name;
    cv::Mat grey;
};

/* What one invocation of tresk-sim runs and where its output goes. */
struct SimOptions {
    std::string sceneArg = "building";
    std::vector<Scene> scenes;
    std::vector<const Combination *> combos;
    std::vector<int> softModes;
    int frames = DEFAULT_SWEEP_FRAMES;
    int pngFrame = -1; /* the frame the PNG report draws; -1: the middle one */
    std::string outDir = "out";
    std::string dumpDir;
    bool force = false;
    char logLevel = 'E';
    bool quiet = false;
    SummaryContext summary; /* who wrote summary.json; the simulator records everything, so it assumes nothing */
};

/* Parses the command line; false with the exit code set when the tool is not to run. */
bool ParseSimOptions(int argc, char **argv, SimOptions &opt, int &exitCode);

/* The scenes `--scene` names; false (the message printed) when one cannot be read. */
bool LoadScenes(SimOptions &opt);

} // namespace TreskTools

#endif // TOOLS_SIM_SIM_OPTIONS_H
