/*
 * The host's feature matcher as Process receives it, and as the library's frame code keeps and calls it.
 *
 * The matcher is a std::function passed by value, so a host must use the standard library the library was built
 * with; interface/tresk_algo_api.h, which declares Process, refuses any other at compile time.
 */
#ifndef INTERFACE_TRESK_MATCHER_H
#define INTERFACE_TRESK_MATCHER_H

#include <functional>

#include "interface/fov_param.h"

/*
 * Host feature matcher. Process calls it at most once per frame, synchronously, with the address of the FovParamIn
 * it received, after the library has written curIsCrop, targetIsCrop, centerOffsetX, centerOffsetY and zoomRatio,
 * and only when the crop camera's window centre lies within the centre limits (|x| + |y| at most the tuning setting
 * matching.centre_sum_limit_px, or |x| and |y| each at most matching.macro_axis_limit_px in macro mode; sensor
 * pixels). It must fill homoMatrix, retMatrix, matCenter, matchedPointsNum, matchedKpsNum and the first
 * matchedKpsNum rows of kpPairs (first point in the reference camera's matching image, second in the crop camera's,
 * 1/128 pixel), and return 0. Any other result fails the frame's measurement: nothing of the match fields is read
 * and the combination's stored offset is answered. A matchedKpsNum above KP_PAIR_CAPACITY is read as
 * KP_PAIR_CAPACITY. An empty matcher refuses the frame (valid 0). An exception thrown by the matcher passes through
 * Process to the host (see Exceptions in interface/tresk_algo_api.h).
 */
using TreskMatcher = std::function<int(HalCamera::FovParamIn *)>;

#endif // INTERFACE_TRESK_MATCHER_H
