// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Without the simulator (tools not built) there is no real-image frame; the table says so.
 */
#include "sim_frame.h"

namespace TreskBench {

bool MakeSimulatorFrame(HostFrame &frame)
{
    (void)frame;
    return false;
}

} // namespace TreskBench
