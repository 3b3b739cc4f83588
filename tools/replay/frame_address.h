// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The frame --frame names for the PNG report: a dump counter (the frame number of the dump files, which a camera
 * process counts up across its sessions, so within a device folder it names one frame), or a run's name and its
 * frame ("phone1-main-wide-101502.118:31"), which names one frame in any tree. The address is checked against the
 * runs before any frame is replayed.
 */
#ifndef TOOLS_REPLAY_FRAME_ADDRESS_H
#define TOOLS_REPLAY_FRAME_ADDRESS_H

#include <string>

#include "tools/formats/recording_split.h"

namespace TreskTools {

struct FrameAddress {
    int frame = -1;  /* the frame number; -1: none named, every run draws its middle frame */
    std::string run; /* the run it is in; empty: every run that has the frame */
};

/* Reads "N" or "RUN:N"; false with `error` saying what is accepted. */
bool ParseFrameAddress(const std::string &text, FrameAddress &address, std::string &error);

/*
 * Why the address names no frame of the tree, with the frames or runs that exist; empty when it names one (or
 * none was given).
 */
std::string FrameAddressProblem(const std::string &text, const FrameAddress &address, const RecordingTree &tree);

/* The frame number `run`'s PNG draws: the address's frame when the run has it and is the one named, else -1. */
int PngFrameOf(const FrameAddress &address, const RecordedRun &run);

/* A run's frame numbers as ranges: "0 to 23", "3, 5 to 9". */
std::string FrameRangesText(const RecordedRun &run);

} // namespace TreskTools

#endif // TOOLS_REPLAY_FRAME_ADDRESS_H
