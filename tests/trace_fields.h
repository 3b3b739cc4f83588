/*
 * Every field of a frame trace as text, one "name value" line each, for tests that compare a whole trace with its
 * expected lines: a field the library stops filling shows as the line that changed.
 */
#ifndef TESTS_TRACE_FIELDS_H
#define TESTS_TRACE_FIELDS_H

#include <string>

#include "algo/frame_trace.h"

namespace TreskTest {

/*
 * The lines of every field in declaration order: enums by name where the trace has names for them, else by number;
 * doubles with 17 significant digits, floats with 9; a check as "name value relation limit passed" ("-" for no
 * check). The RANSAC stage's elapsed time is left out: it is the one field that differs from run to run.
 */
std::string TraceFields(const HalCamera::FrameTrace &trace);

} // namespace TreskTest

#endif // TESTS_TRACE_FIELDS_H
