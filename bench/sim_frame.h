// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * An ordinary frame from the host simulator: the main and tele cameras look at the building photograph in the
 * middle of their switch range, and the simulator's ORB matcher fills the rows once.
 */
#ifndef BENCH_SIM_FRAME_H
#define BENCH_SIM_FRAME_H

#include <cstdint>
#include <memory>
#include <vector>

#include "interface/fov_param.h"

namespace TreskBench {

/* The record and the two matching images it points into. */
struct HostFrame {
    std::unique_ptr<HalCamera::FovParamIn> in;
    std::vector<uint8_t> cropImage;
    std::vector<uint8_t> refImage;
};

/* True when the simulator is built into this binary and the frame was rendered and matched. */
bool MakeSimulatorFrame(HostFrame &frame);

} // namespace TreskBench

#endif // BENCH_SIM_FRAME_H
