/*
 * The library's exported entry points, called by the host camera HAL from one thread.
 *
 * The names are exported unmangled. Because the matcher is a std::function passed by value, the host must be built
 * against the same C++ standard library ABI as the library.
 */
#ifndef INTERFACE_TRESK_ALGO_API_H
#define INTERFACE_TRESK_ALGO_API_H

#include <functional>

#include "interface/fov_param.h"

#define TRESK_EXPORT __attribute__((visibility("default")))

/* Host feature matcher: fills the match area of the record and returns 0 on success. */
using TreskMatcher = std::function<int(HalCamera::FovParamIn *)>;

extern "C" {
/* Creates the one algorithm object if needed and reads the debug switches. */
TRESK_EXPORT bool Start();
/* Runs one preview frame; false only when no algorithm object exists. */
TRESK_EXPORT bool Process(HalCamera::FovParamIn &in, TreskMatcher matcher, HalCamera::FovParamOut &out);
/* Destroys the algorithm object, if any. */
TRESK_EXPORT void Stop();
}

#endif // INTERFACE_TRESK_ALGO_API_H
