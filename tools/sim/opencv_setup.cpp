// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * OpenCV's threads and messages for the tools.
 */
#include "tools/sim/opencv_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

namespace TreskTools {
namespace {

bool gOpenCvMessages = false; /* the user asked for OpenCV's own messages */

/* Standard error pointed at /dev/null while it lives (unless `keep`), restored afterwards. */
class QuietStderr {
public:
    explicit QuietStderr(bool keep)
    {
        if (keep) {
            return;
        }
        (void)std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) {
            (void)dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            (void)close(null);
        }
    }
    ~QuietStderr()
    {
        if (saved_ < 0) {
            return;
        }
        (void)std::fflush(stderr);
        (void)dup2(saved_, STDERR_FILENO);
        (void)close(saved_);
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int saved_ = -1;
};

} // namespace

void SetUpOpenCv(bool verbose)
{
    cv::setNumThreads(1);
    gOpenCvMessages = verbose || std::getenv("OPENCV_LOG_LEVEL") != nullptr;
    if (std::getenv("OPENCV_LOG_LEVEL") == nullptr) {
        (void)cv::utils::logging::setLogLevel(verbose ? cv::utils::logging::LOG_LEVEL_WARNING
                                                      : cv::utils::logging::LOG_LEVEL_SILENT);
    }
}

cv::Mat ReadGreyImage(const std::string &path)
{
    const QuietStderr quiet(gOpenCvMessages);
    return cv::imread(path, cv::IMREAD_GRAYSCALE);
}

} // namespace TreskTools
