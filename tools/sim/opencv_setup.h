// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * OpenCV as both tools use it: its threads, and its own messages kept off the user's terminal unless asked for.
 */
#ifndef TOOLS_SIM_OPENCV_SETUP_H
#define TOOLS_SIM_OPENCV_SETUP_H

#include <string>

#include <opencv2/core.hpp>

namespace TreskTools {

/*
 * One worker thread (reproducible runs, and no threads left at exit), and OpenCV's own log lines kept off the
 * terminal: the tools say in their own words what went wrong. They are written only when asked for, with
 * `verbose` (the tools' --log-level debug) or with OpenCV's own variable OPENCV_LOG_LEVEL, which then decides.
 */
void SetUpOpenCv(bool verbose);

/*
 * The image file as 8-bit grey, empty when it cannot be decoded. The image codecs' own warnings ("Premature end of
 * JPEG file"), which bypass OpenCV's log level, are dropped too unless SetUpOpenCv was asked for messages.
 */
cv::Mat ReadGreyImage(const std::string &path);

} // namespace TreskTools

#endif // TOOLS_SIM_OPENCV_SETUP_H
