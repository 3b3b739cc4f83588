// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The PNG report of one camera combination.
 *
 * Top: the reference camera's matching image (left) and the crop camera's (right), with every host row (orange), the
 * pairs kept by the filter chain (sky blue) and the RANSAC inliers (bluish green) as dots, a sample of them also as
 * lines from first to second point; on the crop image the outline of the reference image mapped through the
 * homography that gave the offset (reddish purple), the image centre (white) and where the homography moves it
 * (vermillion). Below: the reported offset against the frame number, x and y in their own plots, one line per run,
 * each frame marked by its outcome, with the truth as a dashed grey line. The colours are the HTML pages'
 * (report_palette.h).
 */
#ifndef TOOLS_REPORT_REPORT_IMAGE_H
#define TOOLS_REPORT_REPORT_IMAGE_H

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tools/formats/frame_table.h"
#include "tools/runner/frame_runner.h"

namespace TreskTools {

struct PlotSeries {
    std::string label;
    cv::Scalar colour; /* BGR */
    std::vector<FrameRow> rows;
};

/* Colours of the runs in the plots, BGR. */
cv::Scalar SeriesColour(size_t index);

/* Writes the report; false with `error` naming the file and the reason when it cannot be drawn or written. */
bool WriteReport(const std::string &path, const std::string &title, const FrameSnapshot &snap,
                 const std::vector<PlotSeries> &series, std::string &error);

/*
 * Writes `image` encoded by the format of the path's extension (".png", ".jpg") with OpenCV's `params`, whole or not
 * at all (atomic_file.h); false with `error` naming the file and the reason.
 */
bool WriteImageFile(const std::string &path, const cv::Mat &image, const std::vector<int> &params, std::string &error);

} // namespace TreskTools

#endif // TOOLS_REPORT_REPORT_IMAGE_H
