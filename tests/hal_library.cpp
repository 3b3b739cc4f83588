// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A small HAL shared library, built with -fvisibility=hidden, that uses the host's window library: it exports its
 * own function and must not export MatchWindowFor (tests/check_hal_exports.sh).
 */
#include <cstdint>

#include "interface/match_window.h"

/* The width, sensor pixels, of the match window of `cam` at the given preview size. */
extern "C" __attribute__((visibility("default"))) int32_t
HalProbeWindowWidth(const HalCamera::CamParam *cam, int32_t previewWidth, int32_t previewHeight)
{
    return HalCamera::MatchWindowFor(*cam, previewWidth, previewHeight).width;
}
