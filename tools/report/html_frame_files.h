// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The drill-down of a run's frames, in files beside the run's page, so that the page itself stays small however
 * long the run: for each frame with a snapshot, in the folder frames/ of the run,
 *
 *   <stem>.js        one call treskFrame("<stem>", {...}) with the pairs (matching-image pixels), the geometry of
 *                    the homography that gave the offset, both match windows (sensor pixels) and the frame's log
 *                    lines; a script file, because a page opened from disk may load scripts but not read files;
 *   <stem>-ref.jpg   the reference camera's matching image;
 *   <stem>-crop.jpg  the crop camera's.
 *
 * The page loads a frame's files when its drill-down opens. The stem is "frame-<number>", and
 * "frame-<number>-<position>" for a later row of a run that repeats a frame number.
 */
#ifndef TOOLS_REPORT_HTML_FRAME_FILES_H
#define TOOLS_REPORT_HTML_FRAME_FILES_H

#include <set>
#include <string>
#include <vector>

#include "tools/runner/frame_runner.h"

namespace TreskTools {

constexpr const char *FRAME_FILES_DIR = "frames";

/* True for the name of a drill-down file (inside FRAME_FILES_DIR). */
bool IsFrameFileName(const std::string &name);

/* The text of <stem>.js. */
std::string FrameDataScript(const std::string &stem, const FrameSnapshot &snap);

/*
 * The writer of one run's drill-down files, the owner of RUN_DIR/frames while the run goes on. When it is made it
 * removes the drill-down files an earlier report left there (and nothing else) and creates the folder; it writes each
 * frame's files as soon as the frame has run and keeps only the stems the page needs, never a frame's images or pairs,
 * so that a run of any length holds one frame's pictures at a time. After the first file that cannot be written it
 * writes no more (the page that would load them is not written either) and Error names that file.
 */
class FrameFileWriter {
public:
    explicit FrameFileWriter(const std::string &runDir);

    /* The files of the run's next row, frame number `frame`; a snapshot that is not present gives the row none. */
    void Write(int frame, const FrameSnapshot &snap);
    /* The run's next row has no drill-down. */
    void Skip();

    /* One per row so far: "frame-<number>", or "frame-<number>-<row>" for a repeated number; empty: no files. */
    const std::vector<std::string> &Stems() const { return stems_; }
    bool Ok() const { return error_.empty(); }
    /* "cannot write RUN_DIR/frames/frame-3.js: No space left on device"; empty while every file was written. */
    const std::string &Error() const { return error_; }

private:
    std::string dir_;
    std::vector<std::string> stems_;
    std::set<std::string> used_;
    std::string error_;
};

} // namespace TreskTools

#endif // TOOLS_REPORT_HTML_FRAME_FILES_H
