/*
 * The progress line of quiet runs.
 */
#include "progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace TreskTools {
namespace {

constexpr std::chrono::milliseconds UPDATE_EVERY {200};
constexpr const char *ERASE_LINE = "\r\033[K"; /* back to the first column, then clear to the end of the line */

} // namespace

ProgressLine::ProgressLine(bool wanted, std::string run)
    : shown_(wanted && isatty(STDERR_FILENO) == 1), run_(std::move(run))
{
}

ProgressLine::~ProgressLine()
{
    if (written_) {
        std::fputs(ERASE_LINE, stderr);
        (void)std::fflush(stderr);
    }
}

void ProgressLine::Update(size_t frame, size_t total)
{
    const auto now = std::chrono::steady_clock::now();
    // written_ is tested before the clock because last_ holds no real time until the first draw;
    // reaching `total` bypasses the limit.
    if (!shown_ || (written_ && frame < total && now - last_ < UPDATE_EVERY)) {
        return;
    }
    std::fprintf(stderr, "%s%s: frame %zu of %zu\r", ERASE_LINE, run_.c_str(), frame, total);
    (void)std::fflush(stderr);
    written_ = true;
    last_ = now;
}

} // namespace TreskTools
