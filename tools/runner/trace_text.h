// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The frame trace as text for people: what decided a frame, with the check's value and limit, in the words the
 * tools print, write into frames.csv and show on the pages. Every tool that prints a decision goes through here,
 * so a check reads the same in the table, the CSV and the report.
 *
 * Needs only the standard library and the library's own headers; its names come from the trace's stable names
 * (algo/frame_trace.h) and the check's relation text (base/check.h), so it links against the library's core.
 */
#ifndef TOOLS_RUNNER_TRACE_TEXT_H
#define TOOLS_RUNNER_TRACE_TEXT_H

#include <cstdint>
#include <string>

#include "algo/frame_trace.h"
#include "base/camera_ids.h"
#include "base/check.h"

namespace TreskTools {

/* A check's value or limit: whole numbers as integers, others with 4 significant digits; "NaN", "inf", "-inf". */
std::string NumberText(double value);

/* The unit of a check's value and limit ("sensor px", "matching-image px", ...); empty for counts and ratios. */
std::string CheckUnit(const char *name);

/* The relation that held between value and limit: the check's own for a pass, its negation for a failure. */
std::string HeldRelationText(const HalCamera::Check &check);

/* "scale difference 0.3512 >= 0.3" for a failed "< 0.3", with the unit when there is one; empty without a name. */
std::string CheckText(const HalCamera::Check &check);

/* "MAIN_TELE", ... for a scene id; "-" for none. */
std::string SceneName(int32_t sceneId);

/* The trace's stable name of the frame's outcome: "measured mean", "stored after refusal", ... */
std::string OutcomeCode(const HalCamera::FrameTrace &trace);

/* What refused the frame: the guard of a frame not handled, the refusal of a stored one; empty otherwise. */
std::string RefusalText(const HalCamera::FrameTrace &trace);

/* The matrix the offset came from ("soft", "homoMatrix", "matCenter"); "-" when the offset step did not choose. */
std::string MatrixName(const HalCamera::FrameTrace &trace);

/*
 * Why the frame answered as it did, in one line: the refusal with its deciding check ("implausible homography
 * (homoMatrix): scale difference 0.3512 >= 0.3"), or how a measured frame was measured ("mean of 3 agreeing
 * entries (of 6, at least 2)"). Never empty.
 */
std::string ReasonText(const HalCamera::FrameTrace &trace);

} // namespace TreskTools

#endif // TOOLS_RUNNER_TRACE_TEXT_H
