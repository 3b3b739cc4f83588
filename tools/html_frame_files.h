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
#ifndef TOOLS_HTML_FRAME_FILES_H
#define TOOLS_HTML_FRAME_FILES_H

#include <string>
#include <vector>

#include "frame_runner.h"

namespace TreskTools {

constexpr const char *FRAME_FILES_DIR = "frames";

/* True for the name of a drill-down file (inside FRAME_FILES_DIR). */
bool IsFrameFileName(const std::string &name);

/* The stem of each of `rows`' drill-down files; empty for a row whose snapshot is missing or not present. */
std::vector<std::string> FrameFileStems(const std::vector<FrameRow> &rows, const std::vector<FrameSnapshot> &frames);

/* The text of <stem>.js. */
std::string FrameDataScript(const std::string &stem, const FrameSnapshot &snap);

/*
 * Writes the files of every frame with a stem into RUN_DIR/frames, after removing the drill-down files an earlier
 * report left there (and nothing else); false with `error` naming the file that could not be written.
 */
bool WriteFrameFiles(const std::string &runDir, const std::vector<std::string> &stems,
                     const std::vector<FrameSnapshot> &frames, std::string &error);

} // namespace TreskTools

#endif // TOOLS_HTML_FRAME_FILES_H
